// SPDX-License-Identifier: MIT
#include "balance/regional_format.h"
#include "tests/regional_oracles.h"

#include <QRandomGenerator>
#include <QTest>

#include <unicode/unum.h>

#include <cfloat>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Seventeen significant digits tell every double apart, including -0 from 0.
QString exact(double value)
{
    return QString::number(value, 'g', 17);
}

const char *const kLocales[]
    = { "ja_JP", "en_US", "de_DE", "fr_FR", "de_CH", "en_IN", "ar_EG", "C" };

// What a CLDR-based formatter other than Qt writes for the same locale.
QString icuCurrency(const char *locale, double value, UNumberFormatStyle style)
{
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat *format = unum_open(style, nullptr, 0, locale, nullptr, &status);
    UChar buffer[512];
    const int32_t length = unum_formatDouble(format, value, buffer, 512, nullptr, &status);
    unum_close(format);
    return U_SUCCESS(status) ? QString(reinterpret_cast<const QChar *>(buffer), length) : QString();
}

// Whether the number in text (from its first digit to its last) is how the locale itself writes
// value: then the separators allow two readings, and the locale's own one was taken.
bool writesNumberAs(const QLocale &locale, double value, const QString &text)
{
    qsizetype first = 0;
    while (first < text.size() && !text[first].isDigit())
        ++first;
    qsizetype end = text.size();
    while (end > first && !text[end - 1].isDigit())
        --end;
    const QString number = text.sliced(first, end - first);
    for (int decimals = 0; decimals <= 3; ++decimals) {
        if (locale.toString(std::abs(value), 'f', decimals) == number)
            return true;
    }
    return false;
}

} // namespace

class TestRegionalFormat : public QObject {
    Q_OBJECT

private slots:
    void readsAmounts_data();
    void readsAmounts();
    void refusesNonNumbers_data();
    void refusesNonNumbers();
    void readsJapaneseNumerals_data();
    void readsJapaneseNumerals();
    void refusesMalformedJapaneseNumerals_data();
    void refusesMalformedJapaneseNumerals();
    void convertsToTheNearestDouble_data();
    void convertsToTheNearestDouble();
    void writesCurrency_data();
    void writesCurrency();
    void everyLocaleWritesAndReadsItsCurrencyForms();
    void readsOtherFormattersCurrency_data();
    void readsOtherFormattersCurrency();
    void currencyRoundTrips_data();
    void currencyRoundTrips();
    void yenIntegersRoundTripExactly();
    void otherProgramsFormsReadAsShownOrNotAtAll_data();
    void otherProgramsFormsReadAsShownOrNotAtAll();
};

