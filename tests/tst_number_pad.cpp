// SPDX-License-Identifier: MIT
#include "balance/regional_format.h"
#include "desktop/twips.h"
#include "test_support.h"
#include "windows/main_window.h"
#include "windows/number_pad.h"
#include "windows/text_colour.h"
#include "windows/text_field.h"
#include "windows/twips_layout.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Drives the number pad (Form4) with real clicks and key presses and checks what reaches the two
// amount fields. init() puts a pad on a bare host before each test and each data row; tests that
// need the menu then call openFromMainWindow(), which swaps that host for a whole main window.
// m_fields points at whichever window holds the fields, and the lookups start from it, so the same
// helpers serve both setups. cleanup() takes both windows down again.
class TestNumberPad : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // The pad on a bare host of two amount fields.
    void window();
    void controls_data();
    void controls();
    void listStartsWithNothingChosen();
    void tabOrderAndInitialFocus();
    void enterPressesFocusedOrCalculate();
    void editing_data();
    void editing();

    // The pad opened from the main window's menu.
    void calculateIsTheMainWindowsCalculation();
    void standsAgainstTheMainWindow();
    void showingAgainOnlyBringsItForward();
    void reopenedPadIsPlacedAgainWithNothingChosen();
    void closingTheMainWindowClosesThePad();

private:
    // Searched afresh on each call and not cached, so it gives null once a closed pad is destroyed
    // and finds the new one after reopening.
    QWidget *pad() const { return m_fields->findChild<QWidget *>(u"Form4"_s); }
    QPushButton *button(const char *name) const
    {
        return pad()->findChild<QPushButton *>(QLatin1StringView(name));
    }
    QPushButton *digit(QChar caption) const;
    QComboBox *list() const { return pad()->findChild<QComboBox *>(u"Combo1"_s); }
    QLineEdit *field(const char *name) const
    {
        return m_fields->findChild<QLineEdit *>(QLatin1StringView(name));
    }
    void openOnHost();
    void openFromMainWindow();
    void openPad();
    // Digit captions, 'A' for AC, '<' for ←; 'I' and 'E' choose the income or the expense
    // entry in the list between presses.
    void press(const QString &keys);
    // An entry that is not in the list gives index -1 from findText(), which clears the choice
    // instead of failing.
    void choose(const QString &entry) { list()->setCurrentIndex(list()->findText(entry)); }

    Form1 *form() const { return &m_main.form(); }

    // The window holding the two amount fields: the bare host or the main window.
    QWidget *m_fields = nullptr;
    // Owns the two amount fields and the pad, which are its children; resetting it destroys them
    // all.
    std::unique_ptr<QWidget> m_host;
    // Needed on the bare host too: it supplies the desktop and the beep that the pad is built
    // with, and counts the beeps.
    MainWindowFixture m_main;
};

void TestNumberPad::init()
{
    openOnHost();
}

void TestNumberPad::cleanup()
{
    // The pad on the host was built with the desktop and beep from m_main, so it goes before
    // m_main is closed. Both calls run after every test, including those that never opened the
    // main window.
    m_host.reset();
    m_main.close();
    m_fields = nullptr;
}

// The pad on its own: two bare amount fields and a main window that is only a rectangle.
void TestNumberPad::openOnHost()
{
    m_host = std::make_unique<QWidget>();
    auto *income = new TextField(TextField::Kind::Amount, m_host.get());
    // The same object names as in the main window, so field("Text1") and field("Text2") work in
    // either setup.
    income->setObjectName(u"Text1"_s);
    auto *expense = new TextField(TextField::Kind::Amount, m_host.get());
    expense->setObjectName(u"Text2"_s);
    m_fields = m_host.get();
    auto *numberPad = new Form4({ income, expense, [] { return QRect(1500, 1200, 3540, 2730); } },
                                m_main.desktop(), m_main.beep(), m_host.get());
    numberPad->show();
    QVERIFY(QTest::qWaitForWindowExposed(numberPad));
}

