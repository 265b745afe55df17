// SPDX-License-Identifier: MIT
// Measures what a user sees in a rectangle of the X screen, for the end-to-end tests: the ground,
// the ink drawn on it and their contrast by WCAG 2's formula.
//   screen_probe [--save FILE] [--against FILE] [--windows [--colour RRGGBB]] X Y W H
// prints "ground=#rrggbb groundlum=L ink=#rrggbb ratio=R inkbox=LEFT,TOP,RIGHT,BOTTOM size=W,H
// lightbox=LEFT,TOP,RIGHT,BOTTOM colours=N", the boxes relative to the rectangle ("none" when
// empty), and how many colours it holds. The
// ground is the rectangle's commonest colour, the ink its colour of highest contrast to it, the
// ink box holds every pixel that stands at 1.5:1 or more from the ground, and the light box every
// pixel of a relative luminance above 0.8 (a light panel or field on a dark window). --save keeps
// the whole screen as a picture;
// --against FILE makes the ink box hold the pixels that differ from that earlier picture instead
// (a window that appeared). --windows prints instead, one per line, the boxes
// "window=LEFT,TOP,RIGHT,BOTTOM" of the areas at least 20 px wide and high that differ from the
// ground and touch each other, leaving out those inside another (windows on an empty desktop);
// with --colour, of the areas of that colour instead (a window's title bar, wherever it is).
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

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

// Boxes of the 4-connected areas that differ from the ground, or that are of the colour.
void printWindows(const QImage &image, QRgb ground, std::optional<QRgb> colour)
{
    const int w = image.width(), h = image.height();
    std::vector<bool> seen(size_t(w) * h, false);
    std::vector<QRect> boxes;
    const auto differs = [&](int x, int y) {
        const QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
        return colour ? pixel == *colour : pixel != ground;
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (seen[size_t(y) * w + x] || !differs(x, y))
                continue;
            int left = x, right = x, top = y, bottom = y;
            std::vector<QPoint> stack { QPoint(x, y) };
            seen[size_t(y) * w + x] = true;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                left = std::min(left, p.x()), right = std::max(right, p.x());
                top = std::min(top, p.y()), bottom = std::max(bottom, p.y());
                for (const QPoint n :
                     { p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1) }) {
                    if (n.x() < 0 || n.y() < 0 || n.x() >= w || n.y() >= h)
                        continue;
                    const size_t index = size_t(n.y()) * w + n.x();
                    if (!seen[index] && differs(n.x(), n.y())) {
                        seen[index] = true;
                        stack.push_back(n);
                    }
                }
            }
            if (right - left >= 19 && bottom - top >= 19)
                boxes.emplace_back(QPoint(left, top), QPoint(right, bottom));
        }
    }
    // Dark outlines inside a window (an icon's) enclose areas of their own.
    for (const QRect &box : boxes) {
        const bool inside = std::any_of(boxes.cbegin(), boxes.cend(), [&](const QRect &other) {
            return other != box && other.contains(box);
        });
        if (!inside)
            std::printf("window=%d,%d,%d,%d\n", box.left(), box.top(), box.right(), box.bottom());
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QString save, against;
    bool windows = false;
    std::optional<QRgb> colour;
    int arg = 1;
    while (arg < argc && argv[arg][0] == '-') {
        const QString option = QString::fromLocal8Bit(argv[arg++]);
        if (option == QLatin1StringView("--windows"))
            windows = true;
        else if (option == QLatin1StringView("--colour") && arg < argc)
            colour = QRgb(QString::fromLatin1(argv[arg++]).toUInt(nullptr, 16));
        else if (arg < argc)
            (option == QLatin1StringView("--save") ? save : against)
                = QString::fromLocal8Bit(argv[arg++]);
    }
    if (argc - arg != 4) {
        std::fputs(
            "usage: screen_probe [--save FILE] [--against FILE] [--windows [--colour RRGGBB]] "
            "X Y W H\n",
            stderr);
        return 2;
    }
    const int x = std::atoi(argv[arg]), y = std::atoi(argv[arg + 1]);
    const int w = std::atoi(argv[arg + 2]), h = std::atoi(argv[arg + 3]);
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    if (!save.isEmpty())
        screen.save(save);
    const QImage image = screen.copy(x, y, w, h).convertToFormat(QImage::Format_RGB32);
    QImage reference;
    if (!against.isEmpty())
        reference = QImage(against).copy(x, y, w, h).convertToFormat(QImage::Format_RGB32);
    if (image.width() != w || image.height() != h
        || (!against.isEmpty() && reference.size() != image.size())) {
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
    QRect light;
    for (int row = 0; row < h; ++row) {
        for (int column = 0; column < w; ++column) {
            const QRgb pixel = image.pixel(column, row) & 0xFFFFFF;
            const double ratio = contrast(pixel, ground);
            if (ratio > best)
                best = ratio, ink = pixel;
            const bool marked = reference.isNull()
                ? ratio >= 1.5
                : pixel != (reference.pixel(column, row) & 0xFFFFFF);
            if (marked) {
                left = std::min(left, column), right = std::max(right, column);
                top = std::min(top, row), bottom = std::max(bottom, row);
            }
            if (luminance(pixel) > 0.8)
                light |= QRect(column, row, 1, 1);
        }
    }
    if (windows) {
        printWindows(image, ground, colour);
        return 0;
    }
    std::printf("ground=#%06x groundlum=%.3f ink=#%06x ratio=%.2f ", unsigned(ground),
                luminance(ground), unsigned(ink), best);
    if (right < 0)
        std::printf("inkbox=none size=%d,%d ", w, h);
    else
        std::printf("inkbox=%d,%d,%d,%d size=%d,%d ", left, top, right, bottom, w, h);
    if (light.isEmpty())
        std::printf("lightbox=none ");
    else
        std::printf("lightbox=%d,%d,%d,%d ", light.left(), light.top(), light.right(),
                    light.bottom());
    std::printf("colours=%d\n", int(counts.size()));
    return 0;
}
