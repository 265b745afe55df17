// SPDX-License-Identifier: MIT
#pragma once

#include "balance/color_value.h"

#include <QPointer>
#include <QString>

class HelpViewer;
class QWidget;
struct Desktop;

// Our stand-in for the common dialog control: the colour chooser, which reports a cancellation
// the way the control did, as error 32755, and the help viewer. The chooser is Qt's own, not
// the desktop's: native choosers on some desktops lose modality.
class CommonDialog {
public:
    explicit CommonDialog(const Desktop &desktop)
        : m_desktop(desktop)
    {
    }

    static constexpr int kCancelError = 32755;
    static constexpr int kHelpFinder = 11; // help command: open at the topic finder

    QString DialogTitle;
    ColorValue Color = 0;
    QString HelpFile; // a bare name; where its document lives is the viewer's rule
    int HelpCommand = 0;

    // Shows the chooser at Color, modally, and waits. Returns 0 with Color set to the choice,
    // or kCancelError with Color unchanged.
    int ShowColor(QWidget *parent);

    // Opens HelpFile in the help viewer, or brings the open viewer forward.
    void ShowHelp(QWidget *parent);

private:
    const Desktop &m_desktop; // where the help viewer stands
    QPointer<HelpViewer> m_helpViewer;
};
