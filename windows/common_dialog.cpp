// SPDX-License-Identifier: MIT
#include "windows/common_dialog.h"

#include "desktop/accessibility.h"
#include "windows/help_viewer.h"
#include "windows/text_colour.h"

#include <QColorDialog>

int CommonDialog::ShowColor(QWidget *parent)
{
    QColorDialog chooser(parent);
    chooser.setOptions(QColorDialog::DontUseNativeDialog); // before the colour, or Qt drops it
    chooser.setCurrentColor(TextColour::toQColor(Color));
    chooser.setWindowTitle(DialogTitle);
    chooser.setAccessibleName(
        Accessibility::spoken(DialogTitle)); // the title as the screen shows it
    if (chooser.exec() != QDialog::Accepted || !chooser.selectedColor().isValid())
        return kCancelError;
    Color = TextColour::toColorValue(chooser.selectedColor());
    return 0;
}

void CommonDialog::ShowHelp(QWidget *parent)
{
    if (!m_helpViewer)
        m_helpViewer = HelpViewer::open(HelpFile, m_desktop, parent);
    if (!m_helpViewer)
        return;
    m_helpViewer->show();
    if (HelpCommand == kHelpFinder)
        m_helpViewer->showTopicFinder();
}
