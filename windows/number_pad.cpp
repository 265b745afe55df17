// SPDX-License-Identifier: MIT
#include "windows/number_pad.h"

#include "balance/amount_field.h"
#include "desktop/accessibility.h"
#include "desktop/desktop.h"
#include "desktop/twips.h"
#include "windows/keyboard_rules.h"
#include "windows/text_field.h"
#include "windows/twips_layout.h"

#include <QComboBox>
#include <QPushButton>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int kClientWidth = 2445; // twips
constexpr int kClientHeight = 2205;
constexpr int kGapToMainWindow = 1040;
constexpr int kKeySize = 375;

const QString kIncomeEntry = u"収入の入力"_s;
const QString kExpenseEntry = u"支出の入力"_s;

// The digit buttons by index, which does not follow the digits.
struct Key {
    char16_t digit;
    int left;
    int top;
};
constexpr Key kKeys[10] = {
    { u'7', 600, 360 },  { u'8', 960, 360 },  { u'0', 960, 1440 }, { u'3', 1320, 1080 },
    { u'2', 960, 1080 }, { u'1', 600, 1080 }, { u'6', 1320, 720 }, { u'5', 960, 720 },
    { u'4', 600, 720 },  { u'9', 1320, 360 },
};

} // namespace

Form4::Form4(NumberPadHost host, const Desktop &desktop, std::function<void()> beep,
             QWidget *parent)
    : QWidget(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::MSWindowsFixedSizeDialogHint) // a border that does not resize, on Windows
    , m_host(std::move(host))
    , m_desktop(desktop)
    , m_beep(std::move(beep))
{
    setAttribute(Qt::WA_DeleteOnClose); // created when shown, destroyed when closed
    setObjectName(u"Form4"_s);
    setWindowTitle(u"数字入力盤"_s);

    using TwipsLayout::placeControl;
    Combo1 = placeControl(new QComboBox(this), "Combo1", u"入力先"_s, { 480, 0, 1335, 300 });
    Accessibility::keepName(Combo1);
    Combo1->addItems({ kIncomeEntry, kExpenseEntry });
    Combo1->setCurrentIndex(-1); // nothing chosen

    for (int index = 0; index < int(std::size(kKeys)); ++index) {
        const QString caption(QChar(kKeys[index].digit));
        QPushButton *key
            = placeControl(new QPushButton(caption, this), "Command1", caption,
                           { kKeys[index].left, kKeys[index].top, kKeySize, kKeySize });
        key->setProperty("index", index);
        connect(key, &QPushButton::clicked, this, [this, index] { Command1_Click(index); });
        Command1[index] = key;
    }
    // Named by what they do: their glyphs say little when read aloud.
    Command5 = placeControl(new QPushButton(u"AC"_s, this), "Command5", u"入力欄を消去"_s,
                            { 1800, 480, kKeySize, kKeySize });
    Command3 = placeControl(new QPushButton(u"←"_s, this), "Command3", u"1文字削除"_s,
                            { 1800, 840, kKeySize, kKeySize });
    Command7 = placeControl(new QPushButton(u"計算(&K)"_s, this), "Command7", u"計算"_s,
                            { 600, 1800, 1335, kKeySize });
    connect(Command5, &QPushButton::clicked, this, &Form4::Command5_Click);
    connect(Command3, &QPushButton::clicked, this, &Form4::Command3_Click);
    connect(Command7, &QPushButton::clicked, this, &Form4::Command7_Click);

    QWidget *previous = Command1[0];
    for (QWidget *next : { Command1[1], Command1[2], Command1[3], Command1[4], Command1[5],
                           Command1[6], Command1[7], Command1[8], Command1[9],
                           static_cast<QPushButton *>(Command3), Command5, Command7 }) {
        setTabOrder(previous, next);
        previous = next;
    }
    setTabOrder(Command7, Combo1);
    Command1[0]->setFocus();
    new KeyboardRules(this, Command7);

    setFixedSize(Twips::toPixels(kClientWidth, this), Twips::toPixels(kClientHeight, this));
    desktop.decorate(this);
    desktop.prepareModelessWindow(this);
    desktop.frames.place(this, [this] { Form_Load(); });
}

// Against the main window's right side, tops aligned: the pad's own outer width plus the gap
// is the main window's outer width at these sizes.
void Form4::Form_Load()
{
    const QRect main = m_host.outerGeometryTwips();
    const FrameGeometry &frames = m_desktop.frames;
    const QRect own = frames.outerGeometryTwips(this);
    frames.setOuterLeft(this, main.left() + own.width() + kGapToMainWindow);
    frames.setOuterTop(this, main.top());
}

TextField *Form4::entryTarget() const
{
    const QString entry = Combo1->currentText();
    if (entry == kIncomeEntry)
        return m_host.income;
    if (entry == kExpenseEntry)
        return m_host.expense;
    return nullptr;
}

void Form4::Command1_Click(int index)
{
    if (TextField *target = entryTarget())
        target->setText(AmountField::appendDigit(target->text(), Command1[index]->text().front()));
}

void Form4::Command5_Click()
{
    if (TextField *target = entryTarget())
        target->clear();
}

void Form4::Command3_Click()
{
    TextField *target = entryTarget();
    if (!target)
        return;
    if (const std::optional<QString> shortened = AmountField::deleteLast(target->text()))
        target->setText(*shortened);
    else
        m_beep();
}

void Form4::Command7_Click()
{
    emit calculateRequested();
}
