// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QApplication;
class QMouseEvent;
class QPaintEvent;
class QResizeEvent;

// The title bar the program draws itself on a Wayland compositor that decorates no windows
// (weston, GNOME's). Qt's own title bar there offers every window a maximise button, which ends
// the program with a protocol error on a fixed-size window, leaves a small window's title no
// room, and draws windows of one program in two styles. This one reads as the desktop's: a bar
// that shows whether the window is the active one, the icon, the title in the theme's title
// weight, flat round buttons (minimise where the window has a minimise box, and close), and a
// thin border around the whole window that keeps overlapping windows apart. Dragging the bar
// moves the window through the compositor, as dragging the border of a window that may be
// resized resizes it.
class WindowCaption : public QWidget {
public:
    // Puts a caption above a window's contents and a border around them, which move in by as
    // much; a fixed-size window grows by as much. Call it once, after setFixedSize and before
    // the window is first shown.
    static void decorate(QWidget *window);

    // Gives Qt's own dialogs (message boxes, the colour chooser) the caption too. Turning a
    // maximised window straight back does not help: the compositor's maximised configure is
    // already on its way, and answering it at the fixed size is the protocol error.
    static void decorateDialogs(QApplication *application);

    // The border's width, in device-independent pixels.
    static constexpr int kBorder = 1;

    // What the bar is drawn with, for the window's palette and state.
    struct Look {
        QColor bar;
        QColor title;
        QColor line; // under the bar
        QColor border;
    };
    static Look lookOf(const QWidget *window);
    static QFont titleFont(const QWidget *window);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    explicit WindowCaption(QWidget *window);
    void paintBorder();
    void placeGrips();

    QWidget *m_window;
    QWidget *m_buttons;
    QList<QWidget *> m_grips; // where a window that may be resized is resized
};
