// SPDX-License-Identifier: MIT
#pragma once

#include <QList>

class QIcon;
class QImage;

// The program's icon, on its file and on every window: a small bar chart on a blue ground.
// Drawn on the pixel grid of its size from the drawing made for that size (16, 24 and the
// 32 × 32 one), or from the largest drawing it holds whole, each of its pixels taking whole
// pixels: crisp at every scale (24 px is 16 px at 1.5×), only ever the icon's own colours.
QIcon programIcon();

// The icon at a size, as it is drawn there; needs no application (the build draws the PNGs
// installed for the desktop with it).
QImage programIconImage(int side);

// The sizes a window system is offered when it asks which there are (X11 keeps them all).
QList<int> programIconSizes();
