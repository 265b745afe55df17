// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QApplication;
class QLabel;
class QMouseEvent;
class QPaintEvent;

// The title bar the program draws itself on a Wayland compositor that decorates no windows
// (weston, GNOME's). Qt's own title bar there offers every window a maximise button, which ends
// the program with a protocol error on a fixed-size window, and leaves a small window's title
// no room. This one shows the icon, the whole title, a minimise button where the window has a
// minimise box, and a close button; dragging it moves the window through the compositor.
class WindowCaption : public QWidget {
public:
    // Puts a caption above a window's contents, which move down by its height; a fixed-size
    // window grows by as much. Call it once, after setFixedSize and before the window is first
    // shown.
    static void decorate(QWidget *window);

    // Gives Qt's own dialogs (message boxes, the colour chooser) the caption too. Turning a
    // maximised window straight back does not help: the compositor's maximised configure is
    // already on its way, and answering it at the fixed size is the protocol error.
    static void decorateDialogs(QApplication *application);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    explicit WindowCaption(QWidget *window);

    QLabel *m_title;
};
