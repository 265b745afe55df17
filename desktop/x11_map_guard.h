// SPDX-License-Identifier: MIT
#pragma once

class QApplication;

// A window manager that is still starting can take a program's request to map a window and never
// act on it: openbox 3.6 reads a MapRequest that comes between taking the screen and starting its
// event loop into a queue of its own, and then waits on its connection, so the request lies there
// until some other event reaches it; on a quiet display none does, and the window stays unmapped
// for good. Asking again is the remedy: the new request wakes the window manager, and asking to
// map a window a window manager already manages changes nothing.
namespace X11MapGuard {

// Watches each top-level window the application shows: while it is shown, still unmapped and not
// taken by any window manager (no WM_STATE), asks the X server again to map it, a quarter of a
// second after it was shown and then at doubling intervals up to a few seconds, until it is mapped
// or managed or hidden. Popups and other windows no window manager sees are left alone.
void watch(QApplication *application);

} // namespace X11MapGuard
