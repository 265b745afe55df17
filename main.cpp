// SPDX-License-Identifier: MIT
#include "balance/regional_format.h"
#include "settings/settings_store.h"
#include "windows/accessibility.h"
#include "windows/input_method_guard.h"
#include "windows/main_window.h"
#include "windows/shortcut_order.h"
#include "windows/wayland_decorations.h"
#include "windows/window_caption.h"
#include "windows/windowing.h"
#include "windows/x11_position.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

namespace {

bool isSet(const char *name)
{
    return !qEnvironmentVariableIsEmpty(name);
}

} // namespace

int main(int argc, char *argv[])
{
    // Without a display Qt prints a screenful of plugin errors; one line says it better.
    if (!isSet("QT_QPA_PLATFORM") && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
        std::fputs("kestrum: no display to open a window on (DISPLAY and WAYLAND_DISPLAY unset)\n",
                   stderr);
        return EXIT_FAILURE;
    }
    // Wayland lets no client place its own windows, and this program restores its position and
    // puts the number pad beside the main window: use X11 through XWayland where it is there.
    if (!isSet("QT_QPA_PLATFORM") && isSet("WAYLAND_DISPLAY") && isSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrum"));
    QApplication::setApplicationVersion(QStringLiteral(KESTRUM_VERSION));
    QApplication::setWindowIcon(Windowing::programIcon());
    Windowing::keepUiFont(&app);
    X11Position::watch(&app);
    // Where the compositor draws no title bars, Qt's own would offer a maximise button that ends
    // the program on a fixed-size window: the windows draw their own.
    if (QGuiApplication::platformName().startsWith(QLatin1StringView("wayland"))
        && !compositorDecoratesWindows()) {
        WindowCaption::setWanted(true);
        WindowCaption::decorateDialogs(&app);
    }
    // The interface is Japanese whatever the locale: so are Qt's own dialogs and buttons.
    QTranslator qtTranslations;
    if (qtTranslations.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                            QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslations);

    SettingsStore settings(SettingsStore::userFilePath());
    const RegionalFormat format(QLocale::system());
    // Every text field of the program, Qt's dialogs' included, takes input method text through it.
    auto *inputMethods = new InputMethodGuard(&app);
    new ShortcutOrder(&app);
    new Accessibility::FocusFirst(&app);
    Form1 form(settings, format, *inputMethods);
    form.show();
    const int status = app.exec();
    // Everything is saved by now. Qt's Wayland plugin can deadlock in its own teardown (a read
    // prepared for one of its event threads is left behind as that thread stops, and the other
    // then waits on it for ever), and a program that hangs there lingers unseen: end it here.
    if (QGuiApplication::platformName().startsWith(QLatin1StringView("wayland"))) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
