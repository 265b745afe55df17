// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

class QApplication;
class QFont;

// The program's one UI font: a Japanese font whose backslash is a yen sign, at the size the
// controls were laid out for, whatever a platform theme would set.
namespace ProgramFont {

QFont font();

// The platform's Japanese fonts that draw U+005C as a yen sign, best first (each platform's
// desktop file names them).
QStringList families();

// Makes it the font of the application and of every window the application shows.
void keep(QApplication *application);

} // namespace ProgramFont
