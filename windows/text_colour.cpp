// SPDX-License-Identifier: MIT
#include "windows/text_colour.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>

namespace TextColour {

namespace {

// Around a label's caption, in device-independent pixels; the room kept from the next control
// on the row and from the window's edges.
constexpr int kPaddingX = 6;
constexpr int kPaddingY = 3;
constexpr int kGap = 6;
constexpr int kEdgeMargin = 4;

double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &color)
{
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green())
        + 0.0722 * channel(color.blue());
}

// The same hue and saturation, lightness lowered only as far as the contrast needs.
QColor darkenedFor(const QColor &ground, const QColor &chosen)
{
    float hue, saturation, lightness;
    chosen.getHslF(&hue, &saturation, &lightness);
    float low = 0, high = lightness;
    for (int step = 0; step < 24; ++step) {
        const float middle = (low + high) / 2;
        if (contrast(QColor::fromHslF(hue, saturation, middle), ground) >= kLeastContrast)
            low = middle;
        else
            high = middle;
    }
    return QColor::fromHslF(hue, saturation, low).toRgb();
}

// Shows one widget's chosen colour, on the ground the theme gives it or on the panel, and paints
// the panel on the widget's parent, under the widget (which draws no ground of its own).
class Presenter : public QObject {
public:
    explicit Presenter(QWidget *widget)
        : QObject(widget)
        , m_widget(widget)
        , m_field(qobject_cast<QLineEdit *>(widget))
        , m_parent(widget->parentWidget())
    {
        setObjectName(QStringLiteral("userColour"));
        widget->installEventFilter(this);
        if (m_parent)
            m_parent->installEventFilter(this);
    }

    static Presenter *of(const QWidget *widget)
    {
        // By name: a class without a meta-object of its own cannot be looked for by its type.
        return static_cast<Presenter *>(
            widget->findChild<QObject *>(QStringLiteral("userColour"), Qt::FindDirectChildrenOnly));
    }

    ColorValue value() const { return m_value; }
    void setValue(ColorValue value)
    {
        m_value = value;
        apply();
    }
    // A label's panel in a column of them: its width, and the control on its row whose height
    // it takes.
    void setPanelColumn(int width, QWidget *rowControl)
    {
        m_panelWidth = width;
        m_rowControl = rowControl;
        apply();
    }

    // Where the panel stands on the parent: a field's inside its own box, off the window's
    // edges; a label's around its caption.
    QRect panelRect() const
    {
        const QRect box = m_widget->geometry();
        QRect panel;
        if (m_field) {
            panel = box;
        } else {
            const int width
                = m_panelWidth > 0 ? m_panelWidth : m_widget->sizeHint().width() + 2 * kPaddingX;
            panel = QRect(box.left() - kPaddingX, box.top() - kPaddingY, width,
                          box.height() + 2 * kPaddingY);
            // Level with the control beside it (a button, taller than the caption).
            if (m_rowControl)
                panel.setCoords(panel.left(), m_rowControl->y(), panel.right(),
                                m_rowControl->geometry().bottom());
        }
        if (m_parent) {
            panel.setLeft(std::max(panel.left(), kEdgeMargin));
            panel.setRight(std::min(panel.right(), m_parent->width() - 1 - kEdgeMargin));
        }
        return panel;
    }

    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (object == m_parent) {
            if (event->type() == QEvent::Paint && m_onPanel && m_widget->isVisible())
                paintPanel(static_cast<QPaintEvent *>(event));
            return false;
        }
        switch (event->type()) {
        case QEvent::PaletteChange: // a theme arriving, or changing
        case QEvent::StyleChange:
            if (!m_applying)
                apply();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (m_field)
                placeFieldText();
            repaintPanel();
            break;
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate: repaintPanel(); break;
        default: break;
        }
        return false;
    }

