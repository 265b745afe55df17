// SPDX-License-Identifier: MIT
#include "desktop/desktop.h"

#include "desktop/input_method_guard.h"
#include "desktop/window_caption.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

void Desktop::decorate(QWidget *window) const
{
    if (drawsOwnCaptions)
        WindowCaption::decorate(window);
}

void Desktop::prepareModelessWindow(QWidget *window) const
{
    if (prepareModeless)
        prepareModeless(window);
}

namespace {

// Qt gives a window with a parent widget that parent's window as its transient parent when it
// creates it; a shown window tells the compositor its parent as it maps. Between the two comes
// the show event.
class ParentRemover : public QObject {
public:
    explicit ParentRemover(QWidget *window)
        : QObject(window)
    {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (QWindow *handle = static_cast<QWidget *>(object)->windowHandle())
                handle->setTransientParent(nullptr);
        }
        return false;
    }
};

} // namespace

void Desktop::keepApartFromParent(QWidget *window)
{
    new ParentRemover(window);
}

void Desktop::commitComposition() const
{
    if (inputMethods)
        inputMethods->commitComposition();
}
