// SPDX-License-Identifier: MIT
#pragma once

// What the Wayland compositor of WAYLAND_DISPLAY offers, asked on a connection of its own.
namespace WaylandCompositor {

struct Traits {
    // It decorates windows itself (it offers xdg-decoration, as KDE's and sway do).
    bool decoratesWindows = false;
    // Its shell is weston's desktop shell, which gives a click on a window to that window's last
    // child (it offers its own shell's interface, for its panel, to every client).
    bool activatesLastChild = false;
};

// Nothing where there is no compositor to ask.
Traits ask();

} // namespace WaylandCompositor
