// SPDX-License-Identifier: MIT
#include "resources/program_icon.h"

#include <QIcon>

QIcon programIcon()
{
    return QIcon(QStringLiteral(":/kestrum.xpm"));
}
