// SPDX-License-Identifier: MIT
#include "balance/regional_format.h"
#include "test_support.h"
#include "windows/main_window.h"
#include "windows/text_colour.h"
#include "windows/text_field.h"
#include "windows/twips_layout.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Stands in for an input method. A preedit alone is a composition still open; an empty preedit
// with a commit ends one, or is a late copy of it. The event is handled before this returns.
void sendComposition(QWidget *field, const QString &preedit, const QString &commit = {})
{
    QInputMethodEvent event(preedit, {});
    event.setCommitString(commit);
    QApplication::sendEvent(field, &event);
}

// Holds the key presses and releases that come from the window system and delivers them later,
// as Qt's accessibility bridge does while a client listens: until the registry has answered.
class RegistryHold : public QObject {
public:
    // A filter on the application sees events before their receivers do, whichever widget they are
    // for. Qt drops the filter when this object is destroyed.
    RegistryHold() { QCoreApplication::instance()->installEventFilter(this); }
    void deliver()
    {
        // Posted in the order they came, so digits keep their places. postEvent takes ownership,
        // hence release(); a key whose target has been destroyed stays with its unique_ptr and is
        // freed by clear().
        for (auto &[target, key] : m_held)
            if (target)
                QCoreApplication::postEvent(target, key.release());
        m_held.clear();
        // Runs the posted keys now, so a test can check their effect as soon as deliver() returns.
        QCoreApplication::processEvents();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Posted events are not spontaneous, so the copies sent by deliver() pass here. Without
        // this test they would be held again and never arrive.
        if (!event->spontaneous()
            || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Copied, because the event belongs to Qt and does not outlast this call.
        m_held.emplace_back(
            watched,
            std::make_unique<QKeyEvent>(key->type(), key->key(), key->modifiers(), key->text()));
        // Stops the event here; the target sees nothing until deliver().
        return true;
    }

private:
    // In order of arrival. The QPointer turns null if a target is destroyed while its key is held.
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QKeyEvent>>> m_held;
};

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void window();
    void controls_data();
    void controls();
    void tabOrderAndInitialFocus();
    void menus_data();
    void menus();
    void menuShortcutsWinOverTextFields();
    void calculatesByEveryPath_data();
    void calculatesByEveryPath();
    void precisionWarningsComeFirst();
    void unreadableAmountsChangeNothing();
    void colorsAreReadForEachCalculation();
    void keyFilterOnTypedKeys();
    void editingKeysAreNeverFiltered_data();
    void editingKeysAreNeverFiltered();
    void compositionArrivesOnceWhereTyped_data();
    void compositionArrivesOnceWhereTyped();
    void compositionCountsInTheCalculation();
    void aClickCommitsTheCompositionFirst();
    void shortcutsWaitForTheKeysBeforeThem_data();
    void shortcutsWaitForTheKeysBeforeThem();
    void resultTakesNoInputMethodText();
    void resultIsHeardAsShown();
    void everyCalculationIsAnnounced();
    void loneZeroRule();
    void mouseSelectsAllAndClears();
    void resultIsReadOnlyAndSelectable();
    void aboutMessage();
    void closeSavesPositionAndEndsProgram();
    void restoresPosition_data();
    void restoresPosition();

private:
    Form1 &form() const { return m_main.form(); }
    // A plain QWidget will do for focus, keys and the mouse. Tests ask for QLineEdit to read a
    // text and for QAction to trigger a menu item.
    template<typename T = QWidget>
    T *control(const char *name) const
    {
        return m_main.control<T>(name);
    }

    MainWindowFixture m_main;
};

void TestMainWindow::init()
{
    // Runs before each data row too, so typed text and shown results do not pass from one row to
    // the next. restoresPosition() closes this window and opens another once it has written its
    // settings.
    m_main.open();
}

void TestMainWindow::cleanup()
{
    m_main.close();
}

void TestMainWindow::window()
{
    QCOMPARE(form().objectName(), u"Form1"_s);
    QCOMPARE(form().windowTitle(), u"ケストラム"_s);
    const Qt::WindowFlags flags = form().windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(form().minimumSize(), form().maximumSize()); // not resizable
    // In twips: at 96 DPI a pixel is 15 of them, so this is 232 × 120 px.
    QCOMPARE(TwipsLayout::geometry(form().centralWidget()).size(), QSize(3480, 1800));
}

