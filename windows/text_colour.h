// SPDX-License-Identifier: MIT
#pragma once

#include "balance/color_value.h"

class QColor;
class QWidget;

// The colours the user chooses, on the labels and text fields that show them.
namespace TextColour {

QColor toQColor(ColorValue value);
ColorValue toColorValue(const QColor &color);

// The text colour of a label or a text field, for a colour the user chose: the widget gets a
// light ground of its own, so the colour reads as chosen under a dark theme too.
void set(QWidget *widget, ColorValue value);
ColorValue of(const QWidget *widget);

} // namespace TextColour
