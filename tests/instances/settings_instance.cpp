// SPDX-License-Identifier: MIT
// Another instance of the program as far as the settings go, for the tests that run several:
//   settings_instance keys FILE PREFIX COUNT     writes PREFIX0..PREFIX<COUNT-1>, one write each
//   settings_instance positions FILE FIRST COUNT saves the position (v, v), v = FIRST, FIRST+1...
//   settings_instance stuck-writing FILE         starts a save, says so once the lock is taken
//                                                and the new file begun, and waits there
// The exit status is the number of writes that were not saved (at most 100).
#include "settings/ini_file_backend.h"
#include "settings/settings_store.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

// The first write into the new file never returns.
ssize_t stuckWrite(int, const void *, size_t)
{
    std::puts("writing");
    std::fflush(stdout);
    QThread::sleep(60);
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 101;
    const QString &mode = args[1];
    const QString &file = args[2];
    if (mode == u"stuck-writing") {
        IniFileBackend::Options options = IniFileBackend::defaultOptions();
        options.calls.write = stuckWrite;
        SettingsStore store(std::make_unique<IniFileBackend>(file, options));
        return store.setPosition(15, 15) ? 0 : 1;
    }
    if (args.size() < 5)
        return 101;
    SettingsStore store(file);
    const int count = args[4].toInt();
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        bool saved = false;
        if (mode == u"keys") {
            saved = store.write(args[3] + QString::number(i), QString::number(i));
        } else {
            const float value = float(args[3].toInt() + i);
            saved = store.setPosition(value, value);
        }
        failed += saved ? 0 : 1;
        // A real instance writes once per action, not in a tight loop.
        QThread::msleep(25);
    }
    return std::min(failed, 100);
}
