// SPDX-License-Identifier: MIT
// Another instance of the program as far as the settings go, for the tests that run several:
//   settings_instance keys FILE PREFIX COUNT     writes PREFIX0..PREFIX<COUNT-1>, one write each
//   settings_instance positions FILE FIRST COUNT saves the position (v, v), v = FIRST, FIRST+1...
//   settings_instance hold-lock FILE             takes the file's lock, says so, and waits
// The exit status is the number of writes that were not saved (at most 100).
#include "settings/settings_store.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QThread>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 101;
    const QString &mode = args[1];
    const QString &file = args[2];
    if (mode == u"hold-lock") {
        QLockFile lock(file + QStringLiteral(".lock"));
        if (!lock.tryLock(0))
            return 102;
        std::puts("locked");
        std::fflush(stdout);
        QThread::sleep(60);
        return 0;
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
        // A real instance writes once per action. Writing again at once would take the lock
        // back before another instance's next try (5 to 20 ms apart) and starve it past its
        // one-second bound on a busy machine.
        QThread::msleep(25);
    }
    return std::min(failed, 100);
}
