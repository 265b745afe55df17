// SPDX-License-Identifier: MIT
#pragma once

class QApplication;

// A window manager that is still starting can take a program's request to map a window and not
// act on it: openbox 3.6 reads a MapRequest that comes between taking the screen and starting its
// event loop, and then waits on its connection for the next event before it handles it; on a
// quiet display none comes, and the window stays unmapped for good. Asking again is the remedy:
// the new request is that next event. A window manager that did act on the first request in the
// meantime finds the window mapped already, and the second changes nothing.
namespace X11MapGuard {

// Watches each top-level window the application shows: while it is shown, still unmapped and not
// taken by any window manager (no WM_STATE), asks the X server again to map it, a quarter of a
// second after it was shown and then at doubling intervals up to a few seconds, until it is mapped
// or managed or hidden. Popups and other windows no window manager sees are left alone.
void watch(QApplication *application);

} // namespace X11MapGuard
