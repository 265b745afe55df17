// SPDX-License-Identifier: MIT
#include "desktop/x11_position.h"

#include "desktop/x11_connection.h"

#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cmath>

namespace X11Position {

namespace {

using X11Connection::atom;
using X11Connection::connection;
using X11Connection::ReplyOwner;

xcb_window_t rootOf(xcb_connection_t *c, xcb_window_t window)
{
    const ReplyOwner<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    return tree ? tree->root : xcb_window_t(XCB_WINDOW_NONE);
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
    const ReplyOwner<xcb_translate_coordinates_reply_t> reply(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, root, 0, 0), nullptr));
    if (!reply)
        return std::nullopt;
    return QPoint(reply->dst_x, reply->dst_y);
}

// The first value of a property of type WINDOW.
xcb_window_t windowProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property)
{
    const ReplyOwner<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, false, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
}

// The name the window manager gives itself (EWMH's supporting window check).
QByteArray windowManagerName(xcb_connection_t *c)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return {};
    const xcb_window_t check = windowProperty(c, screen->root, atom(c, "_NET_SUPPORTING_WM_CHECK"));
    if (check == XCB_WINDOW_NONE)
        return {};
    const ReplyOwner<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c,
        xcb_get_property(c, false, check, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"), 0, 64),
        nullptr));
    if (!reply || reply->format != 8)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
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

bool isWestonWindowManager()
{
    xcb_connection_t *c = connection();
    return c && windowManagerName(c) == "Weston WM";
}

namespace {

// weston's X window manager reads only the first type: a tool (utility) window it treats as a
// popup placed by itself, while a transient one that is not it maps as a dialog placed
// anywhere. Qt's transient parent for a tool window without one is its client leader, a window
// weston never maps, which it then takes for no parent at all.
// weston maps a window where it last heard the X window was when the program asks to map it. A
// request to configure the window before then (Qt makes one as it creates the window) it answers
// by moving the window to the corner of its shadow, and so hears of that place instead, unless
// the map came first. So the window waits for weston's answer, and then tells weston again where
// it was created, with the ConfigureNotify weston listens for, before it is mapped.
class PositionedMapper : public QObject {
public:
    PositionedMapper(QWidget *window, xcb_atom_t typeProperty, xcb_atom_t normalType)
        : QObject(window)
        , m_typeProperty(typeProperty)
        , m_normalType(normalType)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *window = static_cast<QWidget *>(object);
        if (event->type() == QEvent::Show && window->windowHandle()) {
            window->removeEventFilter(this);
            prepare(window);
        }
        return false;
    }

private:
    void prepare(QWidget *window)
    {
        QWindow *handle = window->windowHandle();
        handle->setTransientParent(nullptr);
        xcb_connection_t *c = connection();
        const auto id = xcb_window_t(handle->winId());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, m_typeProperty, XCB_ATOM_ATOM, 32, 1,
                            &m_normalType);
        const double ratio = window->devicePixelRatioF();
        const QPoint asked(int(std::lround(handle->x() * ratio)),
                           int(std::lround(handle->y() * ratio)));
        waitForShadowCorner(c, id, asked);
        xcb_configure_notify_event_t notify {};
        notify.response_type = XCB_CONFIGURE_NOTIFY;
        notify.event = rootOf(c, id);
        notify.window = id;
        notify.above_sibling = XCB_WINDOW_NONE;
        notify.x = int16_t(asked.x());
        notify.y = int16_t(asked.y());
        notify.width = uint16_t(std::lround(handle->width() * ratio));
        notify.height = uint16_t(std::lround(handle->height() * ratio));
        xcb_send_event(c, false, notify.event, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&notify));
        xcb_flush(c);
    }

    // Until the window has left where it was created (weston moved it), for a quarter of a
    // second at most.
    static void waitForShadowCorner(xcb_connection_t *c, xcb_window_t id, QPoint asked)
    {
        for (int attempt = 0; attempt < 125; ++attempt) {
            const ReplyOwner<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
            if (!geometry || QPoint(geometry->x, geometry->y) != asked)
                return;
            QThread::usleep(2000);
        }
    }

    xcb_atom_t m_typeProperty;
    xcb_atom_t m_normalType;
};

} // namespace

void mapAsPositionedWindow(QWidget *window)
{
    xcb_connection_t *c = connection();
    if (!c)
        return;
    new PositionedMapper(window, atom(c, "_NET_WM_WINDOW_TYPE"),
                         atom(c, "_NET_WM_WINDOW_TYPE_NORMAL"));
}

} // namespace X11Position
