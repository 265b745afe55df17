// SPDX-License-Identifier: MIT
#pragma once

class QString;
class QWidget;

enum class MessageStyle { Ok = 0, Exclamation = 48 };

// A modal message box; returns once the user has dismissed it.
void messageBox(QWidget *parent, const QString &text, const QString &title, MessageStyle style);
