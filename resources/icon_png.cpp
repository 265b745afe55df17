// SPDX-License-Identifier: MIT
// Writes the program icon as PNG at 32 px and at whole multiples of it, pixel for pixel, so the
// larger sizes stay the same 16-colour drawing:  icon_png <icon.xpm> <out folder> <sizes...>
#include <QDir>
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <icon.xpm> <out folder> <sizes...>\n", argv[0]);
        return 2;
    }
    const QImage icon(QString::fromLocal8Bit(argv[1]));
    if (icon.isNull()) {
        std::fprintf(stderr, "icon_png: cannot read %s\n", argv[1]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const QString folder = QString::fromLocal8Bit(argv[2]) + u'/' + QString::number(size);
        QDir().mkpath(folder);
        if (!icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                 .save(folder + QStringLiteral("/kestrum.png"))) {
            std::fprintf(stderr, "icon_png: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
