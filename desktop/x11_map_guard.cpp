// SPDX-License-Identifier: MIT
#include "desktop/x11_map_guard.h"

#include "desktop/x11_connection.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace X11MapGuard {

namespace {

// A window manager answers a map request within milliseconds; one that has not after a quarter
// of a second may have lost it. Asking again costs a round trip, so the pauses grow.
constexpr int kFirstPauseMs = 250;
constexpr int kLongestPauseMs = 4000;

using X11Connection::connection;
using X11Connection::ReplyOwner;

xcb_atom_t wmStateAtom(xcb_connection_t *c)
{
    static const xcb_atom_t atom = X11Connection::atom(c, "WM_STATE");
    return atom;
}

// Still waiting for a window manager: unmapped, and no window manager has set its state (ICCCM
// 4.1.3.1), as one does for every window it manages, iconified ones included.
bool unmappedAndUnmanaged(xcb_connection_t *c, xcb_window_t window)
{
    const xcb_get_window_attributes_cookie_t attributesCookie
        = xcb_get_window_attributes(c, window);
    const xcb_get_property_cookie_t stateCookie
        = xcb_get_property(c, false, window, wmStateAtom(c), XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
    const ReplyOwner<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, attributesCookie, nullptr));
    const ReplyOwner<xcb_get_property_reply_t> state(
        xcb_get_property_reply(c, stateCookie, nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_UNMAPPED && state
        && state->type == XCB_ATOM_NONE;
}

// One per window, from its first show; it asks until the window is mapped, managed or hidden,
// and again after each show. A QObject of its own kind, so that the window's next show finds it.
class MapRetry : public QObject {
    Q_OBJECT

public:
    explicit MapRetry(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &MapRetry::check);
        restart();
    }

    void restart()
    {
        m_pauseMs = kFirstPauseMs;
        m_timer.start(m_pauseMs);
    }

private:
    void check()
    {
        xcb_connection_t *c = connection();
        QWindow *handle = m_window->windowHandle();
        if (!c || !m_window->isVisible() || !handle || !handle->handle())
            return;
        const auto id = xcb_window_t(handle->winId());
        if (!unmappedAndUnmanaged(c, id))
            return;
        xcb_map_window(c, id);
        xcb_flush(c);
        m_pauseMs = std::min(2 * m_pauseMs, kLongestPauseMs);
        m_timer.start(m_pauseMs);
    }

    QWidget *m_window;
    QTimer m_timer;
    int m_pauseMs = kFirstPauseMs;
};

// Override-redirect windows go to the X server directly: no window manager can lose them.
bool seenByWindowManager(const QWidget *window)
{
    const Qt::WindowType type = window->windowType();
    return type != Qt::Popup && type != Qt::ToolTip
        && !window->windowFlags().testFlag(Qt::BypassWindowManagerHint);
}

class Watcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !object->isWidgetType())
            return false;
        auto *window = static_cast<QWidget *>(object);
        if (!window->isWindow() || !seenByWindowManager(window))
            return false;
        if (auto *retry = window->findChild<MapRetry *>(QString(), Qt::FindDirectChildrenOnly))
            retry->restart();
        else
            new MapRetry(window);
        return false;
    }
};

} // namespace

void watch(QApplication *application)
{
    application->installEventFilter(new Watcher(application));
}

} // namespace X11MapGuard

#include "x11_map_guard.moc"