private:
    QColor themeGround() const
    {
        // A field's ground is its class's base colour (a theme may give text fields a palette of
        // their own); a label stands on its parent's ground.
        if (m_field)
            return QApplication::palette(m_widget).color(QPalette::Active, QPalette::Base);
        const QWidget *ground = m_parent ? m_parent.data() : m_widget;
        return ground->palette().color(QPalette::Active, ground->backgroundRole());
    }

    void apply()
    {
        m_applying = true;
        const Shown shown = shownOn(themeGround(), toQColor(m_value));
        // Only these roles are the widget's own: the rest follow the theme as it changes.
        QPalette palette;
        palette.setColor(QPalette::WindowText, shown.ink); // labels
        palette.setColor(QPalette::Text, shown.ink); // text fields
        if (m_field) {
            if (shown.onPanel)
                palette.setColor(QPalette::Base, Qt::transparent);
            m_field->setFrame(!shown.onPanel);
        }
        m_widget->setPalette(palette);
        m_widget->setAutoFillBackground(false);
        m_onPanel = shown.onPanel;
        if (m_field)
            placeFieldText();
        else if (auto *label = qobject_cast<QLabel *>(m_widget))
            placeCaption(label);
        repaintPanel();
        m_applying = false;
    }

    // The text sits on the panel as it sits in the theme's own field: inside its frame.
    void placeFieldText()
    {
        if (!m_onPanel) {
            m_field->setTextMargins(0, 0, 0, 0);
            return;
        }
        const int frame = frameWidth();
        const QRect panel = panelRect();
        const QRect box = m_field->geometry();
        m_field->setTextMargins(panel.left() - box.left() + frame, 0,
                                box.right() - panel.right() + frame, 0);
    }

    // A caption on a panel as tall as the button beside it, top-aligned with it as the caption
    // is, sits at the foot of its box: nearer the panel's middle.
    void placeCaption(QLabel *label)
    {
        if (m_alignment == 0)
            m_alignment = int(label->alignment());
        const Qt::Alignment own = Qt::Alignment(m_alignment);
        label->setAlignment(
            m_onPanel && m_rowControl ? (own & Qt::AlignHorizontal_Mask) | Qt::AlignBottom : own);
    }

    int frameWidth() const
    {
        QStyleOptionFrame option;
        option.initFrom(m_widget);
        return m_widget->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, m_widget);
    }

    // Where the panel was and where it is now.
    void repaintPanel()
    {
        if (!m_parent)
            return;
        const QRect now = m_onPanel ? panelRect() : QRect();
        m_parent->update(m_lastPanel.united(now));
        m_lastPanel = now;
    }

    // The theme's own text field, frame, radius and focus included, with the panel's ground.
    void paintPanel(QPaintEvent *event)
    {
        QPainter painter(m_parent);
        painter.setClipRegion(event->region());
        QStyleOptionFrame option;
        option.initFrom(m_widget);
        option.rect = panelRect();
        option.lineWidth = frameWidth();
        option.midLineWidth = 0;
        option.state |= QStyle::State_Sunken;
        option.state &= ~QStyle::State_MouseOver;
        if (!m_field)
            option.state &= ~QStyle::State_HasFocus;
        else if (m_field->isReadOnly())
            option.state |= QStyle::State_ReadOnly;
        option.palette.setColor(QPalette::Base, kPanel);
        m_widget->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, m_parent);
    }

    QWidget *m_widget;
    QLineEdit *m_field;
    QPointer<QWidget> m_parent;
    ColorValue m_value = 0;
    int m_panelWidth = 0;
    QPointer<QWidget> m_rowControl;
    int m_alignment = 0; // the label's own, before it stood on a panel
    bool m_onPanel = false;
    bool m_applying = false;
    QRect m_lastPanel;
};

} // namespace

QColor toQColor(ColorValue value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

ColorValue toColorValue(const QColor &color)
{
    return ColorValue(color.red()) | ColorValue(color.green()) << 8
        | ColorValue(color.blue()) << 16;
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Shown shownOn(const QColor &ground, const QColor &chosen)
{
    if (contrast(chosen, ground) >= kLeastContrast)
        return { chosen, false };
    if (contrast(chosen, kPanel) >= kLeastContrast)
        return { chosen, true };
    return { darkenedFor(kPanel, chosen), true };
}

void set(QWidget *widget, ColorValue value)
{
    Presenter *presenter = Presenter::of(widget);
    if (!presenter)
        presenter = new Presenter(widget);
    presenter->setValue(value);
}

ColorValue of(const QWidget *widget)
{
    const Presenter *presenter = Presenter::of(widget);
    return presenter ? presenter->value()
                     : toColorValue(widget->palette().color(widget->foregroundRole()));
}

void matchPanels(std::initializer_list<QLabel *> labels)
{
    int width = 0;
    for (const QLabel *label : labels)
        width = std::max(width, label->sizeHint().width() + 2 * kPaddingX);
    // Never up to the nearest control right of any of the labels: a gap stays.
    QList<QWidget *> rowControls;
    for (const QLabel *label : labels) {
        const QRect box = label->geometry();
        QWidget *nearest = nullptr;
        for (QWidget *sibling :
             label->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            const QRect other = sibling->geometry();
            if (sibling != label && !sibling->isWindow() && other.left() > box.right()
                && other.top() <= box.bottom() && other.bottom() >= box.top()
                && (!nearest || other.left() < nearest->x()))
                nearest = sibling;
        }
        if (nearest)
            width = std::min(width, nearest->x() - kGap - (box.left() - kPaddingX));
        rowControls.append(nearest);
    }
    int row = 0;
    for (QLabel *label : labels) {
        if (Presenter *presenter = Presenter::of(label))
            presenter->setPanelColumn(width, rowControls[row]);
        ++row;
    }
}

} // namespace TextColour
