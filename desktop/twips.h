// SPDX-License-Identifier: MIT
#pragma once

class QScreen;
class QSize;
class QWidget;

// Twips (1/1440 inch) against Qt's device-independent pixels. Qt's high-DPI scaling keeps the
// logical DPI, so 96 DPI gives 15 twips a pixel at every scale and geometry in twips scales with
// the rest of the interface.
namespace Twips {

// On the widget's screen (the primary one for a widget not yet on a screen).
double perPixel(const QWidget *widget);
double perPixelOn(const QScreen *screen);
int toPixels(int twips, const QWidget *widget);
int fromPixels(int pixels, const QWidget *widget);

// The primary screen's size.
QSize screenSize();

} // namespace Twips
