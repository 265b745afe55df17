// SPDX-License-Identifier: MIT
#pragma once

// What the Wayland compositor of WAYLAND_DISPLAY offers, asked on a connection of its own.
namespace WaylandCompositor {

// Whether it decorates windows itself (it offers xdg-decoration, as KDE's and sway do). False
// where there is no compositor to ask.
bool decoratesWindows();

} // namespace WaylandCompositor