void TestRegionalFormat::readsAmounts_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");

    QTest::newRow("plain digits") << "ja_JP" << u"180"_s << 180.0;
    QTest::newRow("own currency form") << "ja_JP" << u"￥1,234"_s << 1234.0;
    QTest::newRow("own negative form") << "ja_JP" << u"(￥1,234)"_s << -1234.0;
    QTest::newRow("CLDR negative form") << "ja_JP" << u"-￥1,234"_s << -1234.0;
    QTest::newRow("narrow yen sign") << "ja_JP" << u"¥1,234"_s << 1234.0;
    QTest::newRow("yen key backslash") << "ja_JP" << u"\\1,234"_s << 1234.0;
    QTest::newRow("trailing en") << "ja_JP" << u"1,234円"_s << 1234.0;
    QTest::newRow("full-width digits") << "ja_JP" << u"１２３"_s << 123.0;
    QTest::newRow("full-width sign and comma") << "ja_JP" << u"－１，２３４"_s << -1234.0;
    QTest::newRow("surrounding spaces") << "ja_JP" << u" \t　180　 "_s << 180.0;
    QTest::newRow("exponent") << "ja_JP" << u"1E15"_s << 1e15;
    QTest::newRow("negative exponent") << "ja_JP" << u"25e-1"_s << 2.5;
    QTest::newRow("fraction") << "ja_JP" << u"0.5"_s << 0.5;
    QTest::newRow("plus sign") << "ja_JP" << u"+5"_s << 5.0;
    QTest::newRow("sign after symbol") << "ja_JP" << u"￥-5"_s << -5.0;
    QTest::newRow("underflows to zero") << "ja_JP" << u"-1e-400"_s << -0.0;
    QTest::newRow("zero with huge exponent") << "ja_JP" << u"0e99999999999999999999"_s << 0.0;
    QTest::newRow("C locale reads yen") << "C" << u"￥1,234"_s << 1234.0;

    QTest::newRow("en_US currency") << "en_US" << u"$1,234.50"_s << 1234.5;
    QTest::newRow("en_US accounting") << "en_US" << u"($1,234.50)"_s << -1234.5;
    QTest::newRow("en_US minus") << "en_US" << u"-$1,234.50"_s << -1234.5;
    QTest::newRow("de_DE currency") << "de_DE" << u"-1.234,50\u00a0€"_s << -1234.5;
    QTest::newRow("de_DE decimal comma") << "de_DE" << u"1,5"_s << 1.5;
    QTest::newRow("fr_FR narrow no-break space")
        << "fr_FR" << u"(1\u202f234,50\u00a0€)"_s << -1234.5;
    QTest::newRow("fr_FR plain space") << "fr_FR" << u"1 234,5"_s << 1234.5;
    QTest::newRow("de_CH symbol first") << "de_CH" << u"CHF-1’234.50"_s << -1234.5;
    QTest::newRow("de_CH apostrophe") << "de_CH" << u"1'234.50 CHF"_s << 1234.5;
    QTest::newRow("en_IN lakh grouping") << "en_IN" << u"₹12,34,567.50"_s << 1234567.5;
    QTest::newRow("ar_EG own form") << "ar_EG" << u"\u061c-١٬٢٣٤٫٥٠\u00a0ج.م.\u200f"_s << -1234.5;
    QTest::newRow("ar_EG ASCII digits") << "ar_EG" << u"123"_s << 123.0;
    QTest::newRow("co_FR symbol outside the parentheses") << "co_FR" << u"(180,00) EUR"_s << -180.0;

    // The separators allow one reading, whatever the locale's convention.
    QTest::newRow("de_DE full stop before two digits") << "de_DE" << u"7.00 €"_s << 7.0;
    QTest::newRow("de_DE full stop before four digits") << "de_DE" << u"1.2345"_s << 1.2345;
    QTest::newRow("de_DE ASCII grouping") << "de_DE" << u"1,234.56"_s << 1234.56;
    QTest::newRow("de_AT symbol first") << "de_AT" << u"€ 1.234,56"_s << 1234.56;
    QTest::newRow("en_BE full stop decimal") << "en_BE" << u"€7.00"_s << 7.0;
    QTest::newRow("en_US comma before two digits") << "en_US" << u"1,25"_s << 1.25;
    QTest::newRow("en_US grouped with full stops") << "en_US" << u"1.234.567"_s << 1234567.0;
    QTest::newRow("en_US zero is never grouped") << "en_US" << u"0,125"_s << 0.125;
    QTest::newRow("fr_CH C library form") << "fr_CH" << u"1 234.56 CHF"_s << 1234.56;
    QTest::newRow("en_US space grouping and comma") << "en_US" << u"1 234,5"_s << 1234.5;
    // Two readings: the locale's convention.
    QTest::newRow("de_DE full stop groups") << "de_DE" << u"1.234"_s << 1234.0;
    QTest::newRow("de_DE comma is the decimal") << "de_DE" << u"1,234"_s << 1.234;
    QTest::newRow("en_US full stop is the decimal") << "en_US" << u"1.234"_s << 1.234;
    QTest::newRow("en_US comma groups") << "en_US" << u"$1,234"_s << 1234.0;
    QTest::newRow("ar_EG full stop is the decimal") << "ar_EG" << u"1.234"_s << 1.234;
    QTest::newRow("es_ES first group longer") << "es_ES" << u"1234.567 €"_s << 1234567.0;

    // The forms of other programs' locale data.
    QTest::newRow("ar_EG C library form") << "ar_EG" << u"ج.م. 1,234.560-"_s << -1234.56;
    QTest::newRow("ar_EG Arabic digits, ASCII separators") << "ar_EG" << u"١,٢٣٤.٥"_s << 1234.5;
    QTest::newRow("de_CH right quotation mark") << "de_CH" << u"1’234.50"_s << 1234.5;
    QTest::newRow("de_CH modifier apostrophe") << "de_CH" << u"1\u02bc234.50"_s << 1234.5;
    QTest::newRow("de_CH symbol and minus") << "de_CH" << u"CHF-1'234.50"_s << -1234.5;
    QTest::newRow("de_CH trailing minus") << "de_CH" << u"1'234.50- CHF"_s << -1234.5;
    QTest::newRow("fr_FR no-break space") << "fr_FR" << u"1\u00a0234,50 €"_s << 1234.5;
    QTest::newRow("ja_JP C library negative") << "ja_JP" << u"￥-1,235"_s << -1235.0;
    QTest::newRow("ja_JP ISO code before") << "ja_JP" << u"JPY 1,235"_s << 1235.0;
    QTest::newRow("ja_JP ISO code after") << "ja_JP" << u"1,235 JPY"_s << 1235.0;
    QTest::newRow("en_IN lakh grouping elsewhere") << "en_US" << u"12,34,567"_s << 1234567.0;
    QTest::newRow("zh_TW C library dollar") << "zh_TW" << u"NT$1,234.00"_s << 1234.0;
    QTest::newRow("da_DK symbol without its full stop") << "da_DK" << u"kr 1.234,50"_s << 1234.5;
    QTest::newRow("pt_CV cifrão") << "pt_CV" << u"1 234$50\u00a0\u200b"_s << 1234.5;
    QTest::newRow("ia_001 generic currency sign") << "ia_001" << u"¤ 1.234,50"_s << 1234.5;
    QTest::newRow("left-to-right and Arabic marks")
        << "ar_EG" << u"\u200e\u061c-1,234.5\u200f"_s << -1234.5;
}

