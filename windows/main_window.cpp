// SPDX-License-Identifier: MIT
#include "windows/main_window.h"

#include "balance/balance_calculation.h"
#include "desktop/accessibility.h"
#include "desktop/desktop.h"
#include "desktop/twips.h"
#include "settings/settings_store.h"
#include "windows/colour_settings.h"
#include "windows/keyboard_rules.h"
#include "windows/message_box.h"
#include "windows/number_pad.h"
#include "windows/text_colour.h"
#include "windows/text_field.h"
#include "windows/twips_layout.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kClientWidth = 3480; // twips
constexpr int kClientHeight = 1800;

} // namespace

Form1::Form1(const WindowContext &context, QWidget *parent)
    : QMainWindow(
        parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint) // a border that does not resize, on Windows
    , m_context(context)
    , CommonDialog1(context.desktop)
{
    setObjectName(u"Form1"_s);
    setWindowTitle(u"ケストラム"_s);
    buildControls();
    buildMenus();
    CommonDialog1.HelpFile = u"kestrum.hlp"_s;
    CommonDialog1.HelpCommand = CommonDialog::kHelpFinder;
    // A fixed single border: the client area below the menu bar is exactly the laid-out size.
    setFixedSize(Twips::toPixels(kClientWidth, this),
                 menuBar()->sizeHint().height() + Twips::toPixels(kClientHeight, this));
    context.desktop.decorate(this);
    new KeyboardRules(this, Command1);
    Text1->setFocus();
    context.desktop.frames.place(this, [this] { Form_Load(); });
}

void Form1::buildControls()
{
    auto *client = new QWidget(this);
    client->setObjectName(u"client"_s);
    setCentralWidget(client);

    using TwipsLayout::placeControl;
    Label1 = placeControl(new QLabel(u"収入"_s, client), "Label1", u"収入"_s, { 0, 120, 375, 255 });
    Text1 = placeControl(new TextField(TextField::Kind::Amount, client), "Text1", u"収入"_s,
                         { 480, 120, 2415, 270 });
    Label2 = placeControl(new QLabel(u"支出"_s, client), "Label2", u"支出"_s, { 0, 480, 375, 255 });
    Text2 = placeControl(new TextField(TextField::Kind::Amount, client), "Text2", u"支出"_s,
                         { 480, 480, 2415, 270 });
    Command1 = placeControl(new QPushButton(u"計算(&K)"_s, client), "Command1", u"計算"_s,
                            { 960, 840, 1455, 495 });
    Text3 = placeControl(new TextField(TextField::Kind::Result, client), "Text3", u"結果"_s,
                         { 0, 1440, 3495, 270 });
    Label1->setBuddy(Text1);
    Label2->setBuddy(Text2);
    TextColour::set(Text3, 0);

    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Command1);
    setTabOrder(Command1, Text3);
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
}

QAction *Form1::addItem(QMenu *menu, const char *name, const QString &caption,
                        QKeySequence shortcut, void (Form1::*handler)())
{
    QAction *item = menu->addAction(caption);
    item->setObjectName(QLatin1StringView(name));
    item->setShortcut(shortcut);
    connect(item, &QAction::triggered, this, handler);
    return item;
}

void Form1::buildMenus()
{
    const auto addMenu = [this](const char *name, const QString &caption) {
        QMenu *menu = menuBar()->addMenu(caption);
        menu->setObjectName(QLatin1StringView(name));
        menu->menuAction()->setObjectName(QLatin1StringView(name));
        return menu;
    };
    const auto addSeparator = [](QMenu *menu, const char *name) {
        menu->addSeparator()->setObjectName(QLatin1StringView(name));
    };

    QMenu *sosa = addMenu("sosa", u"操作(&S)"_s);
    addItem(sosa, "keisan", u"計算(&K)"_s, Qt::CTRL | Qt::Key_K, &Form1::Command1_Click);
    addItem(sosa, "sujinyu", u"数字入力盤(&S)"_s, Qt::CTRL | Qt::Key_S, &Form1::sujinyu_Click);
    addSeparator(sosa, "haihun");
    addItem(sosa, "end", u"終了(&E)"_s, Qt::CTRL | Qt::Key_E, &Form1::end_Click);

    QMenu *settei = addMenu("settei", u"設定(&T)"_s);
    addItem(settei, "ISettei", u"色設定(&I)"_s, Qt::CTRL | Qt::Key_I, &Form1::ISettei_Click);

    QMenu *helps = addMenu("helps", u"ヘルプ(&H)"_s);
    addItem(helps, "help", u"トピックの検索(&H)"_s, Qt::Key_F1, &Form1::help_Click);
    addSeparator(helps, "haihun2");
    addItem(helps, "version", u"バージョン情報(&A)"_s, {}, &Form1::version_Click);
}

