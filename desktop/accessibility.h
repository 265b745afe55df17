// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QComboBox;
class QWidget;

// What screen readers get from the windows, where Qt's defaults say something else than the
// screen shows or nothing at all.
namespace Accessibility {

// The text as read aloud: the UI font draws U+005C as a yen sign, so a screen reader is given
// U+00A5 where the screen shows one. Only what is spoken changes; texts themselves keep U+005C.
QString spoken(QString text);

// A read-only text field whose accessible text is spoken(text()). It and keepName put the
// program's own accessible interfaces in place the first time either is called.
void speakAsShown(QWidget *readOnlyField);

// A drop-down list that keeps its accessible name whatever is chosen (Qt names it by the choice).
void keepName(QComboBox *list);

// Says the text to a screen reader politely, without moving the focus.
void announce(QWidget *source, const QString &text);

} // namespace Accessibility
