// SPDX-License-Identifier: MIT
#include "windows/keyboard_rules.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

KeyboardRules::KeyboardRules(QWidget *window, QPushButton *defaultButton)
    : QObject(window)
    , m_window(window)
    , m_defaultButton(defaultButton)
{
    if (defaultButton)
        defaultButton->setDefault(true); // drawn as the default button
    window->installEventFilter(this);
    for (QLineEdit *field : window->findChildren<QLineEdit *>())
        field->installEventFilter(this);
}

bool KeyboardRules::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && watched != m_window) {
        // Leaving the override unaccepted lets the shortcut reach the menu.
        if (isMenuShortcut(*static_cast<QKeyEvent *>(event))) {
            event->ignore();
            return true;
        }
        return false;
    }
    // Text fields, lists and buttons outside dialogs leave Enter unhandled, so it arrives here.
    if (event->type() == QEvent::KeyPress && watched == m_window) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || modifiers != Qt::NoModifier)
            return false;
        auto *focused = qobject_cast<QPushButton *>(m_window->focusWidget());
        QPushButton *button = focused ? focused : m_defaultButton.data();
        if (button && button->isEnabled() && button->isVisible())
            button->click();
        return true;
    }
    return false;
}

bool KeyboardRules::isMenuShortcut(const QKeyEvent &event) const
{
    const QKeySequence pressed(event.keyCombination());
    for (const QAction *action : m_window->findChildren<QAction *>()) {
        if (action->isEnabled() && action->shortcut() == pressed)
            return true;
    }
    return false;
}
