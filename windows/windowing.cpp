// SPDX-License-Identifier: MIT
#include "windows/windowing.h"

#include "windows/x11_position.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QMargins>
#include <QMessageBox>
#include <QPalette>
#include <QScreen>
#include <QVariant>
#include <QWidget>

#include <cmath>

namespace Windowing {

namespace {

constexpr double kTwipsPerInch = 1440.0;
constexpr QColor kUserColorGround(255, 255, 255); // a light theme's text field

std::function<void()> &beeper()
{
    static std::function<void()> function = [] { QApplication::beep(); };
    return function;
}

// Runs the placement again once the window manager's frame is known: the first time the frame
// adds to the window's size something else than when it was placed. A user's resizing does not.
class Replacer : public QObject {
public:
    Replacer(QWidget *window, std::function<void()> place)
        : QObject(window)
        , m_window(window)
        , m_place(std::move(place))
        , m_frame(frameSize())
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        const bool geometry = event->type() == QEvent::Move || event->type() == QEvent::Resize;
        if (geometry && frameSize() != m_frame) {
            m_window->removeEventFilter(this);
            m_place();
            deleteLater();
        }
        return false;
    }

private:
    QSize frameSize() const { return m_window->frameGeometry().size() - m_window->size(); }

    QWidget *m_window;
    std::function<void()> m_place;
    QSize m_frame;
};

// Wayland tells a client nothing of where its windows are, and Qt reports them at 0,0 there: the
// place the program last asked for is all it knows, and what it keeps.
constexpr char kAskedPosition[] = "kestrumAskedPosition";

bool positionsUnknown()
{
    return QGuiApplication::platformName().startsWith(QLatin1StringView("wayland"));
}

QPoint framePosition(const QWidget *window)
{
    const QVariant asked = window->property(kAskedPosition);
    return positionsUnknown() && asked.isValid() ? asked.toPoint() : window->pos();
}

void moveFrame(QWidget *window, QPoint position)
{
    window->move(position);
    if (positionsUnknown())
        window->setProperty(kAskedPosition, position);
}

QScreen *screenOf(const QWidget *widget)
{
    QScreen *screen = widget ? widget->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

double twipsPerPixelOn(const QScreen *screen)
{
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return kTwipsPerInch / (dpi > 0 ? dpi : 96.0);
}

} // namespace

double twipsPerPixel(const QWidget *widget)
{
    return twipsPerPixelOn(screenOf(widget));
}

int toPixels(int twips, const QWidget *widget)
{
    return int(std::lround(twips / twipsPerPixel(widget)));
}

int toTwips(int pixels, const QWidget *widget)
{
    return int(std::lround(pixels * twipsPerPixel(widget)));
}

void setGeometryTwips(QWidget *control, int left, int top, int width, int height)
{
    control->setGeometry(toPixels(left, control), toPixels(top, control), toPixels(width, control),
                         toPixels(height, control));
}

void setUpControl(QWidget *control, const char *name, const QString &accessibleName,
                  const QRect &twips)
{
    control->setObjectName(QLatin1StringView(name));
    control->setAccessibleName(accessibleName);
    setGeometryTwips(control, twips.x(), twips.y(), twips.width(), twips.height());
}

QRect geometryTwips(const QWidget *control)
{
    const QRect pixels = control->geometry();
    return { toTwips(pixels.x(), control), toTwips(pixels.y(), control),
             toTwips(pixels.width(), control), toTwips(pixels.height(), control) };
}

void widenToCaption(QLabel *label)
{
    const QRect box = label->geometry();
    const int needed = label->sizeHint().width();
    if (needed <= box.width())
        return;
    const QWidget *parent = label->parentWidget();
    int limit = parent->width();
    for (const QWidget *sibling : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const QRect other = sibling->geometry();
        if (sibling != label && other.left() > box.right() && other.top() <= box.bottom()
            && other.bottom() >= box.top())
            limit = std::min(limit, other.left());
    }
    label->resize(std::max(box.width(), std::min(needed, limit - box.left())), box.height());
}

namespace {

// The window manager's frame around the client area, as Qt knows it; nothing before it is known.
QMargins frameMargins(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return { client.left() - frame.left(), client.top() - frame.top(),
             frame.right() - client.right(), frame.bottom() - client.bottom() };
}

// What of the frame no user sees (weston's shadow), once there is a frame.
int invisibleMargin(const QWidget *window)
{
    return frameMargins(window).isNull() ? 0 : X11Position::invisibleFrameMargin(window);
}

} // namespace

QRect outerGeometryTwips(const QWidget *window)
{
    QRect pixels = window->frameGeometry();
    pixels.moveTopLeft(framePosition(window));
    // Where a window manager moved the window without telling, the X server knows better.
    if (const std::optional<QPoint> client = X11Position::clientPosition(window))
        pixels.moveTopLeft(*client - (window->geometry().topLeft() - pixels.topLeft()));
    const int invisible = invisibleMargin(window);
    pixels -= QMargins(invisible, invisible, invisible, invisible);
    // Until the window manager has framed the window, it counts the frame of the window it
    // belongs to: the same window manager frames both alike, and weston's places a window only
    // once, when it maps it.
    const QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (frameMargins(window).isNull() && owner) {
        const int ownerInvisible = invisibleMargin(owner);
        const QMargins frame = frameMargins(owner)
            - QMargins(ownerInvisible, ownerInvisible, ownerInvisible, ownerInvisible);
        pixels.setSize(pixels.size().grownBy(frame));
    }
    return { toTwips(pixels.x(), window), toTwips(pixels.y(), window),
             toTwips(pixels.width(), window), toTwips(pixels.height(), window) };
}

// move() places a top-level window's frame, not its client area; the frame's invisible margin
// lies outside the outer geometry.
void setOuterTop(QWidget *window, int twips)
{
    moveFrame(window,
              QPoint(framePosition(window).x(), toPixels(twips, window) - invisibleMargin(window)));
}

void setOuterLeft(QWidget *window, int twips)
{
    moveFrame(window,
              QPoint(toPixels(twips, window) - invisibleMargin(window), framePosition(window).y()));
}

void placeWindow(QWidget *window, std::function<void()> place)
{
    place();
    new Replacer(window, std::move(place));
}

void centreOnScreen(QWidget *window)
{
    placeWindow(window, [window] {
        const QSize screen = screenSizeTwips();
        const QRect outer = outerGeometryTwips(window);
        setOuterTop(window, screen.height() / 2 - outer.height() / 2);
        setOuterLeft(window, screen.width() / 2 - outer.width() / 2);
    });
}

QSize screenSizeTwips()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize pixels = screen ? screen->geometry().size() : QSize();
    const double scale = twipsPerPixelOn(screen);
    return { int(std::lround(pixels.width() * scale)), int(std::lround(pixels.height() * scale)) };
}

