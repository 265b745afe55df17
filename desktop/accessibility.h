// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QComboBox;
class QLineEdit;
class QWidget;

// What screen readers get from the windows, where Qt's defaults say something else than the
// screen shows or nothing at all.
namespace Accessibility {

// The text as read aloud: the UI font draws U+005C as a yen sign, so a screen reader is given
// U+00A5 where the screen shows one. Only what is spoken changes; texts themselves keep U+005C.
QString spoken(QString text);

// A line edit whose accessible text is spoken(text()), read whole by Orca. It and keepName put
// the program's own accessible interfaces in place the first time either is called.
void speakAsShown(QWidget *lineEdit);

// A drop-down list that keeps its accessible name whatever is chosen (Qt names it by the choice).
void keepName(QComboBox *list);

// Says the text to a screen reader politely, without moving the focus.
void announce(QWidget *source, const QString &text);

// A line edit that the keyboard moves the focus to selects its text as the focus comes, and Qt
// tells screen readers of that caret and selection before it tells of the focus; Orca then takes
// the caret for a focus change it need not speak, and says nothing for the field. While a screen
// reader listens, the selection is made just after, once the focus has been told: before the
// next event the field gets (a key held for the registry may be on its way), or when the events
// waiting now have been handled. For every line edit of the program; one per application,
// installed as its event filter.
class FocusFirst : public QObject {
    Q_OBJECT

public:
    explicit FocusFirst(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void selectPending();

    QPointer<QLineEdit> m_pending; // focused by the keyboard, its selection still to make
};

} // namespace Accessibility
