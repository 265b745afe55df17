// SPDX-License-Identifier: MIT
#include "windows/twips_layout.h"

#include "desktop/twips.h"

#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace TwipsLayout {

void setGeometry(QWidget *control, const QRect &twips)
{
    control->setGeometry(Twips::toPixels(twips.x(), control), Twips::toPixels(twips.y(), control),
                         Twips::toPixels(twips.width(), control),
                         Twips::toPixels(twips.height(), control));
}

QRect geometry(const QWidget *control)
{
    const QRect pixels = control->geometry();
    return { Twips::fromPixels(pixels.x(), control), Twips::fromPixels(pixels.y(), control),
             Twips::fromPixels(pixels.width(), control),
             Twips::fromPixels(pixels.height(), control) };
}

void setUpControl(QWidget *control, const char *name, const QString &accessibleName,
                  const QRect &twips)
{
    control->setObjectName(QLatin1StringView(name));
    control->setAccessibleName(accessibleName);
    setGeometry(control, twips);
}

void widenToCaption(QLabel *label)
{
    const QRect box = label->geometry();
    const int needed = label->sizeHint().width();
    if (needed <= box.width())
        return;
    const QWidget *parent = label->parentWidget();
    int limit = parent->width();
    for (const QWidget *sibling : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const QRect other = sibling->geometry();
        if (sibling != label && other.left() > box.right() && other.top() <= box.bottom()
            && other.bottom() >= box.top())
            limit = std::min(limit, other.left());
    }
    label->resize(std::max(box.width(), std::min(needed, limit - box.left())), box.height());
}

} // namespace TwipsLayout