void TestMainWindow::controls_data()
{
    // What the control shows, with the & of a mnemonic; the accessible name is given without it.
    // The fields show no text at first and so are named after the labels before them.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("accessibleName");

    QTest::newRow("Label1") << u"収入"_s << QRect(0, 120, 375, 255) << u"収入"_s;
    QTest::newRow("Text1") << u""_s << QRect(480, 120, 2415, 270) << u"収入"_s;
    QTest::newRow("Label2") << u"支出"_s << QRect(0, 480, 375, 255) << u"支出"_s;
    QTest::newRow("Text2") << u""_s << QRect(480, 480, 2415, 270) << u"支出"_s;
    QTest::newRow("Command1") << u"計算(&K)"_s << QRect(960, 840, 1455, 495) << u"計算"_s;
    // One pixel wider than the central widget: 3495 twips against 3480.
    QTest::newRow("Text3") << u""_s << QRect(0, 1440, 3495, 270) << u"結果"_s;
}

void TestMainWindow::controls()
{
    QFETCH(QString, text);
    QFETCH(QRect, twips);
    // The row's tag doubles as the control's object name, so a tag cannot be reworded freely.
    const char *name = QTest::currentDataTag();
    QWidget *widget = control(name);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget(), form().centralWidget());
    QCOMPARE(TwipsLayout::geometry(widget), twips);
    QTEST(widget->accessibleName(), "accessibleName");
    // QWidget has no text of its own, so each kind is asked through its class. What is neither a
    // label nor a button is taken for a line edit; a new kind of control needs a branch here.
    if (auto *label = qobject_cast<QLabel *>(widget))
        QCOMPARE(label->text(), text);
    else if (auto *button = qobject_cast<QPushButton *>(widget))
        QCOMPARE(button->text(), text);
    else
        QCOMPARE(qobject_cast<QLineEdit *>(widget)->text(), text);

    // Every caption fits its control in the font the program uses.
    if (!text.isEmpty()) {
        // The & is not drawn, so it must not count in the width.
        const QString shown = QString(text).remove(u'&');
        QVERIFY2(widget->fontMetrics().horizontalAdvance(shown) <= widget->width(),
                 qPrintable(shown));
    }
}

void TestMainWindow::tabOrderAndInitialFocus()
{
    QCOMPARE(QApplication::focusWidget(), control("Text1"));
    // Starts with Text2, as Text1 has the focus already, and ends at Text1 to show that the round
    // closes with no other stop in it.
    const char *order[] = { "Text2", "Command1", "Text3", "Text1" };
    for (const char *next : order) {
        // Sent to whatever has the focus by now, so each step depends on the one before.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QLatin1StringView(next));
    }
}

void TestMainWindow::menus_data()
{
    // The object name of the menu that holds the item; empty for the menu bar itself.
    QTest::addColumn<QString>("menu");
    // Counted from 0 with separators included: the one at 2 in sosa puts end at 3.
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");

    QTest::newRow("sosa") << u""_s << 0 << u"操作(&S)"_s << QKeySequence();
    QTest::newRow("keisan") << u"sosa"_s << 0 << u"計算(&K)"_s << QKeySequence(u"Ctrl+K"_s);
    QTest::newRow("sujinyu") << u"sosa"_s << 1 << u"数字入力盤(&S)"_s << QKeySequence(u"Ctrl+S"_s);
    QTest::newRow("haihun") << u"sosa"_s << 2 << u""_s << QKeySequence();
    QTest::newRow("end") << u"sosa"_s << 3 << u"終了(&E)"_s << QKeySequence(u"Ctrl+E"_s);
    QTest::newRow("settei") << u""_s << 1 << u"設定(&T)"_s << QKeySequence();
    QTest::newRow("ISettei") << u"settei"_s << 0 << u"色設定(&I)"_s << QKeySequence(u"Ctrl+I"_s);
    QTest::newRow("helps") << u""_s << 2 << u"ヘルプ(&H)"_s << QKeySequence();
    QTest::newRow("help") << u"helps"_s << 0 << u"トピックの検索(&H)"_s << QKeySequence(u"F1"_s);
    QTest::newRow("haihun2") << u"helps"_s << 1 << u""_s << QKeySequence();
    QTest::newRow("version") << u"helps"_s << 2 << u"バージョン情報(&A)"_s << QKeySequence();
}

void TestMainWindow::menus()
{
    QFETCH(QString, menu);
    QFETCH(int, position);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    const QString name = QString::fromLatin1(QTest::currentDataTag());

    const QList<QAction *> items = menu.isEmpty()
        ? form().menuBar()->actions()
        : form().menuBar()->findChild<QMenu *>(menu)->actions();
    // Checked before the list is indexed, so a missing item fails the test and does not end the
    // whole run.
    QVERIFY(position < items.size());
    QAction *item = items[position];
    QCOMPARE(item->objectName(), name);
    QCOMPARE(item->text(), caption);
    QCOMPARE(item->shortcut(), shortcut);
    // Works by name: items whose object name begins with haihun, and no others, must be
    // separators.
    QCOMPARE(item->isSeparator(), name.startsWith(u"haihun"));
}