// The pad as the program shows it, beside a whole main window; replaces the one on the host.
void TestNumberPad::openFromMainWindow()
{
    // Destroys the pad that init() opened, so only one is left. m_fields dangles from here until
    // it is set to the form below, so no lookup may come between.
    m_host.reset();
    m_main.open();
    m_fields = form();
    openPad();
}

void TestNumberPad::openPad()
{
    form()->findChild<QAction *>(u"sujinyu"_s)->trigger();
    // The pad has to exist as soon as trigger() returns; the next line dereferences it.
    QVERIFY(pad());
    QVERIFY(QTest::qWaitForWindowExposed(pad()));
}

QPushButton *TestNumberPad::digit(QChar caption) const
{
    // All ten digit buttons share one object name, so only the caption tells them apart. A caption
    // that no button has gives null, which press() checks.
    for (QPushButton *key : pad()->findChildren<QPushButton *>(u"Command1"_s)) {
        if (key->text() == caption)
            return key;
    }
    return nullptr;
}

void TestNumberPad::press(const QString &keys)
{
    for (QChar key : keys) {
        if (key == u'I' || key == u'E') {
            choose(key == u'I' ? u"収入の入力"_s : u"支出の入力"_s);
            continue;
        }
        QPushButton *target = key == u'A' ? button("Command5")
            : key == u'<'                 ? button("Command3")
                                          : digit(key);
        // On failure this leaves press() only; the test that called it still goes on to its own
        // comparisons.
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton);
    }
}

void TestNumberPad::window()
{
    QCOMPARE(pad()->windowTitle(), u"数字入力盤"_s);
    QCOMPARE(pad()->windowType(), Qt::Tool);
    const Qt::WindowFlags flags = pad()->windowFlags();
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // Equal minimum and maximum sizes mean that the user cannot resize the pad.
    QCOMPARE(pad()->minimumSize(), pad()->maximumSize());
    QCOMPARE(Twips::fromPixels(pad()->width(), pad()), 2445);
    QCOMPARE(Twips::fromPixels(pad()->height(), pad()), 2205);
}

void TestNumberPad::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index"); // -1: not a digit
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips");

    QTest::addColumn<QString>("accessibleName");

    // The caption is left empty because controls() compares it for buttons only.
    QTest::newRow("Combo1") << u"Combo1"_s << -1 << u""_s << QRect(480, 0, 1335, 300)
                            << u"入力先"_s;
    // The index is neither the digit nor the reading order: index 0 is "7" and index 2 is "0".
    // Columns and rows are 360 apart but buttons are 375 wide and high, so neighbours overlap by
    // 15: "7" ends at 600 + 375 = 975 while "8" starts at 960.
    const struct {
        int index;
        const char16_t *caption;
        int left;
        int top;
    } digits[] = { { 0, u"7", 600, 360 },  { 1, u"8", 960, 360 },  { 9, u"9", 1320, 360 },
                   { 8, u"4", 600, 720 },  { 7, u"5", 960, 720 },  { 6, u"6", 1320, 720 },
                   { 5, u"1", 600, 1080 }, { 4, u"2", 960, 1080 }, { 3, u"3", 1320, 1080 },
                   { 2, u"0", 960, 1440 } };
    for (const auto &key : digits)
        QTest::addRow("Command1(%d)", key.index)
            << u"Command1"_s << key.index << QStringView(key.caption).toString()
            << QRect(key.left, key.top, 375, 375) << QStringView(key.caption).toString();
    // Named by what they do: a screen reader would say the glyphs' names.
    QTest::newRow("Command5") << u"Command5"_s << -1 << u"AC"_s << QRect(1800, 480, 375, 375)
                              << u"入力欄を消去"_s;
    QTest::newRow("Command3") << u"Command3"_s << -1 << u"←"_s << QRect(1800, 840, 375, 375)
                              << u"1文字削除"_s;
    QTest::newRow("Command7") << u"Command7"_s << -1 << u"計算(&K)"_s << QRect(600, 1800, 1335, 375)
                              << u"計算"_s;
}

