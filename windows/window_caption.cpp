// SPDX-License-Identifier: MIT
#include "windows/window_caption.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

bool &wantedFlag()
{
    static bool wanted = false;
    return wanted;
}

QToolButton *captionButton(QWidget *caption, QStyle::StandardPixmap icon, const QString &name)
{
    auto *button = new QToolButton(caption);
    button->setIcon(caption->style()->standardIcon(icon, nullptr, caption));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus); // the windows' Tab order stays as it is
    button->setAccessibleName(name);
    button->setToolTip(name);
    return button;
}

} // namespace

void WindowCaption::setWanted(bool wanted)
{
    wantedFlag() = wanted;
}

bool WindowCaption::wanted()
{
    return wantedFlag();
}

WindowCaption::WindowCaption(QWidget *window)
    : QWidget(window)
{
    setObjectName(u"caption"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 1, 2, 1);
    layout->setSpacing(2);
    auto *icon = new QLabel(this);
    icon->setPixmap(window->windowIcon().pixmap(16, 16));
    layout->addWidget(icon);
    auto *title = new QLabel(window->windowTitle(), this);
    title->setObjectName(u"title"_s);
    layout->addWidget(title, 1);
    if (window->windowFlags() & Qt::WindowMinimizeButtonHint) {
        QToolButton *minimise = captionButton(this, QStyle::SP_TitleBarMinButton, u"最小化"_s);
        connect(minimise, &QToolButton::clicked, window, &QWidget::showMinimized);
        layout->addWidget(minimise);
    }
    QToolButton *close = captionButton(this, QStyle::SP_TitleBarCloseButton, u"閉じる"_s);
    connect(close, &QToolButton::clicked, window, &QWidget::close);
    layout->addWidget(close);
}

void WindowCaption::decorate(QWidget *window)
{
    if (!wanted())
        return;
    auto *caption = new WindowCaption(window); // reads the window's buttons from its flags
    // No title bar of Qt's own. Qt drops the frameless hint while button hints are set.
    window->setWindowFlags(window->windowType() | Qt::FramelessWindowHint);
    const int height = caption->sizeHint().height();
    if (auto *mainWindow = qobject_cast<QMainWindow *>(window)) {
        mainWindow->setContentsMargins(0, height, 0, 0); // the menu bar and the client area
    } else {
        for (QWidget *child : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child != caption && !child->isWindow())
                child->move(child->x(), child->y() + height);
        }
    }
    window->setFixedSize(window->width(), window->height() + height);
    caption->setGeometry(0, 0, window->width(), height);
}

// The compositor moves the window; a client cannot place itself on Wayland.
void WindowCaption::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && window()->windowHandle())
        window()->windowHandle()->startSystemMove();
    event->accept();
}

void WindowCaption::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window).darker(112));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, height() - 1, width(), height() - 1);
}