// On X11 a focused QLineEdit claims Ctrl+E and friends in ShortcutOverride; the menu must win.
// The offscreen platform binds none of the menu's keys to line editing, so Ctrl+A, which every
// key scheme binds, stands in for them as an extra menu shortcut.
void TestMainWindow::menuShortcutsWinOverTextFields()
{
    // Asks the field whether it claims a key. Qt sends ShortcutOverride before it looks for a
    // shortcut, and a widget that accepts it gets the key as ordinary input.
    const auto overrideTaken = [this](const char *name, QKeyCombination key) {
        QKeyEvent override(QEvent::ShortcutOverride, key.key(), key.keyboardModifiers());
        // Key events start out accepted, so without this an event the field ignored would count as
        // claimed.
        override.setAccepted(false);
        QApplication::sendEvent(control(name), &override);
        return override.isAccepted();
    };
    // Has to run before the extra item exists: it shows that the fields do claim Ctrl+A by
    // themselves. Otherwise their giving way below would prove nothing.
    for (const char *name : { "Text1", "Text3" })
        QVERIFY2(overrideTaken(name, Qt::CTRL | Qt::Key_A), "the field keeps its own bindings");

    auto *selectAllItem = new QAction(u"extra"_s, &form());
    selectAllItem->setShortcut(Qt::CTRL | Qt::Key_A);
    form().addAction(selectAllItem);
    QSignalSpy triggered(selectAllItem, &QAction::triggered);
    for (const char *name : { "Text1", "Text3" }) {
        QVERIFY2(!overrideTaken(name, Qt::CTRL | Qt::Key_A), name);
        for (const QKeyCombination key :
             { Qt::CTRL | Qt::Key_E, Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_S,
               Qt::CTRL | Qt::Key_I, QKeyCombination(Qt::Key_F1) })
            QVERIFY2(!overrideTaken(name, key), qPrintable(QKeySequence(key).toString()));
        // A real key press as well as the question above: the shortcut must fire once from each of
        // the two fields, which makes the count of 2.
        control(name)->setFocus();
        QTest::keyClick(control(name), Qt::Key_A, Qt::ControlModifier);
    }
    QCOMPARE(triggered.count(), 2);
}

void TestMainWindow::calculatesByEveryPath_data()
{
    QTest::addColumn<QString>("path");
    for (const char *path :
         { "button click", "Enter in Text1", "Enter in Text2", "Enter on Text3",
           "Enter on Command1", "Space on Command1", "Ctrl+K in Text1", "keisan item" })
        QTest::newRow(path) << QString::fromLatin1(path);
}

void TestMainWindow::calculatesByEveryPath()
{
    QFETCH(QString, path);
    // Typed, not set, so the digits go through the key filter as a user's would.
    QTest::keyClicks(control("Text1"), u"500"_s);
    QTest::keyClicks(control("Text2"), u"320"_s);

    if (path == u"button click") {
        QTest::mouseClick(control("Command1"), Qt::LeftButton);
    } else if (path.startsWith(u"Enter") || path.startsWith(u"Space")) {
        // The tag carries the target: "Enter in Text2" split at its spaces gives Text2 as part 2,
        // counted from 0. New tags have to keep the three words.
        QWidget *target = control(path.section(u' ', 2).toLatin1().constData());
        target->setFocus();
        QTest::keyClick(target, path.startsWith(u"Space") ? Qt::Key_Space : Qt::Key_Return);
    } else if (path == u"Ctrl+K in Text1") {
        control("Text1")->setFocus();
        QTest::keyClick(control("Text1"), Qt::Key_K, Qt::ControlModifier);
    } else {
        control<QAction>("keisan")->trigger();
    }

    // 500 − 320 = 180, a surplus.
    QCOMPARE(control<QLineEdit>("Text3")->text(), u"￥180の黒字です。"_s);
    QCOMPARE(TextColour::of(control("Text3")), 0);
    // A calculation also rewrites the amounts in their currency form.
    QCOMPARE(control<QLineEdit>("Text1")->text(), u"￥500"_s);
    QCOMPARE(control<QLineEdit>("Text2")->text(), u"￥320"_s);

    // Calculating again reads the currency forms and says the same.
    QTest::mouseClick(control("Command1"), Qt::LeftButton);
    QCOMPARE(control<QLineEdit>("Text3")->text(), u"￥180の黒字です。"_s);
}

