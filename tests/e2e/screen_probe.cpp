// SPDX-License-Identifier: MIT
// Measures what a user sees in a rectangle of the X screen (or of a saved picture), for the
// end-to-end tests: the ground, the ink drawn on it and their contrast by WCAG 2's formula.
//   screen_probe X Y W H [FILE]
// prints "ground=#rrggbb groundlum=L ink=#rrggbb ratio=R inkbox=LEFT,TOP,RIGHT,BOTTOM size=W,H",
// the ink box relative to the rectangle ("none" without ink). The ground is the rectangle's
// commonest colour, the ink its colour of highest contrast to it, and the ink box holds every pixel
// that stands at 1.5:1 or more from the ground. With FILE, the rectangle is read from that picture;
// without it, it is grabbed from the X display.
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cmath>
#include <cstdio>

namespace {

double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb rgb)
{
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb))
        + 0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 5 && argc != 6) {
        std::fputs("usage: screen_probe X Y W H [FILE]\n", stderr);
        return 2;
    }
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    const int w = std::atoi(argv[3]), h = std::atoi(argv[4]);
    QImage image;
    if (argc == 6) {
        image = QImage(QString::fromLocal8Bit(argv[5])).copy(x, y, w, h);
    } else {
        qputenv("QT_QPA_PLATFORM", "xcb");
        QGuiApplication app(argc, argv);
        image = QGuiApplication::primaryScreen()->grabWindow(0, x, y, w, h).toImage();
    }
    image = image.convertToFormat(QImage::Format_RGB32);
    if (image.width() != w || image.height() != h) {
        std::fputs("screen_probe: the rectangle is not on the picture\n", stderr);
        return 1;
    }

    QHash<QRgb, int> counts;
    for (int row = 0; row < h; ++row)
        for (int column = 0; column < w; ++column)
            ++counts[image.pixel(column, row) & 0xFFFFFF];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most || (it.value() == most && it.key() < ground))
            ground = it.key(), most = it.value();

    QRgb ink = ground;
    double best = 1.0;
    int left = w, top = h, right = -1, bottom = -1;
    for (int row = 0; row < h; ++row) {
        for (int column = 0; column < w; ++column) {
            const QRgb pixel = image.pixel(column, row) & 0xFFFFFF;
            const double ratio = contrast(pixel, ground);
            if (ratio > best)
                best = ratio, ink = pixel;
            if (ratio >= 1.5) {
                left = std::min(left, column), right = std::max(right, column);
                top = std::min(top, row), bottom = std::max(bottom, row);
            }
        }
    }
    std::printf("ground=#%06x groundlum=%.3f ink=#%06x ratio=%.2f ", unsigned(ground),
                luminance(ground), unsigned(ink), best);
    if (right < 0)
        std::printf("inkbox=none size=%d,%d\n", w, h);
    else
        std::printf("inkbox=%d,%d,%d,%d size=%d,%d\n", left, top, right, bottom, w, h);
    return 0;
}