void TestNumberPad::controls()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);
    QWidget *control = nullptr;
    for (QWidget *candidate : pad()->findChildren<QWidget *>(name)) {
        // A negative index accepts the name alone; the digits also need the index to match, since
        // they share a name.
        if (index < 0 || candidate->property("index").toInt() == index)
            control = candidate;
    }
    QVERIFY(control);
    QCOMPARE(TwipsLayout::geometry(control), twips);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
    QTEST(accessible->text(QAccessible::Name), "accessibleName");
    if (auto *key = qobject_cast<QPushButton *>(control)) {
        QCOMPARE(key->text(), caption);
        // The ampersand only marks the shortcut key and is not drawn, so 計算(&K) is measured as
        // 計算(K).
        const QString shown = QString(caption).remove(u'&');
        QVERIFY(key->fontMetrics().horizontalAdvance(shown) < key->width());
    } else {
        // The list keeps its name whatever is chosen; the choice is its value.
        QCOMPARE(accessible->role(), QAccessible::ComboBox);
        choose(u"支出の入力"_s);
        QTEST(accessible->text(QAccessible::Name), "accessibleName");
        QCOMPARE(accessible->text(QAccessible::Value), u"支出の入力"_s);
    }
}

void TestNumberPad::listStartsWithNothingChosen()
{
    QCOMPARE(list()->count(), 2);
    QCOMPARE(list()->itemText(0), u"収入の入力"_s);
    QCOMPARE(list()->itemText(1), u"支出の入力"_s);
    QVERIFY(!list()->isEditable());
    QCOMPARE(list()->currentText(), u""_s);
    // The widest entry fits the list.
    QVERIFY(list()->fontMetrics().horizontalAdvance(u"収入の入力"_s) < list()->width() - 20);
}

void TestNumberPad::tabOrderAndInitialFocus()
{
    QCOMPARE(pad()->focusWidget(), digit(u'7'));
    // Starts after "7" and ends on it again, so the whole cycle of 14 stops is checked. The digits
    // follow their index, not their place on the pad: index 1 is "8", 2 is "0", 3 is "3", up to 9.
    const QStringList order
        = { u"8"_s, u"0"_s, u"3"_s, u"2"_s,  u"1"_s,        u"6"_s,      u"5"_s,
            u"4"_s, u"9"_s, u"←"_s, u"AC"_s, u"計算(&K)"_s, u"Combo1"_s, u"7"_s };
    QWidget *focused = digit(u'7');
    for (const QString &next : order) {
        focused = focused->nextInFocusChain();
        // The focus chain also holds widgets that Tab does not stop at, such as the window itself;
        // they are skipped.
        while (!(focused->focusPolicy() & Qt::TabFocus))
            focused = focused->nextInFocusChain();
        auto *key = qobject_cast<QPushButton *>(focused);
        QCOMPARE(key ? key->text() : focused->objectName(), next);
    }
}

void TestNumberPad::enterPressesFocusedOrCalculate()
{
    QSignalSpy calculations(qobject_cast<Form4 *>(pad()), &Form4::calculateRequested);
    choose(u"収入の入力"_s);
    // A widget gets the keyboard focus only while its window is active, so setFocus() must wait
    // for this.
    pad()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(pad()));
    digit(u'7')->setFocus();
    QTest::keyClick(digit(u'7'), Qt::Key_Return);
    QCOMPARE(field("Text1")->text(), u"7"_s); // the focused button took Enter
    QCOMPARE(calculations.count(), 0);

    // The list does not use Enter for itself, so the key goes on to the calculate button: one
    // signal, and the field keeps its 7.
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Return);
    QCOMPARE(calculations.count(), 1);
    QCOMPARE(field("Text1")->text(), u"7"_s);
    QTest::keyClick(list(), Qt::Key_Escape); // presses nothing
    // A plain dialog would close on Escape; the pad has to stay open.
    QVERIFY(pad()->isVisible());
    QCOMPARE(calculations.count(), 1);
}