void TestMainWindow::precisionWarningsComeFirst()
{
    // 2,000,000,000,000,000 and 1E15 both have 16 digits, so each draws a warning of its own. They
    // are set, not typed, since the key filter would drop the E.
    control<QLineEdit>("Text1")->setText(u"2000000000000000"_s);
    control<QLineEdit>("Text2")->setText(u"1E15"_s);
    // Has to exist before the calculation, which shows its warnings while it runs.
    MessageBoxAnswerer answerer;
    form().Command1_Click();

    QCOMPARE(answerer.shown().size(), 2);
    for (const MessageBoxAnswerer::Shown &box : answerer.shown()) {
        QCOMPARE(box.title, u"エラー"_s);
        QCOMPARE(box.text, u"15桁までしか正確に計算できません。"_s);
        QCOMPARE(box.icon, int(QMessageBox::Warning));
    }
    // The warnings do not stop the calculation: 2E15 − 1E15 is still worked out and shown.
    QCOMPARE(control<QLineEdit>("Text3")->text(), u"￥1,000,000,000,000,000の黒字です。"_s);

    // Fifteen nines and negative amounts of any size draw no warning.
    answerer.clear();
    // The largest whole number of fifteen digits; one more makes 1E15, which drew a warning above.
    control<QLineEdit>("Text1")->setText(u"999999999999999"_s);
    control<QLineEdit>("Text2")->setText(u"-5E20"_s);
    form().Command1_Click();
    QVERIFY(answerer.shown().isEmpty());
}

void TestMainWindow::unreadableAmountsChangeNothing()
{
    auto *text1 = control<QLineEdit>("Text1");
    auto *text2 = control<QLineEdit>("Text2");
    auto *text3 = control<QLineEdit>("Text3");
    // First a valid result, 100 − 250 = −150, with the deficit's own colour, so that a change to
    // either the text or the colour would show below.
    text1->setText(u"100"_s);
    text2->setText(u"250"_s);
    form().Command1_Click();
    QCOMPARE(text3->text(), u"￥150の赤字です。"_s);
    QCOMPARE(TextColour::of(text3), 16576);

    text1->setText(u"万"_s); // pasted: a myriad with no number before it
    text2->setText(u"1"_s);
    MessageBoxAnswerer answerer;
    form().Command1_Click();
    // The second unreadable case is an empty field.
    text1->clear();
    form().Command1_Click();
    QVERIFY(answerer.shown().isEmpty());
    QCOMPARE(text3->text(), u"￥150の赤字です。"_s);
    QCOMPARE(TextColour::of(text3), 16576);
    // Not turned into ￥1: one unreadable amount leaves the other field as it was too.
    QCOMPARE(text2->text(), u"1"_s);
}

void TestMainWindow::colorsAreReadForEachCalculation()
{
    auto *text3 = control<QLineEdit>("Text3");
    QCOMPARE(TextColour::of(text3), 0); // black until the first result
    control<QLineEdit>("Text1")->setText(u"7"_s);
    control<QLineEdit>("Text2")->setText(u"7"_s);
    form().Command1_Click();
    // The escape stands for one backslash, U+005C. An even balance is written with it, whereas a
    // surplus or deficit has the full-width ￥.
    QCOMPARE(text3->text(), u"差し引き\\0です。"_s);
    QCOMPARE(TextColour::of(text3), 16711680);

    // Changed behind the window's back, while a result is on show.
    m_main.store().setColor(Setting::zeroColor, 0x00FF00);
    QCOMPARE(TextColour::of(text3), 16711680); // the shown result keeps its colour
    form().Command1_Click();
    QCOMPARE(TextColour::of(text3), 0x00FF00);
}

void TestMainWindow::keyFilterOnTypedKeys()
{
    auto *text1 = control<QLineEdit>("Text1");
    // Of these only the digits 1, 2 and 3 get through; the letters, signs, space and separators
    // are dropped.
    QTest::keyClicks(text1, u"1a- .,+2/Z3"_s);
    QCOMPARE(text1->text(), u"123"_s);
    // Double-byte characters pass; the calculation judges them later.
    QTest::sendKeyEvent(QTest::Click, text1, Qt::Key_unknown, u"４"_s, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Click, text1, Qt::Key_unknown, u"円"_s, Qt::NoModifier);
    QCOMPARE(text1->text(), u"123４円"_s);
    // Editing keys and shortcuts pass.
    QTest::keyClick(text1, Qt::Key_Backspace);
    QTest::keyClick(text1, Qt::Key_Home);
    QTest::keyClick(text1, Qt::Key_Delete);
    // Backspace took 円 from the end, and Delete took the 1 after Home.
    QCOMPARE(text1->text(), u"23４"_s);
    // Text an input method commits is not filtered.
    QInputMethodEvent commit;
    commit.setCommitString(u"-5"_s);
    QApplication::sendEvent(text1, &commit);
    // The cursor was still at the start after Delete, so the commit lands there. The minus sign,
    // dropped when typed, stays.
    QCOMPARE(text1->text(), u"-523４"_s);
}

