// SPDX-License-Identifier: MIT
#pragma once

// Whether the Wayland compositor of WAYLAND_DISPLAY decorates windows itself (it offers
// xdg-decoration, as KDE's and sway do), asked on a connection of its own before Qt opens one.
// False where there is no compositor to ask.
bool compositorDecoratesWindows();
