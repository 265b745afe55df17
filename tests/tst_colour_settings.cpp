// SPDX-License-Identifier: MIT
#include "balance/regional_format.h"
#include "desktop/twips.h"
#include "test_support.h"
#include "windows/colour_settings.h"
#include "windows/main_window.h"
#include "windows/text_colour.h"
#include "windows/twips_layout.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;

class TestColorSettings : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void window();
    void controls_data();
    void controls();
    void loadShowsStoredColors();
    void opensCentredWithFocusOnOk();
    void enterClosesRightAfterOpeningEscDoesNot();
    void confirmedChoiceIsStoredAtOnce_data();
    void confirmedChoiceIsStoredAtOnce();
    void cancelledChoiceChangesNothing();
    void modalForTheWholeProgram();

private:
    // Opens the window from the main window's menu, runs the check while it is up, closes it.
    void withColorSettings(const std::function<void(Form3 *)> &check);
    // Clicks a choose button and answers the colour chooser: accept with a colour, or cancel.
    void choose(Form3 *window, const char *button, std::optional<QColor> choice,
                QString *title = nullptr, QColor *initial = nullptr,
                QString *spokenTitle = nullptr);

    Form1 *form() const { return &m_main.form(); }
    SettingsStore &store() { return m_main.store(); }

    MainWindowFixture m_main;
};

void TestColorSettings::init()
{
    m_main.open();
}

void TestColorSettings::cleanup()
{
    m_main.close();
}

void TestColorSettings::withColorSettings(const std::function<void(Form3 *)> &check)
{
    withModalDialog([this] { form()->findChild<QAction *>(u"ISettei"_s)->trigger(); },
                    [&](QWidget *dialog) {
                        auto *window = qobject_cast<Form3 *>(dialog);
                        QVERIFY(window);
                        QVERIFY(QTest::qWaitForWindowExposed(window));
                        check(window);
                    });
}

void TestColorSettings::choose(Form3 *window, const char *button, std::optional<QColor> choice,
                               QString *title, QColor *initial, QString *spokenTitle)
{
    withModalDialog([&] { window->findChild<QPushButton *>(QLatin1StringView(button))->click(); },
                    [&](QWidget *dialog) {
                        auto *chooser = qobject_cast<QColorDialog *>(dialog);
                        QVERIFY(chooser);
                        QVERIFY(chooser->testOption(QColorDialog::DontUseNativeDialog));
                        if (title)
                            *title = chooser->windowTitle();
                        if (initial)
                            *initial = chooser->currentColor();
                        if (spokenTitle)
                            *spokenTitle = QAccessible::queryAccessibleInterface(chooser)->text(
                                QAccessible::Name);
                        if (choice) {
                            chooser->setCurrentColor(*choice);
                            chooser->accept();
                        } else {
                            chooser->reject();
                        }
                    });
}

void TestColorSettings::window()
{
    Form3 window(m_main.context(), form());
    QCOMPARE(window.windowTitle(), u"色設定"_s);
    QCOMPARE(window.windowType(), Qt::Tool);
    QVERIFY(
        !(window.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QCOMPARE(Twips::fromPixels(window.width(), &window), 3540);
    QCOMPARE(Twips::fromPixels(window.height(), &window), 2715);
}

void TestColorSettings::controls_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("accessibleName");

    QTest::newRow("Label1") << u"結果の色の設定をします。"_s << QRect(240, 120, 2055, 255)
                            << u"結果の色の設定をします。"_s;
    QTest::newRow("Label5") << u"（それぞれの文字の色は、現在の色）"_s << QRect(120, 480, 2895, 255)
                            << u"（それぞれの文字の色は、現在の色）"_s;
    QTest::newRow("Label2") << u"結果が黒字のとき"_s << QRect(240, 840, 1455, 255)
                            << u"結果が黒字のとき"_s;
    QTest::newRow("Command1") << u"設定"_s << QRect(2400, 840, 735, 375) << u"黒字の色の設定"_s;
    QTest::newRow("Label3") << u"結果が赤字のとき"_s << QRect(240, 1320, 1455, 255)
                            << u"結果が赤字のとき"_s;
    QTest::newRow("Command2") << u"設定"_s << QRect(2400, 1320, 735, 375) << u"赤字の色の設定"_s;
    // The screen draws the backslash as a yen sign: screen readers say a yen sign.
    QTest::newRow("Label4") << u"結果が差し引き\\0のとき"_s << QRect(240, 1800, 1935, 255)
                            << u"結果が差し引き¥0のとき"_s;
    QTest::newRow("Command3") << u"設定"_s << QRect(2400, 1800, 735, 375)
                              << u"差し引き¥0の色の設定"_s;
    QTest::newRow("Command4") << u"OK(&O)"_s << QRect(1200, 2280, 1215, 375) << u"OK"_s;
}

void TestColorSettings::controls()
{
    QFETCH(QString, caption);
    QFETCH(QRect, twips);
    Form3 window(m_main.context(), form());
    QWidget *control = window.findChild<QWidget *>(QLatin1StringView(QTest::currentDataTag()));
    QVERIFY(control);
    QCOMPARE(TwipsLayout::geometry(control), twips);
    QTEST(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name),
          "accessibleName");
    const auto *label = qobject_cast<QLabel *>(control);
    QCOMPARE(label ? label->text() : qobject_cast<QPushButton *>(control)->text(), caption);
    // Every caption fits; the longest label only in the proportional IPA P Gothic.
    const QString shown = QString(caption).remove(u'&');
    QVERIFY2(control->fontMetrics().horizontalAdvance(shown) <= control->width(),
             qPrintable(QFontInfo(control->font()).family()));
}

