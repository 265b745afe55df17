// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QPushButton;
class QWidget;

// The keyboard rules every window follows, which Qt gives only to dialogs or not at all:
// - Enter presses the focused button, otherwise the window's default button; Esc presses nothing.
// - The window's menu shortcuts win over a text field's own bindings (on X11 a focused
//   QLineEdit claims Ctrl+E, Ctrl+K, Ctrl+A, Ctrl+U and Ctrl+Z for line editing).
class KeyboardRules : public QObject {
    Q_OBJECT

public:
    // Watches the window and the text fields it holds now.
    KeyboardRules(QWidget *window, QPushButton *defaultButton);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isMenuShortcut(const QKeyEvent &event) const;

    QWidget *m_window;
    QPointer<QPushButton> m_defaultButton;
};
