// SPDX-License-Identifier: MIT
#include "balance/balance_calculation.h"
#include "balance/regional_format.h"

#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(OutcomeKind)

namespace {
constexpr OutcomeColors kColors { 0x000001, 0x000002, 0x000003 };
} // namespace

class TestBalanceCalculation : public QObject {
    Q_OBJECT

private slots:
    void outcomes_data();
    void outcomes();
    void unreadableAmountStopsSilently_data();
    void unreadableAmountStopsSilently();
    void precisionWarnings_data();
    void precisionWarnings();
    void calculatingTwiceGivesTheSameResult_data();
    void calculatingTwiceGivesTheSameResult();
    void differenceBeyondDoubleRange_data();
    void differenceBeyondDoubleRange();
    void zeroTextHoldsBackslashZero();
};

void TestBalanceCalculation::outcomes_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("income");
    QTest::addColumn<QString>("expense");
    QTest::addColumn<OutcomeKind>("kind");
    QTest::addColumn<QString>("result");
    QTest::addColumn<ColorValue>("color");
    QTest::addColumn<QString>("newIncome");
    QTest::addColumn<QString>("newExpense");

    QTest::newRow("surplus") << "ja_JP" << u"500"_s << u"320"_s << OutcomeKind::Surplus
                             << u"￥180の黒字です。"_s << kColors.surplus << u"￥500"_s
                             << u"￥320"_s;
    QTest::newRow("deficit has no sign")
        << "ja_JP" << u"100"_s << u"250"_s << OutcomeKind::Deficit << u"￥150の赤字です。"_s
        << kColors.deficit << u"￥100"_s << u"￥250"_s;
    QTest::newRow("zero") << "ja_JP" << u"250"_s << u"250"_s << OutcomeKind::Zero
                          << u"差し引き\\0です。"_s << kColors.zero << u"￥250"_s << u"￥250"_s;
    QTest::newRow("zero of large amounts")
        << "ja_JP" << u"5000000000000000"_s << u"5E15"_s << OutcomeKind::Zero
        << u"差し引き\\0です。"_s << kColors.zero << u"￥5,000,000,000,000,000"_s
        << u"￥5,000,000,000,000,000"_s;
    QTest::newRow("negative income pasted")
        << "ja_JP" << u"-100"_s << u"50"_s << OutcomeKind::Deficit << u"￥150の赤字です。"_s
        << kColors.deficit << u"(￥100)"_s << u"￥50"_s;
    QTest::newRow("currency forms in")
        << "ja_JP" << u"￥1,000"_s << u"(￥200)"_s << OutcomeKind::Surplus
        << u"￥1,200の黒字です。"_s << kColors.surplus << u"￥1,000"_s << u"(￥200)"_s;
    QTest::newRow("full-width input")
        << "ja_JP" << u"１０００"_s << u"１"_s << OutcomeKind::Surplus << u"￥999の黒字です。"_s
        << kColors.surplus << u"￥1,000"_s << u"￥1"_s;
    QTest::newRow("dollars") << "en_US" << u"10.25"_s << u"0.5"_s << OutcomeKind::Surplus
                             << u"$9.75の黒字です。"_s << kColors.surplus << u"$10.25"_s
                             << u"$0.50"_s;
    QTest::newRow("euros") << "de_DE" << u"1,5"_s << u"2"_s << OutcomeKind::Deficit
                           << u"0,50\u00a0€の赤字です。"_s << kColors.deficit << u"1,50\u00a0€"_s
                           << u"2,00\u00a0€"_s;
    QTest::newRow("myriads") << "ja_JP" << u"3万5千円"_s << u"1.5万"_s << OutcomeKind::Surplus
                             << u"￥20,000の黒字です。"_s << kColors.surplus << u"￥35,000"_s
                             << u"￥15,000"_s;
    QTest::newRow("kanji numerals")
        << "ja_JP" << u"五千円"_s << u"一万二千三百四十五"_s << OutcomeKind::Deficit
        << u"￥7,345の赤字です。"_s << kColors.deficit << u"￥5,000"_s << u"￥12,345"_s;
    QTest::newRow("fractions of a yen count as shown")
        << "ja_JP" << u"2.5"_s << u"0.4"_s << OutcomeKind::Surplus << u"￥3の黒字です。"_s
        << kColors.surplus << u"￥3"_s << u"￥0"_s;
    QTest::newRow("fractions that show as equal")
        << "ja_JP" << u"0.4"_s << u"0.3"_s << OutcomeKind::Zero << u"差し引き\\0です。"_s
        << kColors.zero << u"￥0"_s << u"￥0"_s;
    QTest::newRow("cents rounded as shown")
        << "en_US" << u"2.675"_s << u"0.125"_s << OutcomeKind::Surplus << u"$2.54の黒字です。"_s
        << kColors.surplus << u"$2.67"_s << u"$0.13"_s;
    QTest::newRow("just below the limit shows it")
        << "ja_JP" << u"999999999999999.9"_s << u"0"_s << OutcomeKind::Surplus
        << u"￥1,000,000,000,000,000の黒字です。"_s << kColors.surplus
        << u"￥1,000,000,000,000,000"_s << u"￥0"_s;
}

