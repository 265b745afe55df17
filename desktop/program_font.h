// SPDX-License-Identifier: MIT
#pragma once

class QApplication;
class QFont;

// The program's one UI font: a Japanese font whose backslash is a yen sign, at the size the
// controls were laid out for, whatever a platform theme would set.
namespace ProgramFont {

QFont font();

// Makes it the font of the application and of every window the application shows.
void keep(QApplication *application);

} // namespace ProgramFont
