// SPDX-License-Identifier: MIT
#include "balance/regional_format.h"
#include "desktop/desktop.h"
#include "resources/program_icon.h"
#include "settings/settings_store.h"
#include "windows/main_window.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    // Without a display Qt prints a screenful of plugin errors; one line says it better.
    if (!Desktop::hasDisplay()) {
        std::fputs("kestrum: no display to open a window on (DISPLAY and WAYLAND_DISPLAY unset)\n",
                   stderr);
        return EXIT_FAILURE;
    }
    Desktop::choosePlatform();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrum"));
    QApplication::setApplicationVersion(QStringLiteral(KESTRUM_VERSION));
    QApplication::setWindowIcon(programIcon());
    const Desktop desktop = Desktop::adapt(&app);
    // The interface is Japanese whatever the locale: so are Qt's own dialogs and buttons.
    QTranslator qtTranslations;
    if (qtTranslations.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                            QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslations);

    SettingsStore settings = SettingsStore::forUser();
    const RegionalFormat format(QLocale::system());
    Form1 form({ settings, format, desktop, [] { QApplication::beep(); } });
    form.show();
    const int status = app.exec();
    // Everything is saved by now. Qt's Wayland plugin can deadlock in its own teardown (a read
    // prepared for one of its event threads is left behind as that thread stops, and the other
    // then waits on it for ever), and a program that hangs there lingers unseen: end it here.
    if (desktop.platform == Desktop::Platform::Wayland) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
