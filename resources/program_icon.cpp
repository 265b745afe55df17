// SPDX-License-Identifier: MIT
#include "resources/program_icon.h"

#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

// A smooth scale of the 32 × 32 drawing blurs its one-pixel lines at 24 px and drops its gaps at
// 16; a vector drawing scaled to fractional sizes blurs every edge. So each size stands on whole
// pixels of the nearest drawing made for it.
class ProgramIconEngine : public QIconEngine {
public:
    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        return QPixmap::fromImage(programIconImage(std::min(size.width(), size.height())));
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap drawn = pixmap(
            QSize(int(std::lround(rect.width() * ratio)), int(std::lround(rect.height() * ratio))),
            mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect.topLeft(), drawn);
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return { side, side };
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int side : programIconSizes())
            sizes.append({ side, side });
        return sizes;
    }

    QIconEngine *clone() const override { return new ProgramIconEngine; }
    QString key() const override { return QStringLiteral("kestrum"); }
};

} // namespace

QImage programIconImage(int side)
{
    static const QImage drawings[]
        = { QImage(QStringLiteral(":/kestrum-16.xpm")), QImage(QStringLiteral(":/kestrum-24.xpm")),
            QImage(QStringLiteral(":/kestrum.xpm")) };
    side = std::max(side, 1);
    // The largest drawing that fits whole, or the smallest one.
    const QImage *drawing = &drawings[0];
    for (const QImage &candidate : drawings) {
        if (candidate.width() <= side)
            drawing = &candidate;
    }
    if (drawing->width() == side)
        return *drawing;
    return drawing->scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QIcon programIcon()
{
    return QIcon(new ProgramIconEngine);
}

QList<int> programIconSizes()
{
    return { 16, 24, 32, 48, 64 };
}
