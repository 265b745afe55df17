// SPDX-License-Identifier: MIT
#include "desktop/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSize>
#include <QWidget>

#include <cmath>

namespace Twips {

namespace {

constexpr double kTwipsPerInch = 1440.0;

const QScreen *screenOf(const QWidget *widget)
{
    // The result is null when there is no primary screen either; perPixelOn() then counts with 96
    // DPI.
    const QScreen *screen = widget ? widget->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

} // namespace

double perPixelOn(const QScreen *screen)
{
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    // A reported DPI of zero or less also counts as 96, so the divisor stays positive; 120 DPI
    // gives 12.
    return kTwipsPerInch / (dpi > 0 ? dpi : 96.0);
}

double perPixel(const QWidget *widget)
{
    return perPixelOn(screenOf(widget));
}

int toPixels(int twips, const QWidget *widget)
{
    // Rounds to the nearest pixel, so a round trip can change the value: at 15 twips a pixel, 100
    // becomes 7 pixels, and those become 105.
    return int(std::lround(twips / perPixel(widget)));
}

int fromPixels(int pixels, const QWidget *widget)
{
    return int(std::lround(pixels * perPixel(widget)));
}

QSize screenSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize pixels = screen ? screen->geometry().size() : QSize();
    const double scale = perPixelOn(screen);
    // 1920 x 1080 pixels at 96 DPI give 28800 x 16200.
    return { int(std::lround(pixels.width() * scale)), int(std::lround(pixels.height() * scale)) };
}

} // namespace Twips