void TestRegionalFormat::readsAmounts()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(double, value);
    const RegionalFormat format { QLocale(locale) };
    QVERIFY(format.isNumeric(text));
    QCOMPARE(exact(format.toDouble(text).value()), exact(value));
}

void TestRegionalFormat::refusesNonNumbers_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");

    const QString japanese[] = {
        u""_s,     u"   "_s,       u"　"_s,   u"-"_s,         u"+"_s,   u"￥"_s,    u"円"_s,
        u","_s,    u"."_s,         u"(￥)"_s, u"abc"_s,       u"12a"_s, u"1.2.3"_s, u"--1"_s,
        u"+-1"_s,  u"(-1)"_s,      u"-(1)"_s, u"((1))"_s,     u"(1"_s,  u"￥￥1"_s, u"￥1円"_s,
        u"1 2"_s,  u",1"_s,        u"1,"_s,   u"1,,2"_s,      u"e5"_s,  u"1e"_s,    u"1e+"_s,
        u"NaN"_s,  u"nan"_s,       u"inf"_s,  u"-Infinity"_s, u"∞"_s,   u"1e400"_s, u"-1e309"_s,
        u"0x10"_s, u"1,234.5.6"_s, u"$1"_s,
    };
    for (const QString &text : japanese)
        QTest::addRow("ja_JP \"%s\"", qPrintable(text)) << "ja_JP" << text;
    QTest::newRow("en_US yen symbol") << "en_US" << u"¥1"_s;
    QTest::newRow("en_US two symbols") << "en_US" << u"$-$1"_s;
    QTest::newRow("de_DE dot after decimal comma") << "de_DE" << u"1,5.0"_s;
    QTest::newRow("fr_FR bare euro") << "fr_FR" << u"€"_s;

    // Separators that allow no reading.
    QTest::newRow("en_US group of two") << "en_US" << u"1,234,56"_s;
    QTest::newRow("en_US mixed group separators") << "en_US" << u"1,234.567,8"_s;
    QTest::newRow("de_DE two decimal commas") << "de_DE" << u"1,23,4"_s;
    QTest::newRow("fr_FR space before two digits") << "fr_FR" << u"1 23"_s;
    QTest::newRow("de_CH apostrophe before two digits") << "de_CH" << u"1'23"_s;
    QTest::newRow("ar_EG Arabic group before two digits") << "ar_EG" << u"١٬٢٣"_s;
    QTest::newRow("trailing separator") << "de_DE" << u"1.234."_s;
    // Two readings, and a separator that the locale does not write: no convention decides.
    QTest::newRow("fr_FR full stop before three digits") << "fr_FR" << u"1.234"_s;
    QTest::newRow("de_CH comma before three digits") << "de_CH" << u"1,234 CHF"_s;
    // Parentheses pair around the number, and they are the only sign.
    QTest::newRow("co_FR parenthesis not closed") << "co_FR" << u"(180,00 EUR"_s;
    QTest::newRow("co_FR parenthesis not opened") << "co_FR" << u"180,00) EUR"_s;
    QTest::newRow("co_FR sign after the parenthesis") << "co_FR" << u"(180,00)- EUR"_s;
    // Another currency's symbol.
    QTest::newRow("en_US Taiwanese dollar") << "en_US" << u"NT$7"_s;
    QTest::newRow("de_DE Danish krone") << "de_DE" << u"7 kr."_s;
    QTest::newRow("ja_JP generic currency sign") << "ja_JP" << u"¤7"_s;
    QTest::newRow("en_US en") << "en_US" << u"7円"_s;
    // Bidirectional controls would show the digits in another order than they are read.
    QTest::newRow("right-to-left override") << "ja_JP" << u"\u202e321\u202c"_s;
    QTest::newRow("left-to-right override") << "ar_EG" << u"\u202d١٢٣\u202c"_s;
    QTest::newRow("right-to-left embedding") << "ja_JP" << u"1\u202b23"_s;
    QTest::newRow("left-to-right embedding") << "ja_JP" << u"\u202a123"_s;
    QTest::newRow("pop directional formatting") << "ja_JP" << u"123\u202c"_s;
    QTest::newRow("right-to-left isolate") << "ja_JP" << u"\u2067321\u2069"_s;
    QTest::newRow("left-to-right isolate") << "ja_JP" << u"\u2066123"_s;
    QTest::newRow("first strong isolate") << "ja_JP" << u"\u2068123\u2069"_s;
}