// As X11 delivers them: with the control character they stand for as their text.
void TestMainWindow::editingKeysAreNeverFiltered_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    // Where the cursor stands in 123 before the key: Delete at 0 leaves 23, at 1 it leaves 13.
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << u"\x7f"_s << 0 << u"23"_s;
    QTest::newRow("KP_Delete") << int(Qt::Key_Delete) << int(Qt::KeypadModifier) << u"\x7f"_s << 1
                               << u"13"_s;
    QTest::newRow("BackSpace") << int(Qt::Key_Backspace) << 0 << u"\b"_s << 3 << u"12"_s;
    // The clipboard holds 9, so a paste at the end gives 1239.
    QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier) << u"\x16"_s << 3
                            << u"1239"_s;
}

void TestMainWindow::editingKeysAreNeverFiltered()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    auto *text1 = control<QLineEdit>("Text1");
    text1->setText(u"123"_s);
    // Set after the text, because setText moves the cursor to the end.
    text1->setCursorPosition(cursor);
    QApplication::clipboard()->setText(u"9"_s);
    // sendKeyEvent takes the text to deliver; keyClick would work it out from the key and so miss
    // the control characters these rows are about.
    QTest::sendKeyEvent(QTest::Click, text1, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
    QTEST(text1->text(), "expected");
}

// ibus commits a composition cut short by a focus change twice: Qt commits it into the field,
// then the input method sends it again to whatever has the focus by then.
void TestMainWindow::compositionArrivesOnceWhereTyped_data()
{
    // The object name of a control in the main window, or plain for the line edit the test makes
    // itself.
    QTest::addColumn<QString>("secondCopyTo");
    QTest::newRow("the other field") << u"Text2"_s;
    QTest::newRow("the same field, all selected") << u"Text1"_s;
    QTest::newRow("the result") << u"Text3"_s;
    // The help's search field and the colour chooser's fields are Qt's own line edits.
    QTest::newRow("a plain line edit of another window") << u"plain"_s;
}

void TestMainWindow::compositionArrivesOnceWhereTyped()
{
    QFETCH(QString, secondCopyTo);
    auto *text1 = control<QLineEdit>("Text1");
    auto *text3 = control<QLineEdit>("Text3");
    text1->setText(u"１２"_s);
    // Given a text so that a commit wrongly accepted there would be seen to replace it.
    text3->setText(u"￥180の黒字です。"_s);
    sendComposition(text1, u"５００"_s);
    QCOMPARE(text1->text(), u"１２"_s); // composing: not in the text yet
    // The first copy, which counts: it ends the composition and goes in at the cursor, after １２.
    sendComposition(text1, {}, u"５００"_s);
    QCOMPARE(text1->text(), u"１２５００"_s);

    QLineEdit plain;
    plain.setText(u"語句"_s);
    if (secondCopyTo == u"plain") {
        plain.show();
        // A widget gets the focus only once its window is active.
        QVERIFY(QTest::qWaitForWindowActive(&plain));
    }
    QWidget *target
        = secondCopyTo == u"plain" ? &plain : control(secondCopyTo.toLatin1().constData());
    target->setFocus();
    // With all selected, a second copy let through would replace the whole text, which the checks
    // below cannot miss.
    if (auto *field = qobject_cast<QLineEdit *>(target))
        field->selectAll();
    sendComposition(target, {}, u"５００"_s);
    // All four fields are checked in each row, so a copy that strays into a field other than the
    // target is caught too.
    QCOMPARE(text1->text(), u"１２５００"_s);
    QCOMPARE(control<QLineEdit>("Text2")->text(), u""_s);
    QCOMPARE(text3->text(), u"￥180の黒字です。"_s);
    QCOMPARE(plain.text(), u"語句"_s);

    // Composing again, the same text is typed anew and arrives.
    auto *text2 = control<QLineEdit>("Text2");
    // The new preedit is what sets this apart from a late copy: the commit after it has the same
    // text as the one just dropped, yet must arrive.
    sendComposition(text2, u"５００"_s);
    sendComposition(text2, {}, u"５００"_s);
    QCOMPARE(text2->text(), u"５００"_s);
    // Text committed without composing (some input methods do) passes, unless it repeats the
    // composition just committed.
    sendComposition(text2, {}, u"７"_s);
    // Differs from the last composition, so it is no repeat and passes without a preedit.
    QCOMPARE(text2->text(), u"５００７"_s);
}

