// SPDX-License-Identifier: MIT
#include "desktop/window_caption.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontDatabase>
#include <QLayout>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// In device-independent pixels: near weston's own title bars (27 px) and no taller than a small
// window can carry.
constexpr int kBarHeight = 26;
constexpr int kButtonSize = 20;
constexpr int kIconSize = 16;
constexpr int kGrip = 4; // how far in from the edge a press resizes a window that may be resized

QColor mix(const QColor &from, const QColor &to, qreal amount)
{
    const auto channel = [amount](int a, int b) { return int(std::lround(a + (b - a) * amount)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

bool hasCaption(const QWidget *window)
{
    return window->findChild<QWidget *>(u"caption"_s, Qt::FindDirectChildrenOnly);
}

bool isResizable(const QWidget *window)
{
    return window->minimumSize() != window->maximumSize();
}

// A flat button as the desktop's title bars have them: a thin glyph in the title's colour, a
// round ground only under the pointer or while pressed.
class CaptionButton : public QAbstractButton {
public:
    enum class Glyph { Minimise, Close };

    CaptionButton(Glyph glyph, const QString &name, QWidget *caption)
        : QAbstractButton(caption)
        , m_glyph(glyph)
    {
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::NoFocus); // the windows' Tab order stays as it is
        setAccessibleName(name);
        setToolTip(name);
        resize(kButtonSize, kButtonSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const WindowCaption::Look look = WindowCaption::lookOf(window());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown() || underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(mix(look.bar, look.title, isDown() ? 0.3 : 0.16));
            painter.drawEllipse(QRectF(rect()));
        }
        // In device pixels, so that the strokes fall on whole pixels at any scale.
        const qreal ratio = devicePixelRatioF();
        painter.scale(1 / ratio, 1 / ratio);
        const qreal side = width() * ratio;
        const qreal centre = side / 2;
        const qreal half = std::round(4 * ratio); // a glyph of 8 px
        const qreal stroke = std::max(1.0, std::round(ratio));
        if (m_glyph == Glyph::Minimise) {
            painter.fillRect(
                QRectF(centre - half, std::round(centre + 3 * ratio), 2 * half, stroke),
                look.title);
        } else {
            QPen pen(look.title, stroke * 1.15);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(QPointF(centre - half, centre - half),
                             QPointF(centre + half, centre + half));
            painter.drawLine(QPointF(centre + half, centre - half),
                             QPointF(centre - half, centre + half));
        }
    }

private:
    Glyph m_glyph;
};

// A strip along a side or a corner of a window that may be resized: the pointer shows it, and a
// press there hands the resize to the compositor.
class ResizeGrip : public QWidget {
public:
    ResizeGrip(Qt::Edges edges, QWidget *window)
        : QWidget(window)
        , m_edges(edges)
    {
        setObjectName(u"grip"_s);
        const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
        const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
        if (horizontal && vertical)
            setCursor(edges == (Qt::LeftEdge | Qt::TopEdge)
                              || edges == (Qt::RightEdge | Qt::BottomEdge)
                          ? Qt::SizeFDiagCursor
                          : Qt::SizeBDiagCursor);
        else
            setCursor(horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    }

    Qt::Edges edges() const { return m_edges; }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && window()->windowHandle())
            window()->windowHandle()->startSystemResize(m_edges);
        event->accept();
    }

private:
    Qt::Edges m_edges;
};

// Qt's own dialogs (message boxes, the colour chooser) get the caption as they are first
// polished.
class DialogDecorator : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Polish && qobject_cast<QDialog *>(object)
            && static_cast<QWidget *>(object)->isWindow()
            && !hasCaption(static_cast<QWidget *>(object)))
            WindowCaption::decorate(static_cast<QWidget *>(object));
        return false;
    }
};

} // namespace

void WindowCaption::decorateDialogs(QApplication *application)
{
    application->installEventFilter(new DialogDecorator(application));
}

