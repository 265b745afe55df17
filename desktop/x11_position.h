// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>

#include <optional>

class QApplication;
class QWidget;

// Where the X server has a window. Some compositors' X window managers (weston's, under
// XWayland) move a window without the ConfigureNotify that tells the program, so Qt's idea of
// its position goes stale: menus and lists would drop at the old place and the position saved
// would be the old one. These ask the X server itself.
namespace X11Position {

// The transparent shadow weston's X window manager draws around every frame, in the screen's own
// pixels: part of the X frame window, but nothing a user sees; weston maps a window with the
// visible frame's corner where the program asked.
constexpr int kWestonShadow = 32;

// The top-left of a shown top-level window's client area on the screen, in device-independent
// pixels; nothing off X11 or before the window exists.
std::optional<QPoint> clientPosition(const QWidget *window);

// Brings Qt's idea of a window's position up to date where the X server differs from it.
void refresh(QWidget *window);

// Refreshes each window as the pointer enters it and as it becomes active: before a click or a
// key can open a menu or a list from it.
void watch(QApplication *application);

// Whether the X window manager is weston's (XWayland under weston); asks the X server.
bool isWestonWindowManager();

// weston's X window manager places a transient tool window itself, at an offset it takes from
// stale coordinates, and never tells the X server where it put it; later moves it ignores. A
// plain window that is not transient it maps where the program asked, and keeps the X server's
// coordinates true. Makes a top-level window such a window to weston, mapped where it is placed
// before it is first shown; showing it then waits for weston's answer to Qt's first configure
// request (a few milliseconds). For weston only: other window managers keep the tool window's
// transience and type. Call before the window is shown.
void mapAsPositionedWindow(QWidget *window);

} // namespace X11Position