bool isOnAnyScreen(const QRect &outerTwips)
{
    for (const QScreen *screen : QGuiApplication::screens()) {
        const double scale = twipsPerPixelOn(screen);
        const QRect pixels(int(std::lround(outerTwips.x() / scale)),
                           int(std::lround(outerTwips.y() / scale)),
                           std::max(1, int(std::lround(outerTwips.width() / scale))),
                           std::max(1, int(std::lround(outerTwips.height() / scale))));
        if (screen->geometry().intersects(pixels))
            return true;
    }
    return false;
}

void messageBox(QWidget *parent, const QString &text, const QString &title, MessageStyle style)
{
    QMessageBox box(style == MessageStyle::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                    title, text, QMessageBox::Ok, parent);
    box.exec();
}

void beep()
{
    beeper()();
}

void setBeepForTesting(std::function<void()> function)
{
    beeper() = function ? std::move(function) : [] { QApplication::beep(); };
}

QColor toQColor(ColorValue value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

ColorValue toColorValue(const QColor &color)
{
    return ColorValue(color.red()) | ColorValue(color.green()) << 8
        | ColorValue(color.blue()) << 16;
}

void setTextColor(QWidget *widget, ColorValue value)
{
    QPalette palette = widget->palette();
    const QColor color = toQColor(value);
    palette.setColor(QPalette::WindowText, color); // labels
    palette.setColor(QPalette::Text, color); // text fields
    // The user chose these colours against a light ground; a dark theme would put them on a dark
    // one (black on dark grey). So the widget keeps a light ground of its own in every theme.
    palette.setColor(QPalette::Window, kUserColorGround);
    palette.setColor(QPalette::Base, kUserColorGround);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

ColorValue textColor(const QWidget *widget)
{
    return toColorValue(widget->palette().color(widget->foregroundRole()));
}

QFont uiFont()
{
    // IPA P Gothic (or IPA Gothic) draws U+005C as a yen sign, which the zero result relies on.
    // Where neither is installed, fontconfig falls back to the system's Japanese font. The names
    // are not checked with QFontDatabase::hasFamily: under a Japanese locale it knows only the
    // localised ones ("IPA Pゴシック"), while matching accepts both.
    QFont font;
    font.setFamilies({ QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic") });
    font.setPointSize(9); // 12 px at 96 DPI: "収入" just fits its 25 px label
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    font.setStretch(QFont::Unstretched);
    // Every property counts as set, so a theme's font (bold, say) cannot show through.
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}

namespace {

// Gives every window the UI font as its own font before it is first shown. A platform theme
// (qt6ct, KDE's) replaces the application's font after start-up and gives menus and message
// boxes class fonts of their own; a font a window holds itself stays, and its controls inherit it.
class FontKeeper : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Polish && object->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(object);
            if (widget->isWindow() && !widget->testAttribute(Qt::WA_SetFont))
                widget->setFont(uiFont());
        }
        return false;
    }
};

} // namespace

void keepUiFont(QApplication *application)
{
    QApplication::setFont(uiFont());
    application->installEventFilter(new FontKeeper(application));
}

QIcon programIcon()
{
    return QIcon(QStringLiteral(":/kestrum.xpm"));
}

} // namespace Windowing
