// SPDX-License-Identifier: MIT
// Writes the program icon as PNG at the sizes given, as the program draws it at each:
//   icon_png <out folder> <sizes...>
#include "resources/program_icon.h"

#include <QDir>
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <out folder> <sizes...>\n", argv[0]);
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const QImage icon = programIconImage(size);
        const QString folder = QString::fromLocal8Bit(argv[1]) + u'/' + QString::number(size);
        QDir().mkpath(folder);
        if (icon.width() != size || !icon.save(folder + QStringLiteral("/kestrum.png"))) {
            std::fprintf(stderr, "icon_png: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
