#pragma once

#include "balance/color_value.h"

#include <QString>

class QWidget;

// Our stand-in for the common dialog control: a title, a colour and the colour chooser, which
// reports a cancellation the way the control did, as error 32755. The chooser is Qt's own,
// not the desktop's: native choosers on some desktops lose modality.
class CommonDialog {
public:
    static constexpr int kCancelError = 32755;

    QString DialogTitle;
    ColorValue Color = 0;

    // Shows the chooser at Color, modally, and waits. Returns 0 with Color set to the choice,
    // or kCancelError with Color unchanged.
    int ShowColor(QWidget *parent);
};