void TestRegionalFormat::readsJapaneseNumerals_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");

    QTest::newRow("myriad and thousand") << "ja_JP" << u"3万5千円"_s << 35000.0;
    QTest::newRow("full-width digits") << "ja_JP" << u"１２万"_s << 120000.0;
    QTest::newRow("decimal fraction") << "ja_JP" << u"1.5億"_s << 150000000.0;
    QTest::newRow("grouped part") << "ja_JP" << u"1万2,000円"_s << 12000.0;
    QTest::newRow("yen sign") << "ja_JP" << u"￥3万"_s << 30000.0;
    QTest::newRow("minus") << "ja_JP" << u"-3万"_s << -30000.0;
    QTest::newRow("accounting") << "ja_JP" << u"(￥3万)"_s << -30000.0;
    QTest::newRow("trillions down") << "ja_JP" << u"2兆3億4万5"_s << 2000300040005.0;
    QTest::newRow("thousands of myriads") << "ja_JP" << u"5千万"_s << 50000000.0;
    QTest::newRow("grouped before a myriad") << "ja_JP" << u"1,234万"_s << 12340000.0;
    QTest::newRow("kanji thousands") << "ja_JP" << u"五千円"_s << 5000.0;
    QTest::newRow("kanji in full") << "ja_JP" << u"一万二千三百四十五"_s << 12345.0;
    QTest::newRow("kanji tens") << "ja_JP" << u"二十"_s << 20.0;
    QTest::newRow("kanji ten and one") << "ja_JP" << u"十一"_s << 11.0;
    QTest::newRow("thousand alone") << "ja_JP" << u"千円"_s << 1000.0;
    QTest::newRow("kanji zero") << "ja_JP" << u"〇"_s << 0.0;
    QTest::newRow("kanji hundred millions") << "ja_JP" << u"三億五百万"_s << 305000000.0;
    QTest::newRow("kanji one thousand") << "ja_JP" << u"一千"_s << 1000.0;
    QTest::newRow("kanji after Arabic") << "ja_JP" << u"3万五千"_s << 35000.0;
    QTest::newRow("no myriad in between") << "ja_JP" << u"1億5"_s << 100000005.0;
    // Beyond what a double holds exactly: rounded once, to the nearest.
    QTest::newRow("beyond 2^53") << "ja_JP" << u"9007兆1992億5474万993"_s << 0x1p53; // ties to even
    // The characters mean one thing everywhere.
    QTest::newRow("en_US myriad") << "en_US" << u"$1.5万"_s << 15000.0;
    QTest::newRow("de_DE myriad, decimal comma") << "de_DE" << u"1,5万 €"_s << 15000.0;
    QTest::newRow("de_DE kanji") << "de_DE" << u"二千"_s << 2000.0;
}

