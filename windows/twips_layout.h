// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>

class QLabel;
class QString;
class QWidget;

// The windows' controls laid out in twips (1/1440 inch), relative to their parent's client area.
namespace TwipsLayout {

void setGeometry(QWidget *control, const QRect &twips);
QRect geometry(const QWidget *control);

// Gives a control the name the program knows it by (its object name) and the name screen readers
// say, and puts it at its place.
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

} // namespace TwipsLayout
