// SPDX-License-Identifier: MIT
#include "windows/message_box.h"

#include <QMessageBox>

void messageBox(QWidget *parent, const QString &text, const QString &title, MessageStyle style)
{
    QMessageBox box(style == MessageStyle::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                    title, text, QMessageBox::Ok, parent);
    box.exec();
}