// A composition still open when the focus goes to a menu, another window or Calculate is
// committed into its own field first.
void TestMainWindow::compositionCountsInTheCalculation()
{
    auto *text1 = control<QLineEdit>("Text1");
    control<QLineEdit>("Text2")->setText(u"320"_s);
    text1->setFocus();
    sendComposition(text1, u"５００"_s);
    // The event a field gets as a menu opens, sent by hand: the field has to commit on the event
    // alone.
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(text1, &popup);
    QCOMPARE(text1->text(), u"５００"_s);

    // Nothing takes the focus away this time, so the calculation itself has to commit what is
    // still being composed. The field then reads 5001, and 5001 − 320 = 4681.
    sendComposition(text1, u"１"_s);
    control<QAction>("keisan")->trigger();
    QCOMPARE(control<QLineEdit>("Text3")->text(), u"￥4,681の黒字です。"_s);
    QCOMPARE(text1->text(), u"￥5,001"_s);
    // Still recognised as a copy although the calculation has since rewritten the field.
    sendComposition(text1, {}, u"１"_s); // the input method's copy
    QCOMPARE(text1->text(), u"￥5,001"_s);
}

// fcitx5 sends the commit of a composition cut short by a click after the mouse release, when
// the click has selected the field's text: the press commits it first, and the late copy goes.
void TestMainWindow::aClickCommitsTheCompositionFirst()
{
    auto *text1 = control<QLineEdit>("Text1");
    text1->setText(u"１２"_s);
    text1->setFocus();
    sendComposition(text1, u"５００"_s);
    // Near the left edge at mid-height, so the click falls on the field's text.
    QTest::mouseClick(text1, Qt::LeftButton, {}, QPoint(5, text1->height() / 2));
    QCOMPARE(text1->text(), u"１２５００"_s);
    QCOMPARE(text1->selectedText(), u"１２５００"_s); // the click still selects all
    // All is selected by now, so if this were accepted only ５００ would be left.
    sendComposition(text1, {}, u"５００"_s); // the input method's late commit
    QCOMPARE(text1->text(), u"１２５００"_s);
}

// Keys from the window system, a shortcut among them: Ctrl+K calculates with the digits typed
// before it, whether the accessibility bridge held them or not.
void TestMainWindow::shortcutsWaitForTheKeysBeforeThem_data()
{
    QTest::addColumn<bool>("held");
    QTest::newRow("held for the registry") << true;
    QTest::newRow("nothing listening") << false;
}

void TestMainWindow::shortcutsWaitForTheKeysBeforeThem()
{
    QFETCH(bool, held);
    control<QLineEdit>("Text2")->setText(u"320"_s);
    control("Text1")->setFocus();
    // Made only for the held row, since constructing it installs the filter; in the other row the
    // keys go straight through.
    std::optional<RegistryHold> hold;
    if (held)
        hold.emplace();
    // Keys are sent to the window, not to a field, so they take the window system's route and find
    // the focused field from there.
    QWindow *window = form().windowHandle();
    for (char digit : { '5', '0', '0' })
        QTest::keyClick(window, digit);
    // In the held row the digits have not reached Text1 yet. Run at once, the shortcut would find
    // the field empty and calculate nothing, so it has to wait for them.
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    if (hold)
        hold->deliver();
    QCOMPARE(control<QLineEdit>("Text3")->text(), u"￥180の黒字です。"_s);
    QCOMPARE(control<QLineEdit>("Text1")->text(), u"￥500"_s);
    QCOMPARE(control<QLineEdit>("Text2")->text(), u"￥320"_s);
}

void TestMainWindow::resultTakesNoInputMethodText()
{
    auto *text3 = control<QLineEdit>("Text3");
    text3->setText(u"￥180の黒字です。"_s);
    text3->setFocus();
    // Checked both ways: the attribute tells Qt, and the query is what an input method asks.
    QVERIFY(!text3->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(!text3->inputMethodQuery(Qt::ImEnabled).toBool());
    // Selected so that text let in by either event would replace the result and be seen.
    text3->selectAll();
    sendComposition(text3, u"１２３"_s);
    sendComposition(text3, {}, u"１２３"_s);
    QCOMPARE(text3->text(), u"￥180の黒字です。"_s);
}

// The UI font draws U+005C as a yen sign; a screen reader says what the screen shows.
void TestMainWindow::resultIsHeardAsShown()
{
    control<QLineEdit>("Text1")->setText(u"7"_s);
    control<QLineEdit>("Text2")->setText(u"7"_s);
    form().Command1_Click();
    auto *text3 = control<QLineEdit>("Text3");
    QCOMPARE(text3->text(), u"差し引き\\0です。"_s);
    // The interface belongs to Qt and is not deleted here.
    QAccessibleInterface *result = QAccessible::queryAccessibleInterface(text3);
    QCOMPARE(result->text(QAccessible::Name), u"結果"_s);
    QCOMPARE(result->text(QAccessible::Value), u"差し引き¥0です。"_s);
    QAccessibleTextInterface *text = result->textInterface();
    QVERIFY(text);
    // Four characters of 差し引き, two of ¥0 and three of です。 The yen sign replaces the backslash one
    // for one, so offsets are the same in the spoken text and in the field.
    QCOMPARE(text->characterCount(), 9);
    QCOMPARE(text->text(0, text->characterCount()), u"差し引き¥0です。"_s);
    QVERIFY(result->state().readOnly);

    // Selected through it, copied from the field: the clipboard keeps U+005C.
    text->setSelection(0, 4, 6);
    // Offsets 4 to 6, the end not included, cover the backslash and the 0.
    QCOMPARE(text3->selectedText(), u"\\0"_s);
    text3->setFocus();
    // A click selects all, so the copy below is of the whole result and not of the two characters
    // selected above.
    QTest::mouseClick(text3, Qt::LeftButton);
    QTest::keyClick(text3, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), u"差し引き\\0です。"_s);
}

