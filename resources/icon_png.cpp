// SPDX-License-Identifier: MIT
// Writes the program icon at the sizes given, as the program draws it at each: as PNG files in
// a folder of each size, or as one Windows icon file holding every size.
//   icon_png <out folder> <sizes...>
//   icon_png --ico <out file> <sizes...>
#include "resources/program_icon.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QList>
#include <QSaveFile>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>

namespace {

QByteArray pngOf(const QImage &icon)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    icon.save(&buffer, "PNG");
    return png;
}

void appendLittleEndian16(QByteArray &out, quint16 value)
{
    const quint16 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&le), sizeof le);
}

void appendLittleEndian32(QByteArray &out, quint32 value)
{
    const quint32 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&le), sizeof le);
}

// An ICO file whose entries are PNG images, which Windows reads from Vista on: the header, one
// directory entry per size, then the images.
QByteArray icoOf(const QList<QImage> &icons)
{
    QList<QByteArray> images;
    for (const QImage &icon : icons)
        images.append(pngOf(icon));
    QByteArray out;
    appendLittleEndian16(out, 0); // reserved
    appendLittleEndian16(out, 1); // an icon, not a cursor
    appendLittleEndian16(out, quint16(icons.size()));
    quint32 offset = 6 + 16 * quint32(icons.size());
    for (qsizetype i = 0; i < icons.size(); ++i) {
        const int side = icons[i].width();
        out.append(char(side >= 256 ? 0 : side)); // 0 stands for 256
        out.append(char(side >= 256 ? 0 : side));
        out.append(char(0)); // no palette
        out.append(char(0)); // reserved
        appendLittleEndian16(out, 1); // colour planes
        appendLittleEndian16(out, 32); // bits per pixel
        appendLittleEndian32(out, quint32(images[i].size()));
        appendLittleEndian32(out, offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray &image : images)
        out += image;
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    const bool ico = argc > 1 && qstrcmp(argv[1], "--ico") == 0;
    const int first = ico ? 3 : 2;
    if (argc <= first) {
        std::fprintf(stderr, "usage: %s [--ico <out file> | <out folder>] <sizes...>\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[first - 1]);
    QList<QImage> icons;
    for (int i = first; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const QImage icon = programIconImage(size);
        if (icon.width() != size) {
            std::fprintf(stderr, "icon_png: no icon of %d px\n", size);
            return 1;
        }
        icons.append(icon);
    }
    if (ico) {
        QSaveFile file(out);
        if (!file.open(QIODevice::WriteOnly) || file.write(icoOf(icons)) < 0 || !file.commit()) {
            std::fprintf(stderr, "icon_png: cannot write %s\n", qPrintable(out));
            return 1;
        }
        return 0;
    }
    for (const QImage &icon : icons) {
        const QString folder = out + u'/' + QString::number(icon.width());
        QDir().mkpath(folder);
        if (!icon.save(folder + QStringLiteral("/kestrum.png"))) {
            std::fprintf(stderr, "icon_png: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
