// SPDX-License-Identifier: MIT
// The desktop of Windows: Qt's own windows platform, whose frames and positions are the window
// system's word, and the fonts Japanese Windows has.
#include "desktop/desktop.h"

#include "desktop/input_method_guard.h"
#include "desktop/program_font.h"

#include <QApplication>
#include <QStringList>

// Yu Gothic UI from Windows 8.1 on, Meiryo UI and MS UI Gothic before it: each draws U+005C as a
// yen sign on Japanese Windows. IPA P Gothic last, where Wine finds it through fontconfig.
QStringList ProgramFont::families()
{
    return { QStringLiteral("Yu Gothic UI"), QStringLiteral("Meiryo UI"),
             QStringLiteral("MS UI Gothic"), QStringLiteral("IPAPGothic") };
}

// Every Windows session has its desktop.
bool Desktop::hasDisplay()
{
    return true;
}

void Desktop::choosePlatform() { }

Desktop Desktop::adapt(QApplication *application)
{
    ProgramFont::keep(application);
    Desktop desktop;
    desktop.platform = Platform::Windows;
    // A composition still open counts in the calculation, and a click commits it into its own
    // field first, with any input method.
    desktop.inputMethods = new InputMethodGuard(application);
    return desktop;
}
