// SPDX-License-Identifier: MIT
#include "windows/text_field.h"

#include "balance/amount_field.h"
#include "desktop/accessibility.h"

#include <algorithm>

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// A key whose text is a control character edits the text rather than typing into it: on X11
// Delete brings "\x7f", BackSpace "\b", the clipboard shortcuts their control codes.
bool isEditingKey(const QString &text)
{
    return text.isEmpty() || std::all_of(text.begin(), text.end(), [](QChar c) {
               return c.unicode() < 32 || c.unicode() == 127;
           });
}

} // namespace

TextField::TextField(Kind kind, QWidget *parent)
    : QLineEdit(parent)
    , m_kind(kind)
{
    setReadOnly(kind == Kind::Result);
    if (kind == Kind::Result)
        setAttribute(Qt::WA_InputMethodEnabled, false); // keys go to no input method here
    Accessibility::speakAsShown(this);
    if (kind == Kind::Amount)
        connect(this, &QLineEdit::textChanged, this, &TextField::applyLoneZeroRule);
}

// Typed characters go through the key filter; editing keys, shortcuts and text committed by an
// input method do not.
void TextField::keyPressEvent(QKeyEvent *event)
{
    const bool shortcut
        = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (m_kind == Kind::Amount && !shortcut && !isEditingKey(event->text())) {
        for (QChar c : event->text()) {
            if (AmountField::filterKey(AmountField::keyCodeOf(c)) == AmountField::kNoKey) {
                event->accept(); // dropped: nothing is inserted
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

// A read-only QLineEdit tells input methods that it takes their text.
QVariant TextField::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImEnabled && m_kind == Kind::Result)
        return false;
    return QLineEdit::inputMethodQuery(query);
}

void TextField::inputMethodEvent(QInputMethodEvent *event)
{
    // Qt's ibus context hands commits to the focused widget whether it takes input or not.
    if (m_kind == Kind::Result) {
        event->ignore();
        return;
    }
    QLineEdit::inputMethodEvent(event);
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
