// SPDX-License-Identifier: MIT
#pragma once

#include "desktop/frame_geometry.h"

#include <functional>

class InputMethodGuard;
class QApplication;
class QWidget;

// The desktop the program runs on, as far as its windows adapt to it. The program's entry finds
// it out once and hands it to the windows; tests describe the desktop they stand for.
struct Desktop {
    enum class Platform { X11, Wayland, Other };

    Platform platform = Platform::Other;
    // Outer geometry and placing of top-level windows under this desktop's frames.
    FrameGeometry frames;
    // A Wayland compositor that draws no title bars: the windows draw their own.
    bool drawsOwnCaptions = false;
    // Makes a tool window map where the program places it, where the window manager would
    // otherwise place it itself (weston's, under XWayland); empty elsewhere.
    std::function<void(QWidget *)> mapToolWindowWherePlaced;
    // The application's guard over input method text, where there is one.
    InputMethodGuard *inputMethods = nullptr;

    // Before the application exists: whether there is a display to open windows on, and the
    // platform plugin to choose where the user chose none.
    static bool hasDisplay();
    static void choosePlatform();
    // The desktop the application is on, with the application adapted to it: the UI font kept
    // whatever the theme sets, window positions kept true, windows the window manager would lose
    // asked for again, input method text and shortcuts kept in order, screen readers told of the
    // focus first, Qt's own dialogs given the title bar of the program's windows.
    static Desktop adapt(QApplication *application);

    // Call once, after the window's size is fixed and before it is first shown.
    void decorate(QWidget *window) const;
    // Call before the tool window is first shown.
    void prepareToolWindow(QWidget *window) const;
    // Commits the text an input method is still composing, into the field it is composed in:
    // before the program reads what was typed.
    void commitComposition() const;
};
