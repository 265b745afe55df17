// SPDX-License-Identifier: MIT
// The desktops of Linux: X11 (directly or through XWayland) and native Wayland.
#include "desktop/desktop.h"

#include "desktop/accessibility.h"
#include "desktop/input_method_guard.h"
#include "desktop/program_font.h"
#include "desktop/shortcut_order.h"
#include "desktop/wayland_compositor.h"
#include "desktop/window_caption.h"
#include "desktop/x11_map_guard.h"
#include "desktop/x11_position.h"

#include <QApplication>

namespace {

bool isSet(const char *name)
{
    return !qEnvironmentVariableIsEmpty(name);
}

} // namespace

// IPA P Gothic, or IPA Gothic: fonts-ipafont-gothic, which the package depends on.
QStringList ProgramFont::families()
{
    return { QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic") };
}

bool Desktop::hasDisplay()
{
    return isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

// Wayland lets no client place its own windows, and this program restores its position and puts
// the number pad beside the main window: X11 through XWayland where it is there.
void Desktop::choosePlatform()
{
    if (!isSet("QT_QPA_PLATFORM") && isSet("WAYLAND_DISPLAY") && isSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

Desktop Desktop::adapt(QApplication *application)
{
    ProgramFont::keep(application);
    Desktop desktop;
    // Every text field of the program, Qt's dialogs' included, takes input method text through
    // it: ibus and fcitx5 each send some where it does not belong.
    desktop.inputMethods = new InputMethodGuard(application);
    // What the accessibility bridge holds back (AT-SPI: key presses, and the focus behind the
    // selection) comes in the order it was typed.
    new ShortcutOrder(application);
    new Accessibility::FocusFirst(application);
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1StringView("xcb")) {
        desktop.platform = Platform::X11;
        FrameRules rules;
        rules.clientPosition = X11Position::clientPosition;
        // weston's X window manager runs before any client of its XWayland: asked once.
        if (X11Position::isWestonWindowManager()) {
            rules.invisibleMargin = X11Position::kWestonShadow;
            desktop.prepareModeless = X11Position::mapAsPositionedWindow;
        }
        desktop.frames = FrameGeometry(std::move(rules));
        X11Position::watch(application);
        X11MapGuard::watch(application);
    } else if (platform.startsWith(QLatin1StringView("wayland"))) {
        desktop.platform = Platform::Wayland;
        FrameRules rules;
        rules.positionsKnown = false;
        desktop.frames = FrameGeometry(std::move(rules));
        const WaylandCompositor::Traits compositor = WaylandCompositor::ask();
        // Qt's own title bar there offers a maximise button that ends the program on a
        // fixed-size window.
        desktop.drawsOwnCaptions = !compositor.decoratesWindows;
        if (desktop.drawsOwnCaptions)
            WindowCaption::decorateDialogs(application);
        if (compositor.activatesLastChild)
            desktop.prepareModeless = Desktop::keepApartFromParent;
    }
    return desktop;
}
