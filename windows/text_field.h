// SPDX-License-Identifier: MIT
#pragma once

#include <QLineEdit>

// A single-line field of the main window with the amount field rules wired to its events.
// An amount field filters typed keys, never holds a lone "0", selects all on a click and clears
// on a double click; the result field is read-only and selects all on a click.
//
// An input method's text arrives once, in the field it was composed in: Qt's ibus context
// commits a composition itself when the focus moves and the input method then sends the same
// text again to whatever has the focus by then. The result field takes no input method text.
class TextField : public QLineEdit {
    Q_OBJECT

public:
    enum class Kind { Amount, Result };
    explicit TextField(Kind kind, QWidget *parent = nullptr);

    // Commits the text an input method is composing here, if any, into this field.
    void commitComposition();

    using QLineEdit::inputMethodQuery;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void applyLoneZeroRule(const QString &text);

    Kind m_kind;
    QString m_composing; // the input method's text shown here, not yet committed
};