// Qt before 6.8 has no announcements: a notification shows with each result, which screen
// readers speak as it shows. Announcements are checked end to end, through AT-SPI.
void TestMainWindow::everyCalculationIsAnnounced()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QSKIP("announced through QAccessibleAnnouncementEvent, which only AT-SPI shows");
#else
    // The notice is made with the first result; before that there is none.
    QCOMPARE(form().findChildren<QWidget *>(u"spokenNotice"_s).size(), 0);
    control<QLineEdit>("Text1")->setText(u"7"_s);
    control<QLineEdit>("Text2")->setText(u"7"_s);
    control("Text2")->setFocus();
    // Calculated from the keyboard, so that a field has the focus when the notice shows and could
    // lose it.
    QTest::keyClick(control("Text2"), Qt::Key_Return);
    const QList<QWidget *> notices = form().findChildren<QWidget *>(u"spokenNotice"_s);
    QCOMPARE(notices.size(), 1);
    QWidget *notice = notices.front();
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->focusPolicy(), Qt::NoFocus);
    QCOMPARE(QApplication::focusWidget(), control("Text2")); // the focus stays
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(notice);
    QCOMPARE(accessible->role(), QAccessible::Notification);
    QCOMPARE(accessible->text(QAccessible::Name), u"差し引き¥0です。"_s);

    control<QLineEdit>("Text2")->setText(u"2"_s);
    form().Command1_Click();
    // The same widget serves each result and only its name changes; a second calculation must not
    // leave two notices. Here 7 − 2 = 5.
    QCOMPARE(form().findChildren<QWidget *>(u"spokenNotice"_s), notices);
    QCOMPARE(accessible->text(QAccessible::Name), u"￥5の黒字です。"_s);
#endif
}