// Opens where the window was last closed, centred on the primary screen the first time.
void Form1::Form_Load()
{
    const FrameGeometry &frames = m_context.desktop.frames;
    const QSize screen = Twips::screenSize();
    const QRect outer = frames.outerGeometryTwips(this);
    const float centredTop = screen.height() / 2.0f - outer.height() / 2.0f;
    const float centredLeft = screen.width() / 2.0f - outer.width() / 2.0f;
    int top = m_context.settings.position(Setting::top, centredTop);
    int left = m_context.settings.position(Setting::left, centredLeft);
    // A position from a screen that is gone would open the window where nobody can see it.
    if (!FrameGeometry::isOnAnyScreen({ left, top, outer.width(), outer.height() })) {
        top = int(std::lrint(centredTop));
        left = int(std::lrint(centredLeft));
    }
    frames.setOuterTop(this, top);
    frames.setOuterLeft(this, left);
}

void Form1::Command1_Click()
{
    // Text an input method is still composing counts as typed, in the field it is typed in.
    m_context.desktop.commitComposition();
    const BalanceOutcome outcome = calculateBalance(
        Text1->text(), Text2->text(), m_context.settings.outcomeColors(), m_context.format);
    if (!outcome.proceeds)
        return;
    const QString warning = BalanceText::precisionWarning.toString();
    const QString title = BalanceText::precisionWarningTitle.toString();
    if (outcome.incomeWarning)
        messageBox(this, warning, title, MessageStyle::Exclamation);
    if (outcome.expenseWarning)
        messageBox(this, warning, title, MessageStyle::Exclamation);
    Text3->setText(outcome.resultText);
    Text3->setCursorPosition(0); // show the start of a sentence longer than the field
    TextColour::set(Text3, outcome.resultColor);
    Text1->setText(outcome.incomeText);
    Text2->setText(outcome.expenseText);
    // Heard wherever the focus is, as it is seen.
    Accessibility::announce(Text3, outcome.resultText);
}

// Modeless; showing it while it is open only brings it forward.
void Form1::sujinyu_Click()
{
    if (!m_numberPad) {
        m_numberPad = new Form4(
            { Text1, Text2, [this] { return m_context.desktop.frames.outerGeometryTwips(this); } },
            m_context.desktop, m_context.beep, this);
        connect(m_numberPad, &Form4::calculateRequested, this, &Form1::Command1_Click);
    }
    m_numberPad->show();
    m_numberPad->raise();
    m_numberPad->activateWindow();
}

void Form1::end_Click()
{
    close();
}

// Modal for the whole program; loaded afresh each time.
void Form1::ISettei_Click()
{
    Form3 colorSettings(m_context, this);
    colorSettings.exec();
}

void Form1::help_Click()
{
    CommonDialog1.ShowHelp(this);
}

void Form1::version_Click()
{
    messageBox(this, u"ケストラム バージョン " KESTRUM_DISPLAY_VERSION ""_s, u"バージョン情報"_s,
               MessageStyle::Ok);
}

// Saves the position (Tp and Lf in one write) and ends the program; the close is never
// cancelled. A save that cannot have the settings lock within a second is skipped.
void Form1::closeEvent(QCloseEvent *event)
{
    const QRect outer = m_context.desktop.frames.outerGeometryTwips(this);
    m_context.settings.setPosition(float(outer.top()), float(outer.left()));
    event->accept();
    if (m_numberPad)
        m_numberPad->close();
    QCoreApplication::quit();
}
