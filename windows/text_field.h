// SPDX-License-Identifier: MIT
#pragma once

#include <QLineEdit>

// A single-line field of the main window with the amount field rules wired to its events.
// An amount field filters typed keys, never holds a lone "0", selects all on a click and clears
// on a double click; the result field is read-only and selects all on a click.
//
// The result field takes no input method text; where an amount field's composition lands is the
// application's InputMethodGuard's rule, the same for every field of the program.
class TextField : public QLineEdit {
    Q_OBJECT

public:
    enum class Kind { Amount, Result };
    explicit TextField(Kind kind, QWidget *parent = nullptr);

    using QLineEdit::inputMethodQuery;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void applyLoneZeroRule(const QString &text);

    Kind m_kind;
};