WindowCaption::Look WindowCaption::lookOf(const QWidget *window)
{
    const QPalette &palette = window->palette();
    const QColor ground = palette.color(QPalette::Active, QPalette::Window);
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    const bool dark = ground.lightnessF() < 0.5;
    Look look;
    // The active window's bar stands out from its contents (darker on a light theme, lighter on
    // a dark one); an inactive one's nearly sinks into them, its title dimmed.
    if (window->isActiveWindow()) {
        look.bar = mix(ground, text, 0.15);
        look.title = text;
        look.border = mix(ground, Qt::black, dark ? 0.7 : 0.45);
    } else {
        look.bar = mix(ground, text, 0.04);
        look.title = mix(look.bar, text, 0.5);
        look.border = mix(ground, Qt::black, dark ? 0.55 : 0.3);
    }
    look.line = mix(ground, text, 0.25);
    return look;
}

// The program's font in the weight the theme gives window titles (GNOME's is bold); bold, as
// weston's own title bars have it, where the theme names none heavier than the text's (without a
// theme Qt answers with its plain default font).
QFont WindowCaption::titleFont(const QWidget *window)
{
    QFont font = window->font();
    const QFont::Weight theme = QFontDatabase::systemFont(QFontDatabase::TitleFont).weight();
    font.setWeight(theme > QFont::Normal ? theme : QFont::Bold);
    return font;
}

WindowCaption::WindowCaption(QWidget *window)
    : QWidget(window)
    , m_window(window)
    , m_buttons(new QWidget(this))
{
    setObjectName(u"caption"_s);
    int right = 0;
    const auto add = [&](QAbstractButton *button, auto action) {
        button->move(right, 0);
        right += kButtonSize + 2;
        connect(button, &QAbstractButton::clicked, window, action);
    };
    // Read from the window's flags: a maximise button would end the program on a fixed-size
    // window, and the program's windows are all fixed but the help.
    if (window->windowFlags() & Qt::WindowMinimizeButtonHint)
        add(new CaptionButton(CaptionButton::Glyph::Minimise, u"最小化"_s, m_buttons),
            [window] { window->showMinimized(); });
    add(new CaptionButton(CaptionButton::Glyph::Close, u"閉じる"_s, m_buttons),
        [window] { window->close(); });
    m_buttons->resize(right - 2, kButtonSize);
    resize(window->width(), kBorder + kBarHeight);
    window->installEventFilter(this);
}

void WindowCaption::resizeEvent(QResizeEvent *)
{
    const int middle = kBorder + (kBarHeight - 1) / 2; // the bar's middle, above its line
    m_buttons->move(width() - kBorder - 3 - m_buttons->width(), middle - kButtonSize / 2);
}

void WindowCaption::placeGrips()
{
    const int w = m_window->width(), h = m_window->height();
    for (QWidget *grip : m_grips) {
        const Qt::Edges edges = static_cast<ResizeGrip *>(grip)->edges();
        const int left = edges & Qt::LeftEdge ? 0 : edges & Qt::RightEdge ? w - kGrip : kGrip;
        const int top = edges & Qt::TopEdge ? 0 : edges & Qt::BottomEdge ? h - kGrip : kGrip;
        const int width = edges & (Qt::LeftEdge | Qt::RightEdge) ? kGrip : w - 2 * kGrip;
        const int height = edges & (Qt::TopEdge | Qt::BottomEdge) ? kGrip : h - 2 * kGrip;
        grip->setGeometry(left, top, width, height);
        grip->raise();
    }
}

