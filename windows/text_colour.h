// SPDX-License-Identifier: MIT
#pragma once

#include "balance/color_value.h"

#include <QColor>

#include <initializer_list>

class QLabel;
class QWidget;

// The colours the user chooses, on the labels and text fields that show them.
//
// A colour stands on the theme's own ground wherever it reads there at 4.5:1 or better (WCAG's
// level for body text): on a light theme the default colours always do. Where it falls short (a
// dark theme under the default black), the widget shows it on a light panel drawn as the theme
// draws a text field, frame and radius included, off the window's edges; a colour too light even
// for that panel is darkened, its hue kept, only as far as 4.5:1 needs.
namespace TextColour {

QColor toQColor(ColorValue value);
ColorValue toColorValue(const QColor &color);

// WCAG 2's contrast ratio of two colours, from 1 to 21.
double contrast(const QColor &a, const QColor &b);

constexpr double kLeastContrast = 4.5;
// The light panel: a light theme's text field.
constexpr QColor kPanel(0xFA, 0xFA, 0xFA);

// How a chosen colour shows on a ground.
struct Shown {
    QColor ink;
    bool onPanel = false;
};
Shown shownOn(const QColor &ground, const QColor &chosen);

// Gives a label or a text field the colour a user chose, shown as above now and whenever the
// theme changes.
void set(QWidget *widget, ColorValue value);
// The colour the user chose, whatever the widget draws.
ColorValue of(const QWidget *widget);

// Labels that show colours side by side get panels of one width, the widest caption's, and
// never reaching the next control on their row. Call once the labels have their final size.
void matchPanels(std::initializer_list<QLabel *> labels);

} // namespace TextColour
