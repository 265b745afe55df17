// SPDX-License-Identifier: MIT
#include "windows/text_field.h"

#include "balance/amount_field.h"

#include <QKeyEvent>
#include <QMouseEvent>

TextField::TextField(Kind kind, QWidget *parent)
    : QLineEdit(parent)
    , m_kind(kind)
{
    setReadOnly(kind == Kind::Result);
    if (kind == Kind::Amount)
        connect(this, &QLineEdit::textChanged, this, &TextField::applyLoneZeroRule);
}

// The key filter sees typed characters only: shortcuts and text committed by an input method
// do not pass through it.
void TextField::keyPressEvent(QKeyEvent *event)
{
    const bool typed
        = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (m_kind == Kind::Amount && typed) {
        for (QChar c : event->text()) {
            if (AmountField::filterKey(AmountField::keyCodeOf(c)) == AmountField::kNoKey) {
                event->accept(); // dropped: nothing is inserted
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TextField::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        const AmountField::Selection all = AmountField::selectAll(text());
        setSelection(int(all.start), int(all.length));
    }
}

void TextField::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    if (m_kind == Kind::Amount && event->button() == Qt::LeftButton)
        clear();
}

// Runs after every change, the program's own included.
void TextField::applyLoneZeroRule(const QString &text)
{
    if (AmountField::isLoneZero(text))
        clear();
}