void TestNumberPad::editing_data()
{
    QTest::addColumn<QString>("income"); // the fields before the presses
    QTest::addColumn<QString>("expense");
    QTest::addColumn<QString>("target"); // the entry chosen in the list; empty: none
    QTest::addColumn<QString>("presses");
    QTest::addColumn<QString>("incomeAfter");
    QTest::addColumn<QString>("expenseAfter");
    QTest::addColumn<int>("beeps");

    const QString income = u"収入の入力"_s;
    const QString expense = u"支出の入力"_s;
    // Both strings are empty; the two names only show whether a column means no choice or a blank
    // field.
    const QString none;
    const QString empty;
    // clang-format off
    QTest::newRow("no target: no button changes anything, none beeps")
        << u"12"_s << u"7"_s << none << u"1234567890A<"_s << u"12"_s << u"7"_s << 0;
    QTest::newRow("no target, fields empty: ← does not beep")
        << empty << empty << none << u"<"_s << empty << empty << 0;
    QTest::newRow("1 0 0 make 100")
        << empty << empty << income << u"100"_s << u"100"_s << empty << 0;
    QTest::newRow("← then makes 10")
        << empty << empty << income << u"100<"_s << u"10"_s << empty << 0;
    QTest::newRow("← down to empty, without a beep")
        << empty << empty << income << u"100<<<"_s << empty << empty << 0;
    // The 0 comes last because it would be dropped on an empty field.
    QTest::newRow("each digit button appends its caption to income")
        << empty << empty << income << u"7894561230"_s << u"7894561230"_s << empty << 0;
    // Here 0 comes second, after the 5, so it is kept like any other digit.
    QTest::newRow("each digit button appends its caption to expense")
        << empty << empty << expense << u"5062738491"_s << empty << u"5062738491"_s << 0;
    QTest::newRow("0 on an empty field leaves it empty")
        << empty << empty << expense << u"0"_s << empty << empty << 0;
    QTest::newRow("0 then 5 gives 5")
        << empty << empty << expense << u"05"_s << empty << u"5"_s << 0;
    // The 0 is dropped, so ← finds the field empty, which is the one case here that beeps.
    QTest::newRow("← on an empty field beeps")
        << empty << empty << expense << u"0<"_s << empty << empty << 1;
    QTest::newRow("← on one character empties without a beep")
        << empty << empty << expense << u"9<"_s << empty << empty << 0;
    // Removing the 1 from "01" leaves "0", which is cleared as well, matching the rule that a 0 is
    // not accepted as the first digit.
    QTest::newRow("← leaving a lone 0 empties the field")
        << u"01"_s << empty << income << u"<"_s << empty << empty << 0;
    QTest::newRow("AC with expense chosen empties only expense")
        << u"￥500"_s << u"￥320"_s << expense << u"A"_s << u"￥500"_s << empty << 0;
    QTest::newRow("AC with income chosen empties only income")
        << u"￥500"_s << u"￥320"_s << income << u"A"_s << empty << u"￥320"_s << 0;
    QTest::newRow("AC on an empty field does not beep")
        << empty << empty << income << u"A"_s << empty << empty << 0;
    QTest::newRow("the target is looked up at every press")
        << empty << empty << income << u"1E2I3"_s << u"13"_s << u"2"_s << 0;
    // The digit is added to the raw text with no regrouping, so the comma stays where it was.
    QTest::newRow("a digit appends to a currency form")
        << u"￥1,234"_s << empty << income << u"5"_s << u"￥1,2345"_s << empty << 0;
    // clang-format on
}

void TestNumberPad::editing()
{
    QFETCH(QString, income);
    QFETCH(QString, expense);
    QFETCH(QString, target);
    QFETCH(QString, presses);
    field("Text1")->setText(income);
    field("Text2")->setText(expense);
    // With no target the list is left alone; init() has just made a new pad with nothing chosen.
    if (!target.isEmpty())
        choose(target);

    // The counter is not reset here, so only the difference belongs to this row's presses.
    const int beepsBefore = m_main.beeps();
    press(presses);
    QTEST(field("Text1")->text(), "incomeAfter");
    QTEST(field("Text2")->text(), "expenseAfter");
    QTEST(m_main.beeps() - beepsBefore, "beeps");
}