void TestRegionalFormat::readsJapaneseNumerals()
{
    readsAmounts();
}

void TestRegionalFormat::refusesMalformedJapaneseNumerals_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");

    const QString malformed[] = {
        u"万"_s,       u"3万万"_s,   u"5千3万"_s,   u"億万"_s,    u"1.5.億"_s,  u"1万2億"_s,
        u"3万12345"_s, u"1万0.5"_s,  u"1.5億3万"_s, u"〇千"_s,    u"一〇"_s,    u"十〇"_s,
        u"二二"_s,     u"千千"_s,    u"百千"_s,     u"3万5千5"_s, u"1千2百"_s,  u"万円"_s,
        u"1e3万"_s,    u"3万+-"_s,   u"円3万"_s,    u"3 万"_s,    u"3万 5千"_s, u"二十万万"_s,
        u"1万2.000"_s, u"3万12千"_s,
    };
    for (const QString &text : malformed)
        QTest::addRow("\"%s\"", qPrintable(text)) << "ja_JP" << text;
}

void TestRegionalFormat::refusesMalformedJapaneseNumerals()
{
    refusesNonNumbers();
}

void TestRegionalFormat::refusesNonNumbers()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    const RegionalFormat format { QLocale(locale) };
    QVERIFY(!format.isNumeric(text));
    QVERIFY(!format.toDouble(text).has_value());
}

void TestRegionalFormat::convertsToTheNearestDouble_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");

    QTest::newRow("tenth") << u"0.1"_s << 0x1.999999999999ap-4;
    QTest::newRow("binary halfway") << u"2.675"_s << 0x1.5666666666666p+1;
    QTest::newRow("beyond 2^53, ties to even") << u"9,007,199,254,740,993"_s << 0x1p53;
    QTest::newRow("beyond 2^53, up") << u"9,007,199,254,740,995"_s << 0x1.0000000000002p53;
    QTest::newRow("largest double") << u"1.7976931348623157e308"_s << 0x1.fffffffffffffp+1023;
    QTest::newRow("thirty digits")
        << u"￥123,456,789,012,345,678,901,234,567,890"_s << 0x1.8ee90ff6c373ep+96;
    QTest::newRow("smallest subnormal") << u"4.9406564584124654E-324"_s << 0x0.0000000000001p-1022;
    QTest::newRow("myriads with a fraction") << u"0.1万"_s << 1000.0;
}

void TestRegionalFormat::convertsToTheNearestDouble()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    const RegionalFormat format { QLocale("ja_JP") };
    QCOMPARE(exact(format.toDouble(text).value()), exact(value));
}

void TestRegionalFormat::writesCurrency_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("yen") << "ja_JP" << 180.0 << u"￥180"_s;
    QTest::newRow("yen grouping") << "ja_JP" << 1234567.0 << u"￥1,234,567"_s;
    QTest::newRow("yen negative") << "ja_JP" << -180.0 << u"(￥180)"_s;
    QTest::newRow("yen half away from zero") << "ja_JP" << 2.5 << u"￥3"_s;
    QTest::newRow("yen rounding to zero") << "ja_JP" << -0.4 << u"￥0"_s;
    QTest::newRow("yen negative zero") << "ja_JP" << -0.0 << u"￥0"_s;
    QTest::newRow("C writes yen") << "C" << 180.0 << u"￥180"_s;
    QTest::newRow("dollar") << "en_US" << 1234.5 << u"$1,234.50"_s;
    QTest::newRow("dollar small negative") << "en_US" << -0.4 << u"($0.40)"_s;
    QTest::newRow("dollar rounding to zero") << "en_US" << -0.004 << u"$0.00"_s;
    QTest::newRow("euro after") << "de_DE" << -1234.5 << u"-1.234,50\u00a0€"_s;
    QTest::newRow("lakh") << "en_IN" << 1234567.5 << u"₹12,34,567.50"_s;
}

void TestRegionalFormat::writesCurrency()
{
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(RegionalFormat(QLocale(locale)).currency(value), text);
}

