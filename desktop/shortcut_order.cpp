// SPDX-License-Identifier: MIT
#include "desktop/shortcut_order.h"

#include <QCoreApplication>
#include <QKeyEvent>

ShortcutOrder::ShortcutOrder(QObject *parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool ShortcutOrder::eventFilter(QObject *watched, QEvent *event)
{
    if (!event->spontaneous())
        return false;
    if (event->type() == QEvent::ShortcutOverride && watched->isWindowType()) {
        // The window system asks its window before the key press exists: accepted, it makes
        // the key a key press.
        const auto *key = static_cast<QKeyEvent *>(event);
        m_declined = true;
        m_key = key->keyCombination();
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && m_declined) {
        // Reached the widget without being held: delivered as a key from the program itself,
        // which Qt offers to the shortcuts first.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->keyCombination() != m_key)
            return false;
        m_declined = false;
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                       key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
                       key->isAutoRepeat(), key->count());
        QCoreApplication::sendEvent(watched, &copy);
        event->setAccepted(copy.isAccepted());
        return true;
    }
    return false;
}
