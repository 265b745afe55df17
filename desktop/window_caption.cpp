// SPDX-License-Identifier: MIT
#include "desktop/window_caption.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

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

bool hasCaption(const QWidget *window)
{
    return window->findChild<QWidget *>(u"caption"_s, Qt::FindDirectChildrenOnly);
}

// Qt's own dialogs (message boxes, the colour chooser) get the caption as they are first
// polished: they are fixed-size windows too.
class DialogDecorator : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Polish && qobject_cast<QDialog *>(object)
            && static_cast<QWidget *>(object)->isWindow()
            && !hasCaption(static_cast<QWidget *>(object)))
            WindowCaption::decorate(static_cast<QWidget *>(object));
        return false;
    }
};

} // namespace

void WindowCaption::decorateDialogs(QApplication *application)
{
    application->installEventFilter(new DialogDecorator(application));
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
    m_title = new QLabel(window->windowTitle(), this);
    m_title->setObjectName(u"title"_s);
    layout->addWidget(m_title, 1);
    if (window->windowFlags() & Qt::WindowMinimizeButtonHint) {
        QToolButton *minimise = captionButton(this, QStyle::SP_TitleBarMinButton, u"最小化"_s);
        connect(minimise, &QToolButton::clicked, window, &QWidget::showMinimized);
        layout->addWidget(minimise);
    }
    QToolButton *close = captionButton(this, QStyle::SP_TitleBarCloseButton, u"閉じる"_s);
    connect(close, &QToolButton::clicked, window, &QWidget::close);
    layout->addWidget(close);
    window->installEventFilter(this);
}

void WindowCaption::decorate(QWidget *window)
{
    auto *caption = new WindowCaption(window); // reads the window's buttons from its flags
    // No title bar of Qt's own. Qt drops the frameless hint while button hints are set.
    window->setWindowFlags(window->windowType() | Qt::FramelessWindowHint);
    const int height = caption->sizeHint().height();
    if (window->layout() || qobject_cast<QMainWindow *>(window)) {
        // A laid-out window (the main window, Qt's dialogs) lays out below the caption.
        QMargins margins = window->contentsMargins();
        margins.setTop(margins.top() + height);
        window->setContentsMargins(margins);
    } else {
        for (QWidget *child : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child != caption && !child->isWindow())
                child->move(child->x(), child->y() + height);
        }
    }
    if (window->minimumSize() == window->maximumSize() && window->minimumWidth() > 0)
        window->setFixedSize(window->width(), window->height() + height);
    caption->setGeometry(0, 0, window->width(), height);
}

// Follows the window's width and title.
bool WindowCaption::eventFilter(QObject *object, QEvent *event)
{
    auto *window = static_cast<QWidget *>(object);
    if (event->type() == QEvent::Resize)
        setGeometry(0, 0, window->width(), height());
    else if (event->type() == QEvent::WindowTitleChange)
        m_title->setText(window->windowTitle());
    return false;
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
