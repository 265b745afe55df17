// SPDX-License-Identifier: MIT
#include "windows/x11_position.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>

namespace X11Position {

namespace {

xcb_connection_t *connection()
{
    const auto *x11
        = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootOf(xcb_connection_t *c, xcb_window_t window)
{
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    const xcb_window_t root = tree ? tree->root : xcb_window_t(XCB_WINDOW_NONE);
    std::free(tree);
    return root;
}

// Where the X server has the window, in the screen's own pixels.
std::optional<QPoint> nativeClientPosition(const QWidget *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window->isWindow() || !window->windowHandle() || !window->windowHandle()->handle())
        return std::nullopt;
    const auto id = xcb_window_t(window->windowHandle()->winId());
    const xcb_window_t root = rootOf(c, id);
    if (root == XCB_WINDOW_NONE)
        return std::nullopt;
    xcb_translate_coordinates_reply_t *reply
        = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, root, 0, 0), nullptr);
    if (!reply)
        return std::nullopt;
    const QPoint position(reply->dst_x, reply->dst_y);
    std::free(reply);
    return position;
}

class Watcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if ((event->type() == QEvent::Enter || event->type() == QEvent::WindowActivate)
            && object->isWidgetType() && static_cast<QWidget *>(object)->isWindow())
            refresh(static_cast<QWidget *>(object));
        return false;
    }
};

} // namespace

std::optional<QPoint> clientPosition(const QWidget *window)
{
    const std::optional<QPoint> native = nativeClientPosition(window);
    if (!native)
        return std::nullopt;
    const double ratio = window->devicePixelRatioF();
    return QPoint(int(std::lround(native->x() / ratio)), int(std::lround(native->y() / ratio)));
}

// Sends the window the ConfigureNotify its window manager should have sent (ICCCM 4.1.5): Qt
// takes a synthetic one's position as the window's place on the screen.
void refresh(QWidget *window)
{
    const std::optional<QPoint> native = nativeClientPosition(window);
    if (!native)
        return;
    QWindow *handle = window->windowHandle();
    const double ratio = window->devicePixelRatioF();
    const QRect known(
        QPoint(int(std::lround(handle->x() * ratio)), int(std::lround(handle->y() * ratio))),
        handle->size() * ratio); // the screen's pixels
    if (known.topLeft() == *native)
        return;
    xcb_connection_t *c = connection();
    const auto id = xcb_window_t(handle->winId());
    xcb_configure_notify_event_t notify {};
    notify.response_type = XCB_CONFIGURE_NOTIFY;
    notify.event = id;
    notify.window = id;
    notify.above_sibling = XCB_WINDOW_NONE;
    notify.x = int16_t(native->x());
    notify.y = int16_t(native->y());
    notify.width = uint16_t(known.width());
    notify.height = uint16_t(known.height());
    xcb_send_event(c, false, id, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&notify));
    xcb_flush(c);
}

void watch(QApplication *application)
{
    application->installEventFilter(new Watcher(application));
}

} // namespace X11Position
