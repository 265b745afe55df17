// SPDX-License-Identifier: MIT
#include "desktop/desktop.h"

#include "desktop/input_method_guard.h"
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

void Desktop::commitComposition() const
{
    if (inputMethods)
        inputMethods->commitComposition();
}
