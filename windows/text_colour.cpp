// SPDX-License-Identifier: MIT
#include "windows/text_colour.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace TextColour {

namespace {

constexpr QColor kUserColorGround(255, 255, 255); // a light theme's text field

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

void set(QWidget *widget, ColorValue value)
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

ColorValue of(const QWidget *widget)
{
    return toColorValue(widget->palette().color(widget->foregroundRole()));
}

} // namespace TextColour