void TestMainWindow::loneZeroRule()
{
    auto *text2 = control<QLineEdit>("Text2");
    QTest::keyClicks(text2, u"0"_s);
    QCOMPARE(text2->text(), u""_s);
    // The 0 stays, since the rule looks at the whole text and 10 is not a lone zero.
    QTest::keyClicks(text2, u"10"_s);
    QCOMPARE(text2->text(), u"10"_s);
    QTest::keyClick(text2, Qt::Key_Backspace);
    QTest::keyClick(text2, Qt::Key_Backspace);
    QTest::keyClicks(text2, u"05"_s);
    QCOMPARE(text2->text(), u""_s + u"5"_s); // the 0 vanished as it was typed

    // Pasted text is not filtered, but a lone zero still goes.
    text2->clear();
    QApplication::clipboard()->setText(u"0"_s);
    QTest::keyClick(text2, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(text2->text(), u""_s);
    // Has a sign and a point, which the key filter drops when typed.
    QApplication::clipboard()->setText(u"-1.5"_s);
    QTest::keyClick(text2, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(text2->text(), u"-1.5"_s);
    // The program's own writes pass through the rule too.
    text2->setText(u"0"_s);
    // So an amount field cannot be made to hold a lone zero even through setText.
    QCOMPARE(text2->text(), u""_s);
}

void TestMainWindow::mouseSelectsAllAndClears()
{
    auto *text1 = control<QLineEdit>("Text1");
    text1->setText(u"￥1,234"_s);
    QTest::mouseClick(text1, Qt::LeftButton, {}, QPoint(5, text1->height() / 2));
    QCOMPARE(text1->selectedText(), u"￥1,234"_s);
    // The click left all selected, so a single digit is enough to start a new amount.
    QTest::keyClicks(text1, u"9"_s); // typing replaces the selection
    QCOMPARE(text1->text(), u"9"_s);

    text1->setText(u"￥1,234"_s);
    // A double click empties an amount field whatever it holds.
    QTest::mouseDClick(text1, Qt::LeftButton);
    QCOMPARE(text1->text(), u""_s);
}

void TestMainWindow::resultIsReadOnlyAndSelectable()
{
    control<QLineEdit>("Text1")->setText(u"500"_s);
    control<QLineEdit>("Text2")->setText(u"320"_s);
    form().Command1_Click();
    auto *text3 = control<QLineEdit>("Text3");
    QTest::mouseClick(text3, Qt::LeftButton);
    QCOMPARE(text3->selectedText(), u"￥180の黒字です。"_s);
    QTest::keyClick(text3, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), u"￥180の黒字です。"_s);
    // Digits are what the amount fields let through, so it is the field's being read-only that
    // keeps these out.
    QTest::keyClicks(text3, u"12"_s);
    QTest::keyClick(text3, Qt::Key_Backspace);
    // Empties an amount field, but must leave the result alone.
    QTest::mouseDClick(text3, Qt::LeftButton);
    QCOMPARE(text3->text(), u"￥180の黒字です。"_s);
}

void TestMainWindow::aboutMessage()
{
    // Made first, because trigger() does not return until the message has been answered.
    MessageBoxAnswerer answerer;
    control<QAction>("version")->trigger();
    QCOMPARE(answerer.shown().size(), 1);
    QCOMPARE(answerer.shown()[0].title, u"バージョン情報"_s);
    QCOMPARE(answerer.shown()[0].text, u"ケストラム バージョン 2.4"_s);
    QCOMPARE(answerer.shown()[0].icon, int(QMessageBox::NoIcon));
}

void TestMainWindow::closeSavesPositionAndEndsProgram()
{
    form().move(150, 90);
    QTRY_COMPARE(form().pos(), QPoint(150, 90));
    SettingsStore &store = m_main.store();
    // Moving the window writes nothing; the position is stored when it closes.
    QCOMPARE(store.read(Setting::top, u"absent"_s), u"absent"_s);

    control("Text1")->setFocus();
    // Closed by its shortcut from within a field, which also has to leave Ctrl+E to the menu.
    QTest::keyClick(control("Text1"), Qt::Key_E, Qt::ControlModifier);
    QVERIFY(!form().isVisible());
    QCOMPARE(store.read(Setting::top, {}), u"1350"_s); // 90 px
    // 150 px at 15 twips each.
    QCOMPARE(store.read(Setting::left, {}), u"2250"_s);
    QCOMPARE(store.read(u"KColor", u"absent"_s), u"absent"_s); // colours only from their window
}

void TestMainWindow::restoresPosition_data()
{
    QTest::addColumn<QString>("top");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QPoint>("position"); // frame top-left, pixels; (-1, -1) for centred

    // Null strings leave the settings unwritten, as they are on a first run.
    QTest::newRow("first run is centred") << QString() << QString() << QPoint(-1, -1);
    QTest::newRow("stored") << u"1350"_s << u"2250"_s << QPoint(150, 90);
    // The twips are rounded, not the pixels: 1342.5 becomes 1342, and 1342 / 15 = 89.47 gives 89.
    // Rounding up to 1343 would give 90.
    QTest::newRow("fractions round half to even") << u"1342.5"_s << u"2242.5"_s << QPoint(149, 89);
    // Each value is judged alone: the unreadable top becomes 0 while the left still counts, 300 /
    // 15 = 20.
    QTest::newRow("top not a number") << u"abc"_s << u"300"_s << QPoint(20, 0);
    // A signed 16-bit number ends at 32767; beyond it the value is treated as unreadable, and the
    // top becomes 0.
    QTest::newRow("top beyond 16 bits") << u"40000"_s << u"300"_s << QPoint(20, 0);
    // −2000 px each way, where no part of the window would show, so it is centred instead.
    QTest::newRow("wholly off every screen") << u"-30000"_s << u"-30000"_s << QPoint(-1, -1);
    // −40 and −20 px still leave part of the window on screen, so the position is kept as stored.
    QTest::newRow("partly on screen") << u"-300"_s << u"-600"_s << QPoint(-40, -20);
}

void TestMainWindow::restoresPosition()
{
    QFETCH(QString, top);
    QFETCH(QString, left);
    QFETCH(QPoint, position);
    // init() has already opened a window with nothing stored. The position is read as a window
    // opens, so the settings have to be written between this close and the next open.
    m_main.close(true);
    if (!top.isNull())
        m_main.store().write(Setting::top, top);
    if (!left.isNull())
        m_main.store().write(Setting::left, left);
    m_main.open();

    if (position == QPoint(-1, -1)) {
        // Within the half pixel that twips round away.
        const QPoint screen = QGuiApplication::primaryScreen()->geometry().center();
        QTRY_VERIFY(std::abs(form().frameGeometry().center().x() - screen.x()) <= 1);
        QTRY_VERIFY(std::abs(form().frameGeometry().center().y() - screen.y()) <= 1);
    } else {
        // Waited for, as the move may take effect only after the window is shown.
        QTRY_COMPARE(form().pos(), position);
    }
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
