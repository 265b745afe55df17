// SPDX-License-Identifier: MIT
#include "balance/amount_field.h"

#include <QTest>

using namespace Qt::StringLiterals;
using AmountField::KeyCode;

class TestAmountField : public QObject {
    Q_OBJECT

private slots:
    void keyFilter_data();
    void keyFilter();
    void loneZero_data();
    void loneZero();
    void selectAllCoversTheWholeText();
    void appendDigitAddsAtTheEnd();
    void deleteLast_data();
    void deleteLast();
};

void TestAmountField::keyFilter_data()
{
    QTest::addColumn<QChar>("typed");
    QTest::addColumn<bool>("passes");

    for (char digit = '0'; digit <= '9'; ++digit)
        QTest::addRow("digit %c", digit) << QChar(digit) << true;
    const char refused[] = { ' ', '-', '+', '.', ',', '/', ':', 'a', 'Z', '~', '\\', '(' };
    for (char c : refused)
        QTest::addRow("ASCII '%c'", c) << QChar(c) << false;
    QTest::newRow("backspace") << QChar(u'\b') << true;
    QTest::newRow("enter") << QChar(u'\r') << true;
    QTest::newRow("Ctrl+V") << QChar(0x16) << true;
    QTest::newRow("DEL") << QChar(0x7F) << false; // the filter refuses every code from 58 up
    QTest::newRow("full-width digit") << QChar(u'１') << true;
    QTest::newRow("kanji") << QChar(u'円') << true;
    QTest::newRow("yen sign") << QChar(u'¥') << true;
    QTest::newRow("last BMP character") << QChar(0xFFFF) << true;
}

void TestAmountField::keyFilter()
{
    QFETCH(QChar, typed);
    QFETCH(bool, passes);
    const KeyCode code = AmountField::keyCodeOf(typed);
    QCOMPARE(AmountField::filterKey(code), passes ? code : AmountField::kNoKey);
    if (typed.unicode() >= 0x80)
        QVERIFY2(code < 0, "a double-byte character has a negative code");
}

void TestAmountField::loneZero_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("emptied");
    QTest::newRow("zero") << u"0"_s << true;
    QTest::newRow("empty") << u""_s << false;
    QTest::newRow("ten") << u"10"_s << false;
    QTest::newRow("zero before a digit") << u"05"_s << false;
    QTest::newRow("two zeros") << u"00"_s << false;
    QTest::newRow("yen zero") << u"￥0"_s << false;
    QTest::newRow("full-width zero") << u"０"_s << false;
}

void TestAmountField::loneZero()
{
    QFETCH(QString, text);
    QTEST(AmountField::isLoneZero(text), "emptied");
}

void TestAmountField::selectAllCoversTheWholeText()
{
    const AmountField::Selection selection = AmountField::selectAll(u"￥1,234の黒字です。");
    QCOMPARE(selection.start, 0);
    QCOMPARE(selection.length, 12);
    QCOMPARE(AmountField::selectAll(u"").length, 0);
}

void TestAmountField::appendDigitAddsAtTheEnd()
{
    QCOMPARE(AmountField::appendDigit(u"", u'1'), u"1"_s);
    QCOMPARE(AmountField::appendDigit(u"10", u'0'), u"100"_s);
    QCOMPARE(AmountField::appendDigit(u"￥1,234", u'5'), u"￥1,2345"_s);
}

void TestAmountField::deleteLast_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");
    QTest::newRow("digits") << u"100"_s << u"10"_s;
    QTest::newRow("one character") << u"7"_s << u""_s;
    QTest::newRow("leaves a lone zero for the field to clear") << u"05"_s << u"0"_s;
    QTest::newRow("currency form") << u"￥1,234"_s << u"￥1,23"_s;
    QTest::newRow("surrogate pair removed whole") << u"12\U0001F4B4"_s << u"12"_s;
    QTest::newRow("lone low surrogate") << u"1"_s + QChar(0xDC00) << u"1"_s;
}

void TestAmountField::deleteLast()
{
    QFETCH(QString, text);
    QTEST(AmountField::deleteLast(text).value(), "after");
    QVERIFY2(!AmountField::deleteLast(u"").has_value(), "an empty text has nothing to delete");
}

QTEST_GUILESS_MAIN(TestAmountField)
#include "tst_amount_field.moc"
