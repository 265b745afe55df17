// SPDX-License-Identifier: MIT
#pragma once

#include "balance/color_value.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class QApplication;
class QColor;
class QFont;
class QIcon;
class QLabel;
class QWidget;

// What the three windows share on top of Qt Widgets: geometry in twips (1/1440 inch), outer
// geometry of top-level windows, message boxes, the beep, colours, the UI font and the icon.
namespace Windowing {

// Twips per device-independent pixel on the widget's screen: 15 at 96 DPI. Qt's high-DPI
// scaling keeps the logical DPI, so the geometry scales with the rest of the interface.
double twipsPerPixel(const QWidget *widget);
int toPixels(int twips, const QWidget *widget);
int toTwips(int pixels, const QWidget *widget);

// A control's position and size relative to its parent's client area.
void setGeometryTwips(QWidget *control, int left, int top, int width, int height);
QRect geometryTwips(const QWidget *control);

// Gives a control the name the program knows it by (its object name) and the name screen readers
// say, and puts it at its place in twips.
void setUpControl(QWidget *control, const char *name, const QString &accessibleName,
                  const QRect &twips);
template<typename Control>
Control *placeControl(Control *control, const char *name, const QString &accessibleName,
                      const QRect &twips)
{
    setUpControl(control, name, accessibleName, twips);
    return control;
}

// Widens a label whose caption does not fit its box (in a fallback font), rightwards only and no
// further than the next control on its row or the window's edge: nothing else moves.
void widenToCaption(QLabel *label);

// A top-level window's outer geometry, frame, caption and menu bar included. Before the window
// manager has framed the window, the frame counts as nothing.
QRect outerGeometryTwips(const QWidget *window);
void setOuterTop(QWidget *window, int twips);
void setOuterLeft(QWidget *window, int twips);

// Places a top-level window now and, where the window manager's frame turns out to change the
// window's outer size, once more when the frame is known: placing needs the outer size, which
// X11 tells only after the window is shown.
void placeWindow(QWidget *window, std::function<void()> place);

// Centres a window on the primary screen, outer size counted, now and once framed.
void centreOnScreen(QWidget *window);

// The primary screen's size.
QSize screenSizeTwips();
// Whether a window at this outer geometry (twips) would show on some screen.
bool isOnAnyScreen(const QRect &outerTwips);

enum class MessageStyle { Ok = 0, Exclamation = 48 };
// Modal; returns once the user has dismissed it.
void messageBox(QWidget *parent, const QString &text, const QString &title, MessageStyle style);

// The platform's standard beep; tests replace it to count beeps.
void beep();
void setBeepForTesting(std::function<void()> beeper);

QColor toQColor(ColorValue value);
ColorValue toColorValue(const QColor &color);
// The text colour of a label or a text field, for a colour the user chose: the widget gets a
// light ground of its own, so the colour reads as chosen under a dark theme too.
void setTextColor(QWidget *widget, ColorValue value);
ColorValue textColor(const QWidget *widget);

// A Japanese font whose backslash is a yen sign, at the size the controls were laid out for.
QFont uiFont();
// Makes the UI font the font of the application and of every window it shows, whatever a
// platform theme sets.
void keepUiFont(QApplication *application);
QIcon programIcon();

} // namespace Windowing
