// SPDX-License-Identifier: MIT
#pragma once

#include <QKeyCombination>
#include <QObject>

// Makes every shortcut (menu items, access keys, buttons' mnemonics) act in turn with the keys
// typed before it. While an accessibility client listens, Qt holds each key press until the
// accessibility registry has answered for it, but matches a shortcut as the key comes in, before
// any of that: a fast Ctrl+K then calculates without the last digits, which arrive afterwards.
//
// Here the window system's early match is declined, so that the key comes as a key press like
// any other: held keys are delivered again as Qt delivers a key it did not get from the window
// system, which tries the shortcuts first, in their turn. A key press nobody held is delivered
// the same way. One per application, installed as its event filter.
class ShortcutOrder : public QObject {
    Q_OBJECT

public:
    explicit ShortcutOrder(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_declined = false; // the window system's match of the last key was declined
    QKeyCombination m_key;
};