void WindowCaption::decorate(QWidget *window)
{
    auto *caption = new WindowCaption(window); // reads the window's buttons from its flags
    // No title bar of Qt's own. Qt drops the frameless hint while button hints are set.
    window->setWindowFlags(window->windowType() | Qt::FramelessWindowHint);
    const QMargins frame(kBorder, caption->height(), kBorder, kBorder);
    if (window->layout() || qobject_cast<QMainWindow *>(window)) {
        // A laid-out window (the main window, the help, Qt's dialogs) lays out inside.
        window->setContentsMargins(window->contentsMargins() + frame);
    } else {
        for (QWidget *child : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child != caption && !child->isWindow())
                child->move(child->pos() + QPoint(frame.left(), frame.top()));
        }
    }
    if (!isResizable(window) && window->minimumWidth() > 0) {
        window->setFixedSize(window->width() + frame.left() + frame.right(),
                             window->height() + frame.top() + frame.bottom());
    } else if (isResizable(window)) {
        for (Qt::Edges edges :
             { Qt::Edges(Qt::LeftEdge), Qt::Edges(Qt::RightEdge), Qt::Edges(Qt::TopEdge),
               Qt::Edges(Qt::BottomEdge), Qt::LeftEdge | Qt::TopEdge, Qt::RightEdge | Qt::TopEdge,
               Qt::LeftEdge | Qt::BottomEdge, Qt::RightEdge | Qt::BottomEdge })
            caption->m_grips.append(new ResizeGrip(edges, window));
    }
    caption->setGeometry(0, 0, window->width(), caption->height());
    caption->placeGrips();
}

bool WindowCaption::eventFilter(QObject *object, QEvent *event)
{
    auto *window = static_cast<QWidget *>(object);
    switch (event->type()) {
    case QEvent::Resize:
        setGeometry(0, 0, window->width(), height());
        placeGrips();
        break;
    case QEvent::ChildAdded: // a dialog's late controls stay under the grips
        if (!m_grips.isEmpty())
            placeGrips();
        break;
    case QEvent::Paint: paintBorder(); break;
    case QEvent::WindowTitleChange:
    case QEvent::PaletteChange:
    case QEvent::FontChange: update(); break;
    case QEvent::ActivationChange:
        update();
        for (QWidget *button : m_buttons->findChildren<QWidget *>())
            button->update();
        window->update(); // the border
        break;
    default: break;
    }
    return false;
}

// The compositor moves the window; a client cannot place itself on Wayland.
void WindowCaption::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && window()->windowHandle())
        window()->windowHandle()->startSystemMove();
    event->accept();
}

// The border's left, right and bottom sides, beside and under the contents; the caption draws
// its top.
void WindowCaption::paintBorder()
{
    const QColor border = lookOf(m_window).border;
    QPainter painter(m_window);
    const int top = height(), width = m_window->width(), bottom = m_window->height();
    painter.fillRect(0, top, kBorder, bottom - top, border);
    painter.fillRect(width - kBorder, top, kBorder, bottom - top, border);
    painter.fillRect(0, bottom - kBorder, width, kBorder, border);
}

void WindowCaption::paintEvent(QPaintEvent *)
{
    const Look look = lookOf(m_window);
    QPainter painter(this);
    const int w = width(), h = height();
    painter.fillRect(rect(), look.border);
    painter.fillRect(kBorder, kBorder, w - 2 * kBorder, h - kBorder, look.bar);
    painter.fillRect(kBorder, h - 1, w - 2 * kBorder, 1, look.line);

    const int middle = kBorder + (kBarHeight - 1) / 2;
    const QRect icon(kBorder + 5, middle - kIconSize / 2, kIconSize, kIconSize);
    m_window->windowIcon().paint(&painter, icon);

    // The title centred on the window, as far as the icon and the buttons leave room for it.
    const QFont font = titleFont(m_window);
    const QFontMetrics metrics(font);
    const int left = icon.right() + 7, right = m_buttons->x() - 7;
    const QString title = metrics.elidedText(m_window->windowTitle(), Qt::ElideRight, right - left);
    const int textWidth = metrics.horizontalAdvance(title);
    const int x = std::clamp((w - textWidth) / 2, left, std::max(left, right - textWidth));
    painter.setFont(font);
    painter.setPen(look.title);
    painter.drawText(QRect(x, kBorder, textWidth + 1, kBarHeight - 1), Qt::AlignVCenter, title);
}