// Every locale Qt knows: the currency form is QLocale's own, and it reads back to a value
// written the same way.
void TestRegionalFormat::everyLocaleWritesAndReadsItsCurrencyForms()
{
    const double values[] = { 0,
                              1,
                              180,
                              1234,
                              -180,
                              1234.5,
                              -1234.5,
                              0.125,
                              -0.625,
                              1e15,
                              -1e15,
                              9007199254740991.0,
                              1e20,
                              -3e21,
                              12345,
                              -123456,
                              1234567,
                              12345678,
                              123456789,
                              1234567890123,
                              -12345678901234 };
    const QList<QLocale> locales
        = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    QVERIFY(locales.size() > 300);
    for (const QLocale &locale : locales) {
        if (locale.language() == QLocale::C)
            continue; // stands in as Japanese
        const RegionalFormat format { locale };
        for (double value : values) {
            const QString text = format.currency(value);
            QCOMPARE(text, locale.toCurrencyString(value));
            const std::optional<double> reread = format.toDouble(text);
            QVERIFY2(reread.has_value(), qPrintable(locale.name() + u' ' + text));
            QCOMPARE(format.currency(*reread), text);
        }
    }
}

void TestRegionalFormat::readsOtherFormattersCurrency_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");

    // Values that need no rounding at either currency's decimals.
    const double values[] = { 0, 1, 180, 1234, 1234.5, -1234.25, 999999999999999, 1e15, -7 };
    for (const char *locale : kLocales) {
        if (locale == std::string_view("C"))
            continue;
        for (const auto style : { UNUM_CURRENCY, UNUM_CURRENCY_ACCOUNTING }) {
            for (double value : values) {
                const bool yen = locale == std::string_view("ja_JP");
                if (yen && value != std::floor(value))
                    continue;
                const QString text = icuCurrency(locale, value, style);
                QTest::addRow("%s %s", locale, qPrintable(text)) << text << locale << value;
            }
        }
    }
}

void TestRegionalFormat::readsOtherFormattersCurrency()
{
    QFETCH(QString, text);
    QFETCH(QString, locale);
    QFETCH(double, value);
    QVERIFY(!text.isEmpty());
    QCOMPARE(exact(RegionalFormat(QLocale(locale)).toDouble(text).value()), exact(value));
}

void TestRegionalFormat::currencyRoundTrips_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");

    QList<double> values = { 0,
                             1,
                             7,
                             180,
                             1234,
                             -1,
                             -180,
                             0.1,
                             0.25,
                             1.0 / 3,
                             2.675,
                             0.005,
                             -0.4,
                             -0.004,
                             0.5,
                             1.5,
                             2.5,
                             -2.5,
                             1234.5,
                             -1234.5,
                             999999999999999,
                             999999999999999.5,
                             1e15,
                             1e15 + 2,
                             -1e15,
                             9007199254740993.0,
                             1e300,
                             DBL_MAX,
                             -DBL_MAX,
                             std::nextafter(DBL_MAX, 0),
                             1e-300,
                             5e-324 };
    QRandomGenerator random(20261220);
    for (int i = 0; i < 200; ++i) {
        const double magnitude = std::pow(10.0, random.bounded(-3, 300));
        values << (random.generateDouble() - 0.5) * magnitude;
    }
    for (const char *locale : kLocales) {
        const QLocale qlocale(locale);
        for (double value : values) {
            // Both a number as the locale writes it and the currency form itself.
            for (const QString &text :
                 { qlocale.toString(value, 'g', 17), RegionalFormat(qlocale).currency(value) })
                QTest::addRow("%s %s", locale, qPrintable(text)) << locale << text;
        }
    }
}

// Calculating twice must give the same text: what the currency format writes reads back to a
// value that it writes the same way.
void TestRegionalFormat::currencyRoundTrips()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    const RegionalFormat format { QLocale(locale) };
    const std::optional<double> value = format.toDouble(text);
    QVERIFY(value.has_value());
    const QString once = format.currency(*value);
    const std::optional<double> reread = format.toDouble(once);
    QVERIFY2(reread.has_value(), qPrintable(once));
    QCOMPARE(format.currency(*reread), once);
}

void TestRegionalFormat::yenIntegersRoundTripExactly()
{
    const RegionalFormat format { QLocale("ja_JP") };
    QRandomGenerator random(42);
    for (int i = 0; i < 5000; ++i) {
        const double value = double(random.bounded(quint64(1) << 53)) * (i % 2 ? -1 : 1);
        const QString text = format.currency(value);
        QCOMPARE(exact(format.toDouble(text).value()), exact(value));
    }
}

