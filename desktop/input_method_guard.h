// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

// Makes an input method's text arrive once, in the field it was composed in, for every text
// field of the program (the windows' own and those inside Qt's dialogs). One per application,
// installed as its event filter.
//
// - ibus sends a composition that Qt has already committed (the focus moved) once more, as a
//   commit, to whatever has the focus by then: that copy is dropped wherever it lands.
// - fcitx5 commits an interrupted composition only after the mouse release that interrupted it,
//   when a click has already selected the field's text: a press anywhere commits the
//   composition into its own field first, and the input method's late copy is dropped.
// - Qt commits on a focus move inside a window, but not for a menu, a popup or another window:
//   the composition is committed into its field as the focus leaves it.
class InputMethodGuard : public QObject {
    Q_OBJECT

public:
    explicit InputMethodGuard(QObject *parent = nullptr);

    // Commits the text being composed, if any, into the field it is composed in, and tells the
    // input method to let go of it.
    void commitComposition();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool inputMethodEvent(QObject *receiver, QEvent *event);

    QPointer<QObject> m_owner; // where the open composition is shown
    QString m_composing; // its text, not yet committed
    QString m_committed; // the text last committed out of a composition, until composing anew
};