void TestBalanceCalculation::outcomes()
{
    QFETCH(QString, locale);
    QFETCH(QString, income);
    QFETCH(QString, expense);
    const BalanceOutcome outcome
        = calculateBalance(income, expense, kColors, RegionalFormat(QLocale(locale)));
    QVERIFY(outcome.proceeds);
    QTEST(outcome.kind, "kind");
    QTEST(outcome.resultText, "result");
    QTEST(outcome.resultColor, "color");
    QTEST(outcome.incomeText, "newIncome");
    QTEST(outcome.expenseText, "newExpense");
}

void TestBalanceCalculation::unreadableAmountStopsSilently_data()
{
    QTest::addColumn<QString>("income");
    QTest::addColumn<QString>("expense");
    QTest::newRow("empty income") << u""_s << u"100"_s;
    QTest::newRow("empty expense") << u"100"_s << u""_s;
    QTest::newRow("both empty") << u""_s << u""_s;
    QTest::newRow("myriad alone") << u"万"_s << u"100"_s;
    QTest::newRow("myriads out of order") << u"100"_s << u"5千3万"_s;
    QTest::newRow("right-to-left override") << u"\u202e321\u202c"_s << u"100"_s;
    QTest::newRow("currency form with a digit appended") << u"100"_s << u"￥1,2345円9"_s;
}

void TestBalanceCalculation::unreadableAmountStopsSilently()
{
    QFETCH(QString, income);
    QFETCH(QString, expense);
    const BalanceOutcome outcome
        = calculateBalance(income, expense, kColors, RegionalFormat(QLocale("ja_JP")));
    QVERIFY(!outcome.proceeds);
    QVERIFY(!outcome.incomeWarning);
    QVERIFY(!outcome.expenseWarning);
}

void TestBalanceCalculation::precisionWarnings_data()
{
    QTest::addColumn<QString>("income");
    QTest::addColumn<QString>("expense");
    QTest::addColumn<bool>("incomeWarning");
    QTest::addColumn<bool>("expenseWarning");

    QTest::newRow("fifteen nines") << u"999999999999999"_s << u"1"_s << false << false;
    QTest::newRow("sixteen digits income") << u"1000000000000000"_s << u"1"_s << true << false;
    QTest::newRow("sixteen digits expense") << u"1"_s << u"1E15"_s << false << true;
    QTest::newRow("both") << u"2E15"_s << u"1000000000000000"_s << true << true;
    QTest::newRow("negative of any size") << u"-1E300"_s << u"-5E15"_s << false << false;
    QTest::newRow("just below the limit") << u"999999999999999.9"_s << u"0"_s << false << false;
    QTest::newRow("myriads at the limit")
        << u"1000兆"_s << u"999兆9999億9999万9999"_s << true << false;
    QTest::newRow("kanji at the limit") << u"0"_s << u"千兆"_s << false << true;
}