void TestRegionalFormat::otherProgramsFormsReadAsShownOrNotAtAll_data()
{
    QTest::addColumn<QString>("source");
    for (const char *source : { "ICU standard", "ICU accounting", "strfmon %n", "strfmon %i" })
        QTest::newRow(source) << source;
}

// Every locale of the running Qt, against the forms that ICU and the C library write for it:
// each form reads as the value it shows, or is refused; a form is never read as another value.
// A value goes to a formatter only where its decimals write it exactly, so the value it shows
// is the value given.
void TestRegionalFormat::otherProgramsFormsReadAsShownOrNotAtAll()
{
    QFETCH(QString, source);
    const double values[]
        = { 0,        7,     -7,      180,      1234,       -1234,           0.5,  1234.5,
            -1234.25, 0.125, 1234567, -7654321, 12345678.9, 999999999999999, -1e15 };
    int read = 0;
    int other = 0; // a formatter's form in another currency than Qt's for that locale
    QStringList refused;
    QStringList ambiguous; // read by the locale's convention: the separators allow two readings
    QStringList misread;
    const QList<QLocale> locales
        = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    for (const QLocale &locale : locales) {
        if (locale.language() == QLocale::C)
            continue;
        const RegionalFormat format { locale };
        const auto check = [&](double value, const QString &text) {
            QVERIFY2(!text.isEmpty(), qPrintable(locale.name()));
            const std::optional<double> reading = format.toDouble(text);
            const QString row = locale.name() + u" \""_s + text + u"\""_s;
            if (!reading)
                refused << row;
            else if (*reading == value)
                ++read;
            else if (writesNumberAs(locale, *reading, text))
                ambiguous << row + u" read as "_s + exact(*reading);
            else
                misread << row + u" read as "_s + exact(*reading) + u", shows "_s + exact(value);
        };
        const auto sweep = [&](const auto &formatter) {
            for (double value : values) {
                const double scaled = value * std::pow(10.0, formatter.decimals);
                if (scaled == std::trunc(scaled) && std::abs(scaled) < 1e17)
                    check(value, formatter.form(value));
            }
        };
        if (source.startsWith(u"ICU")) {
            const oracle::Icu icu(
                locale, source.endsWith(u"accounting") ? UNUM_CURRENCY_ACCOUNTING : UNUM_CURRENCY);
            QVERIFY(icu.isValid());
            sweep(icu);
        } else {
            const oracle::Strfmon strfmon(locale, source.endsWith(u"%i"));
            if (!strfmon.isValid())
                continue;
            if (strfmon.isoCode != locale.currencySymbol(QLocale::CurrencyIsoCode)) {
                ++other;
                continue;
            }
            sweep(strfmon);
        }
    }
    const int total = read + int(refused.size() + ambiguous.size() + misread.size());
    // Forms that allow two readings are read by the locale's convention, by design; of the
    // others, nearly all read back.
    const int unambiguous = total - int(ambiguous.size());
    qInfo("%s: %d of %d forms read back (%.2f%%; %.2f%% of the %d left when those read by the "
          "locale's convention are set aside), %d refused, %d with two readings read by the "
          "locale's convention, %d misread; %d locales skipped for another currency",
          qPrintable(source), read, total, 100.0 * read / std::max(total, 1),
          100.0 * read / std::max(unambiguous, 1), unambiguous, int(refused.size()),
          int(ambiguous.size()), int(misread.size()), other);
    for (const QString &row : std::as_const(refused))
        qInfo("refused %s", qPrintable(row));
    for (const QString &row : std::as_const(ambiguous))
        qInfo("two readings: %s", qPrintable(row));
    QVERIFY2(misread.isEmpty(), qPrintable(misread.join(u'\n')));
    QVERIFY(total > 1000 || (source.startsWith(u"strfmon") && total > 500));
    QVERIFY2(read >= 0.995 * unambiguous,
             qPrintable(QString::number(read) + u" of "_s + QString::number(unambiguous)));
    QVERIFY2(ambiguous.size() < 0.01 * total, qPrintable(ambiguous.join(u'\n')));
}

QTEST_GUILESS_MAIN(TestRegionalFormat)
#include "tst_regional_format.moc"