void TestNumberPad::calculateIsTheMainWindowsCalculation()
{
    openFromMainWindow();
    // Set up before any click, because a modal message box would hold mouseClick() until something
    // answers it.
    MessageBoxAnswerer answerer;
    const auto calculateWith = [&](QPushButton *calculate) {
        // Both fields are set again on each run so that the two buttons start from the same input.
        // The second uses exponent form: 5,000,000,000,000,000 less 2E15 leaves the surplus of
        // 3,000,000,000,000,000 expected below.
        field("Text1")->setText(u"5000000000000000"_s);
        field("Text2")->setText(u"2E15"_s);
        answerer.clear();
        QTest::mouseClick(calculate, Qt::LeftButton);
        QStringList seen;
        for (const MessageBoxAnswerer::Shown &box : answerer.shown())
            seen << box.title + u':' + box.text;
        return std::make_tuple(seen, field("Text3")->text(), field("Text1")->text(),
                               field("Text2")->text(), TextColour::of(field("Text3")));
    };
    const auto fromPad = calculateWith(button("Command7"));
    // The pad's digit buttons bear this name too and the pad sits below the form; findChild()
    // returns the match nearest to the form.
    const auto fromMain = calculateWith(form()->findChild<QPushButton *>(u"Command1"_s));
    // Checked apart from the comparison, which would also pass if both runs showed no box at all.
    QCOMPARE(std::get<0>(fromPad).size(), 2);
    QCOMPARE(std::get<1>(fromPad), u"￥3,000,000,000,000,000の黒字です。"_s);
    QVERIFY(fromPad == fromMain);
}

// What a user sees: the pad's frame stands at the main window's right edge, tops aligned.
void TestNumberPad::standsAgainstTheMainWindow()
{
    openFromMainWindow();
    const QRect main = form()->frameGeometry();
    // Retried because the window system may move a window some time after it is shown.
    QTRY_COMPARE(pad()->frameGeometry().top(), main.top());
    // Not right(), which in QRect is left + width - 1: with left 100 and width 200 it gives 299,
    // while the pad must start at 300.
    QCOMPARE(pad()->frameGeometry().left(), main.left() + main.width());
}

void TestNumberPad::showingAgainOnlyBringsItForward()
{
    openFromMainWindow();
    QWidget *first = pad();
    choose(u"支出の入力"_s);
    // Moves the pad off its usual place, so that placing it again would show up in the position
    // check after the second trigger.
    first->move(20, 30);
    QTRY_COMPARE(first->pos(), QPoint(20, 30));
    form()->findChild<QAction *>(u"sujinyu"_s)->trigger();
    QCOMPARE(pad(), first);
    QCOMPARE(first->pos(), QPoint(20, 30));
    QCOMPARE(list()->currentText(), u"支出の入力"_s);
}

void TestNumberPad::reopenedPadIsPlacedAgainWithNothingChosen()
{
    openFromMainWindow();
    choose(u"収入の入力"_s);
    pad()->close();
    // Closing has to destroy the pad, not just hide it. The retry runs the event loop, which a
    // deferred deletion needs.
    QTRY_VERIFY(!pad());
    // The form moves while no pad is open, so a pad that kept its old position would fail the last
    // comparison.
    form()->move(40, 50);
    QTRY_COMPARE(form()->pos(), QPoint(40, 50));
    openPad();
    QCOMPARE(list()->currentText(), u""_s);
    QTRY_COMPARE(pad()->frameGeometry().top(), form()->frameGeometry().top());
}

void TestNumberPad::closingTheMainWindowClosesThePad()
{
    openFromMainWindow();
    // QPointer turns null when the pad is destroyed; a plain pointer would dangle and could not
    // show it.
    QPointer<QWidget> open = pad();
    form()->close();
    QTRY_VERIFY(!open);
    // The fallback passed to read() is empty, so a non-empty result means that a value is stored
    // under the key once the window has closed.
    QVERIFY(!m_main.store().read(u"Tp", {}).isEmpty());
    QVERIFY(!m_main.store().read(u"Lf", {}).isEmpty());
}

QTEST_MAIN(TestNumberPad)
#include "tst_number_pad.moc"
