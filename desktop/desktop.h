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
    enum class Platform { X11, Wayland, Windows, Other };

    Platform platform = Platform::Other;
    // Outer geometry and placing of top-level windows under this desktop's frames.
    FrameGeometry frames;
    // A Wayland compositor that draws no title bars: the windows draw their own.
    bool drawsOwnCaptions = false;
    // Readies a window that stays open beside the main window (the number pad, the help) where
    // the desktop would otherwise mishandle it; empty elsewhere. weston, natively and under
    // XWayland, activates a window's last child instead of the window clicked, so that the main
    // window could never have the keyboard back while either is open: there they are no
    // children of it. Under XWayland weston's window manager also places a transient window
    // itself: there they map where the program places them.
    std::function<void(QWidget *)> prepareModeless;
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
    // Call before a modeless window is first shown.
    void prepareModelessWindow(QWidget *window) const;
    // Makes a window no child of its parent to the window system, each time it is shown.
    static void keepApartFromParent(QWidget *window);
    // Commits the text an input method is still composing, into the field it is composed in:
    // before the program reads what was typed.
    void commitComposition() const;
};