void TestBalanceCalculation::precisionWarnings()
{
    QFETCH(QString, income);
    QFETCH(QString, expense);
    const BalanceOutcome outcome
        = calculateBalance(income, expense, kColors, RegionalFormat(QLocale("ja_JP")));
    QVERIFY(outcome.proceeds);
    QTEST(outcome.incomeWarning, "incomeWarning");
    QTEST(outcome.expenseWarning, "expenseWarning");
}

void TestBalanceCalculation::calculatingTwiceGivesTheSameResult_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("income");
    QTest::addColumn<QString>("expense");
    QTest::newRow("yen surplus") << "ja_JP" << u"1234567"_s << u"7"_s;
    QTest::newRow("yen negatives") << "ja_JP" << u"-5"_s << u"-12"_s;
    QTest::newRow("dollar cents") << "en_US" << u"0.25"_s << u"1000"_s;
    QTest::newRow("francs") << "de_CH" << u"1234.5"_s << u"-99"_s;
    QTest::newRow("Egyptian pounds") << "ar_EG" << u"٣٠٠"_s << u"12"_s;
    QTest::newRow("fractions of a yen") << "ja_JP" << u"2.5"_s << u"0.4"_s;
    QTest::newRow("fractions of a yen that show as equal") << "ja_JP" << u"0.4"_s << u"0.3"_s;
    QTest::newRow("fractions of a cent") << "en_US" << u"1.005"_s << u"0.015"_s;
    QTest::newRow("myriads") << "ja_JP" << u"1億2,345万"_s << u"三千"_s;
}

void TestBalanceCalculation::calculatingTwiceGivesTheSameResult()
{
    QFETCH(QString, locale);
    QFETCH(QString, income);
    QFETCH(QString, expense);
    const RegionalFormat format { QLocale(locale) };
    const BalanceOutcome first = calculateBalance(income, expense, kColors, format);
    const BalanceOutcome second
        = calculateBalance(first.incomeText, first.expenseText, kColors, format);
    QVERIFY(first.proceeds);
    QVERIFY(second.proceeds);
    QCOMPARE(second.resultText, first.resultText);
    QCOMPARE(second.incomeText, first.incomeText);
    QCOMPARE(second.expenseText, first.expenseText);
}

void TestBalanceCalculation::differenceBeyondDoubleRange_data()
{
    QTest::addColumn<QString>("income");
    QTest::addColumn<QString>("expense");
    QTest::addColumn<OutcomeKind>("kind");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("incomeWarning");
    QTest::addColumn<bool>("expenseWarning");
    QTest::newRow("surplus") << u"1.7E308"_s << u"-1.7E308"_s << OutcomeKind::Surplus
                             << u"計算できる範囲を超える黒字です。"_s << true << false;
    QTest::newRow("deficit") << u"-1.7E308"_s << u"1.7E308"_s << OutcomeKind::Deficit
                             << u"計算できる範囲を超える赤字です。"_s << false << true;
}

// The amounts are valid; only their difference has no double. The user still learns which
// way the balance went, with no "inf" anywhere.
void TestBalanceCalculation::differenceBeyondDoubleRange()
{
    QFETCH(QString, income);
    QFETCH(QString, expense);
    const BalanceOutcome outcome
        = calculateBalance(income, expense, kColors, RegionalFormat(QLocale("ja_JP")));
    QVERIFY(outcome.proceeds);
    QTEST(outcome.kind, "kind");
    QTEST(outcome.resultText, "result");
    QTEST(outcome.incomeWarning, "incomeWarning");
    QTEST(outcome.expenseWarning, "expenseWarning");
    QVERIFY(outcome.incomeText.startsWith(u"￥1") || outcome.incomeText.startsWith(u"(￥1"));
    QVERIFY(outcome.expenseText.startsWith(u"￥1") || outcome.expenseText.startsWith(u"(￥1"));
}

void TestBalanceCalculation::zeroTextHoldsBackslashZero()
{
    QCOMPARE(BalanceText::zero.size(), 9);
    QCOMPARE(BalanceText::zero[4], QChar(0x5C));
    QCOMPARE(BalanceText::zero[5], QChar(u'0'));
}

QTEST_GUILESS_MAIN(TestBalanceCalculation)
#include "tst_balance_calculation.moc"