void TestColorSettings::loadShowsStoredColors()
{
    {
        Form3 firstRun(m_main.context(), form());
        QCOMPARE(TextColour::of(firstRun.findChild<QLabel *>(u"Label2"_s)), 0);
        QCOMPARE(TextColour::of(firstRun.findChild<QLabel *>(u"Label3"_s)), 16576);
        QCOMPARE(TextColour::of(firstRun.findChild<QLabel *>(u"Label4"_s)), 16711680);
    }
    store().setColor(Setting::surplusColor, 0x00AA00);
    store().setColor(Setting::zeroColor, 0x123456);
    Form3 later(m_main.context(), form());
    QCOMPARE(TextColour::of(later.findChild<QLabel *>(u"Label2"_s)), 0x00AA00);
    QCOMPARE(TextColour::of(later.findChild<QLabel *>(u"Label3"_s)), 16576);
    QCOMPARE(TextColour::of(later.findChild<QLabel *>(u"Label4"_s)), 0x123456);
}

void TestColorSettings::opensCentredWithFocusOnOk()
{
    form()->move(0, 0);
    withColorSettings([](Form3 *window) {
        QCOMPARE(QApplication::focusWidget(), window->findChild<QPushButton *>(u"Command4"_s));
        // 236 × 181 px in the offscreen platform's 2 px frames, on its 800 × 800 screen.
        QCOMPARE(window->frameGeometry().size(), QSize(240, 185));
        QTRY_COMPARE(window->frameGeometry().topLeft(), QPoint(280, 308));
        const char *order[] = { "Command1", "Command2", "Command3", "Command4" };
        for (const char *next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QLatin1StringView(next));
        }
    });
}

void TestColorSettings::enterClosesRightAfterOpeningEscDoesNot()
{
    withColorSettings([](Form3 *window) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(window->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!window->isVisible());
    });
}

void TestColorSettings::confirmedChoiceIsStoredAtOnce_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QColor>("initial");
    QTest::addColumn<QString>("spokenTitle");
    QTest::newRow("surplus") << u"Command1"_s << u"Label2"_s << u"KColor"_s << u"黒字の色の設定"_s
                             << QColor(0, 0, 0) << u"黒字の色の設定"_s;
    QTest::newRow("deficit") << u"Command2"_s << u"Label3"_s << u"AColor"_s << u"赤字の色の設定"_s
                             << QColor(192, 64, 0) << u"赤字の色の設定"_s;
    QTest::newRow("zero") << u"Command3"_s << u"Label4"_s << u"SColor"_s
                          << u"差し引き\\0の色の設定"_s << QColor(0, 0, 255)
                          << u"差し引き¥0の色の設定"_s;
}

void TestColorSettings::confirmedChoiceIsStoredAtOnce()
{
    QFETCH(QString, button);
    QFETCH(QString, label);
    QFETCH(QString, key);
    const QColor chosen(10, 20, 30); // stored as 00BBGGRR: 0x1E140A
    withColorSettings([&](Form3 *window) {
        QString title;
        QColor initial;
        QString spokenTitle;
        choose(window, qPrintable(button), chosen, &title, &initial, &spokenTitle);
        QTEST(title, "title");
        QTEST(spokenTitle, "spokenTitle");
        QTEST(initial, "initial");
        QCOMPARE(TextColour::of(window->findChild<QLabel *>(label)), 0x1E140A);
        QCOMPARE(store().read(key, {}), u"1971210"_s);
    });
}

void TestColorSettings::cancelledChoiceChangesNothing()
{
    withColorSettings([&](Form3 *window) {
        choose(window, "Command2", std::nullopt);
        QCOMPARE(TextColour::of(window->findChild<QLabel *>(u"Label3"_s)), 16576);
        QCOMPARE(store().read(u"AColor", u"absent"_s), u"absent"_s);
    });
}

// While the window is open neither the main window nor the pad takes input; a new deficit
// colour shows at the next calculation, not on the result already shown.
void TestColorSettings::modalForTheWholeProgram()
{
    auto *text1 = form()->findChild<QLineEdit *>(u"Text1"_s);
    auto *text2 = form()->findChild<QLineEdit *>(u"Text2"_s);
    auto *text3 = form()->findChild<QLineEdit *>(u"Text3"_s);
    text1->setText(u"100"_s);
    text2->setText(u"250"_s);
    form()->Command1_Click();
    QCOMPARE(TextColour::of(text3), 16576);
    form()->findChild<QAction *>(u"sujinyu"_s)->trigger();
    QWidget *pad = form()->findChild<QWidget *>(u"Form4"_s);
    QVERIFY(QTest::qWaitForWindowExposed(pad));

    withColorSettings([&](Form3 *window) {
        QCOMPARE(QApplication::activeModalWidget(), window);
        choose(window, "Command2", QColor(0, 128, 0));
        QCOMPARE(TextColour::of(text3), 16576);
        text3->setText(u""_s);
        // Through the window system, as a user's input comes, so that modality applies.
        const auto clickThroughWindow = [](QWidget *button) {
            QWidget *top = button->window();
            QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {},
                              button->mapTo(top, button->rect().center()));
        };
        clickThroughWindow(form()->findChild<QPushButton *>(u"Command1"_s));
        QCOMPARE(text3->text(), u""_s);
        clickThroughWindow(pad->findChild<QPushButton *>(u"Command7"_s));
        QCOMPARE(text3->text(), u""_s);
        QTest::keyClick(form()->windowHandle(), Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(text3->text(), u""_s);
    });
    form()->Command1_Click();
    QCOMPARE(text3->text(), u"￥150の赤字です。"_s);
    QCOMPARE(TextColour::of(text3), 0x008000);
}

QTEST_MAIN(TestColorSettings)
#include "tst_colour_settings.moc"
