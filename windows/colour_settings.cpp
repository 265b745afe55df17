// SPDX-License-Identifier: MIT
#include "windows/colour_settings.h"

#include "desktop/accessibility.h"
#include "desktop/desktop.h"
#include "desktop/twips.h"
#include "settings/settings_store.h"
#include "windows/text_colour.h"
#include "windows/twips_layout.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

struct Form3::Choice {
    QString title;
    QLabel *label;
    ColorSetting setting;
};

namespace {

constexpr int kClientWidth = 3540; // twips
constexpr int kClientHeight = 2715;

// The three rows differ only in these values.
struct Row {
    QLabel *Form3::*label;
    const char *labelName;
    QStringView caption;
    int top;
    int labelWidth;
    QPushButton *Form3::*button;
    const char *buttonName;
    QStringView title;
    ColorSetting setting;
};

} // namespace

Form3::Form3(const WindowContext &context, QWidget *parent)
    : QDialog(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::MSWindowsFixedSizeDialogHint) // a border that does not resize, on Windows
    , m_context(context)
    , CommonDialog1(context.desktop)
{
    setObjectName(u"Form3"_s);
    setWindowTitle(u"色設定"_s);
    using TwipsLayout::placeControl;
    const auto label = [this](const char *name, const QString &caption, QRect twips) {
        return placeControl(new QLabel(caption, this), name, Accessibility::spoken(caption), twips);
    };
    const auto button
        = [this](const char *name, const QString &caption, const QString &accessible, QRect twips) {
              return placeControl(new QPushButton(caption, this), name, accessible, twips);
          };

    Label1 = label("Label1", u"結果の色の設定をします。"_s, { 240, 120, 2055, 255 });
    Label5 = label("Label5", u"（それぞれの文字の色は、現在の色）"_s, { 120, 480, 2895, 255 });
    const Row rows[] = {
        { &Form3::Label2, "Label2", u"結果が黒字のとき", 840, 1455, &Form3::Command1, "Command1",
          u"黒字の色の設定", Setting::surplusColor },
        { &Form3::Label3, "Label3", u"結果が赤字のとき", 1320, 1455, &Form3::Command2, "Command2",
          u"赤字の色の設定", Setting::deficitColor },
        { &Form3::Label4, "Label4", u"結果が差し引き\\0のとき", 1800, 1935, &Form3::Command3,
          "Command3", u"差し引き\\0の色の設定", Setting::zeroColor },
    };
    for (const Row &row : rows) {
        QLabel *rowLabel = this->*row.label
            = label(row.labelName, row.caption.toString(), { 240, row.top, row.labelWidth, 255 });
        const QString title = row.title.toString();
        this->*row.button = button(row.buttonName, u"設定"_s, Accessibility::spoken(title),
                                   { 2400, row.top, 735, 375 });
        connect(this->*row.button, &QPushButton::clicked, this,
                [this, choice = Choice { title, rowLabel, row.setting }] { chooseColor(choice); });
    }
    Command4 = button("Command4", u"OK(&O)"_s, u"OK"_s, { 1200, 2280, 1215, 375 });
    connect(Command4, &QPushButton::clicked, this, &QDialog::close);

    // A dialog's buttons take Enter themselves; OK is the default and has the focus.
    Command4->setDefault(true);
    setTabOrder(Command4, Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Command3);
    Command4->setFocus();

    setFixedSize(Twips::toPixels(kClientWidth, this), Twips::toPixels(kClientHeight, this));
    context.desktop.decorate(this);
    Form_Load();
}

// Loaded afresh at every show: centred, and showing the colours stored now.
void Form3::Form_Load()
{
    m_context.desktop.frames.centreOnScreen(this);
    TextColour::set(Label2, m_context.settings.color(Setting::surplusColor));
    TextColour::set(Label3, m_context.settings.color(Setting::deficitColor));
    TextColour::set(Label4, m_context.settings.color(Setting::zeroColor));
}

// The chooser's "flag" member has no counterpart in Qt's chooser, so nothing is stored into it.
void Form3::chooseColor(const Choice &choice)
{
    CommonDialog &chooser = CommonDialog1;
    chooser.DialogTitle = choice.title;
    chooser.Color = TextColour::of(choice.label);
    if (chooser.ShowColor(this) == CommonDialog::kCancelError)
        return; // the label and the stored colour stay as they were
    TextColour::set(choice.label, chooser.Color);
    m_context.settings.setColor(choice.setting, chooser.Color);
}

// A fallback font without the IPA one can be wider than the boxes laid out for it; the window's
// font is known only once it is shown.
void Form3::showEvent(QShowEvent *event)
{
    for (QLabel *label : { Label1, Label5, Label2, Label3, Label4 })
        TwipsLayout::widenToCaption(label);
    // Where the colours stand on panels, the three rows read as one column.
    TextColour::matchPanels({ Label2, Label3, Label4 });
    QDialog::showEvent(event);
}

// No window has a cancel button: Esc presses nothing here either.
void Form3::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
