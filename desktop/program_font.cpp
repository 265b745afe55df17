// SPDX-License-Identifier: MIT
#include "desktop/program_font.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QWidget>

namespace ProgramFont {

namespace {

// Gives every window the UI font as its own font before it is first shown. A platform theme
// (qt6ct, KDE's) replaces the application's font after start-up and gives menus and message
// boxes class fonts of their own; a font a window holds itself stays, and its controls inherit it.
class Keeper : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Polish && object->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(object);
            if (widget->isWindow() && !widget->testAttribute(Qt::WA_SetFont))
                widget->setFont(font());
        }
        return false;
    }
};

} // namespace

QFont font()
{
    // The zero result relies on a font that draws U+005C as a yen sign; where none of them is
    // installed, the system falls back to its own Japanese font. The names are not checked with
    // QFontDatabase::hasFamily: under a Japanese locale it knows only the localised ones ("IPA P
    // ゴシック"), while matching accepts both.
    QFont font;
    font.setFamilies(families());
    font.setPointSize(9); // 12 px at 96 DPI: "収入" just fits its 25 px label
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    font.setStretch(QFont::Unstretched);
    // Every property counts as set, so a theme's font (bold, say) cannot show through.
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}

void keep(QApplication *application)
{
    QApplication::setFont(font());
    application->installEventFilter(new Keeper(application));
}

} // namespace ProgramFont
