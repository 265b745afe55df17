// SPDX-License-Identifier: MIT
#include "desktop/desktop.h"

#include "desktop/window_caption.h"

void Desktop::decorate(QWidget *window) const
{
    if (drawsOwnCaptions)
        WindowCaption::decorate(window);
}

void Desktop::prepareToolWindow(QWidget *window) const
{
    if (mapToolWindowWherePlaced)
        mapToolWindowWherePlaced(window);
}
