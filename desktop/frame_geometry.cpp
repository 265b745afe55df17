// SPDX-License-Identifier: MIT
#include "desktop/frame_geometry.h"

#include "desktop/twips.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Where a window was last asked to stand, kept where the desktop tells nothing of positions.
constexpr char kAskedPosition[] = "kestrumAskedPosition";

QRect toTwips(const QRect &pixels, const QWidget *window)
{
    return { Twips::fromPixels(pixels.x(), window), Twips::fromPixels(pixels.y(), window),
             Twips::fromPixels(pixels.width(), window),
             Twips::fromPixels(pixels.height(), window) };
}

QMargins uniform(int margin)
{
    return { margin, margin, margin, margin };
}

} // namespace

// Runs the placement again once the window manager's frame is known: each time the frame adds
// to the window's size something else than before. A window manager can tell an estimate before
// the real frame (mutter's first answer counts its invisible borders), so the first change need
// not be the last; and Qt can learn of the frame just after the move that came with it, with no
// event of its own, so a paint (there is one once the window shows) looks again. A user's moving
// or resizing changes no frame and places nothing.
class FrameGeometry::Replacer : public QObject {
public:
    Replacer(const FrameGeometry &geometry, QWidget *window, std::function<void()> place)
        : QObject(window)
        , m_geometry(geometry)
        , m_window(window)
        , m_place(std::move(place))
        , m_frame(frameSize())
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize: placeIfFrameChanged(); break;
        case QEvent::Paint: // not while the window paints
            QMetaObject::invokeMethod(this, &Replacer::placeIfFrameChanged, Qt::QueuedConnection);
            break;
        default: break;
        }
        return false;
    }

private:
    void placeIfFrameChanged()
    {
        if (frameSize() == m_frame)
            return;
        m_frame = frameSize();
        m_place();
    }

    QSize frameSize() const
    {
        const QMargins frame = m_geometry.frameMargins(m_window);
        return { frame.left() + frame.right(), frame.top() + frame.bottom() };
    }

    const FrameGeometry &m_geometry;
    QWidget *m_window;
    std::function<void()> m_place;
    QSize m_frame;
};

FrameGeometry::FrameGeometry(FrameRules rules)
    : m_rules(std::move(rules))
{
}

QMargins FrameGeometry::frameMargins(const QWidget *window) const
{
    if (m_rules.frameMargins)
        return m_rules.frameMargins(window);
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return { client.left() - frame.left(), client.top() - frame.top(),
             frame.right() - client.right(), frame.bottom() - client.bottom() };
}

// What of the frame no user sees, once there is a frame.
int FrameGeometry::invisibleMargin(const QWidget *window) const
{
    if (m_rules.invisibleMargin == 0 || frameMargins(window).isNull())
        return 0;
    return int(std::lround(m_rules.invisibleMargin / window->devicePixelRatioF()));
}

// The frame's top-left as the program last put it.
QPoint FrameGeometry::framePosition(const QWidget *window) const
{
    const QVariant asked = window->property(kAskedPosition);
    return !m_rules.positionsKnown && asked.isValid() ? asked.toPoint() : window->pos();
}

void FrameGeometry::moveFrame(QWidget *window, QPoint position) const
{
    window->move(position);
    if (!m_rules.positionsKnown)
        window->setProperty(kAskedPosition, position);
}

QRect FrameGeometry::outerGeometryTwips(const QWidget *window) const
{
    const QMargins frame = frameMargins(window);
    QRect pixels(framePosition(window), window->size().grownBy(frame));
    // Where a window manager moved the window without telling, the window system knows better.
    if (m_rules.positionsKnown && m_rules.clientPosition) {
        if (const std::optional<QPoint> client = m_rules.clientPosition(window))
            pixels.moveTopLeft(*client - QPoint(frame.left(), frame.top()));
    }
    pixels -= uniform(invisibleMargin(window));
    const QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (frame.isNull() && owner)
        pixels.setSize(
            pixels.size().grownBy(frameMargins(owner) - uniform(invisibleMargin(owner))));
    return toTwips(pixels, window);
}

// move() places a top-level window's frame, not its client area; the frame's invisible margin
// lies outside the outer geometry.
void FrameGeometry::setOuterTop(QWidget *window, int twips) const
{
    moveFrame(window,
              QPoint(framePosition(window).x(),
                     Twips::toPixels(twips, window) - invisibleMargin(window)));
}

void FrameGeometry::setOuterLeft(QWidget *window, int twips) const
{
    moveFrame(window,
              QPoint(Twips::toPixels(twips, window) - invisibleMargin(window),
                     framePosition(window).y()));
}

void FrameGeometry::place(QWidget *window, std::function<void()> place) const
{
    place();
    new Replacer(*this, window, std::move(place));
}

void FrameGeometry::centreOnScreen(QWidget *window) const
{
    place(window, [this, window] {
        const QSize screen = Twips::screenSize();
        const QRect outer = outerGeometryTwips(window);
        setOuterTop(window, screen.height() / 2 - outer.height() / 2);
        setOuterLeft(window, screen.width() / 2 - outer.width() / 2);
    });
}

bool FrameGeometry::isOnAnyScreen(const QRect &outerTwips)
{
    for (const QScreen *screen : QGuiApplication::screens()) {
        const double scale = Twips::perPixelOn(screen);
        const QRect pixels(int(std::lround(outerTwips.x() / scale)),
                           int(std::lround(outerTwips.y() / scale)),
                           std::max(1, int(std::lround(outerTwips.width() / scale))),
                           std::max(1, int(std::lround(outerTwips.height() / scale))));
        if (screen->geometry().intersects(pixels))
            return true;
    }
    return false;
}
