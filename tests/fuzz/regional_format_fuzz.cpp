// SPDX-License-Identifier: MIT
// Properties of the regional number layer over any input, each of which a faulty reader breaks:
// - the round trip: a text that reads gives a finite value, and its currency form reads back as
//   the value that form shows, and is then written the same way;
// - a value written by the locale (its currency form, its number with and without grouping) or
//   the Japanese way (myriads after digits, kanji numerals) reads as that value, or, for all but
//   the currency form, not at all: never as another value;
// - reading is linear: the input repeated past 100,000 characters is read well within the run's
//   timeout (-timeout in the test), where a quadratic reader takes minutes.
#include "balance/regional_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool condition, const char *what, const QString &text)
{
    if (!condition) {
        std::fprintf(stderr, "%s: \"%s\"\n", what, text.toUtf8().constData());
        std::abort();
    }
}

struct Locale {
    QLocale locale;
    RegionalFormat format;
    int decimals; // of the currency, as QLocale writes it

    explicit Locale(const QLocale &qlocale)
        : locale(qlocale.language() == QLocale::C ? QLocale(QLocale::Japanese, QLocale::Japan)
                                                  : qlocale)
        , format(qlocale)
    {
        const QString one = locale.toCurrencyString(1.0);
        const qsizetype point = one.indexOf(locale.decimalPoint());
        decimals = 0;
        for (qsizetype i = point + 1; point >= 0 && i < one.size() && one[i].isDigit(); ++i)
            ++decimals;
    }
};

// The value a plain decimal text shows, read by the standard library alone.
double shown(double value, int decimals)
{
    const QByteArray plain = QByteArray::number(value, 'f', decimals);
    double result = 0;
    std::from_chars(plain.constData(), plain.constData() + plain.size(), result);
    return result;
}

// The Japanese forms of a whole number below 10^16: "1億2345万6789", or "一億二千三百四十五万…".
QString myriads(std::uint64_t value, bool kanji, bool fullWidth)
{
    static const char16_t *const units[] = { u"", u"万", u"億", u"兆" };
    QString text;
    for (int myriad = 3; myriad >= 0; --myriad) {
        std::uint64_t scale = 1;
        for (int i = 0; i < myriad; ++i)
            scale *= 10000;
        const auto part = int(value / scale % 10000);
        if (part == 0 && !(myriad == 0 && text.isEmpty()))
            continue;
        if (!kanji) {
            QString digits = QString::number(part);
            if (fullWidth) {
                for (QChar &c : digits)
                    c = QChar(c.unicode() + 0xFEE0);
            }
            text += digits;
        } else if (part == 0) {
            text += u'〇';
        } else {
            static const char16_t digits[] = u"〇一二三四五六七八九";
            static const char16_t powers[] = u"千百十";
            for (int place = 0, divisor = 1000; divisor > 0; ++place, divisor /= 10) {
                const int digit = part / divisor % 10;
                if (digit == 0)
                    continue;
                if (divisor == 1 || digit > 1)
                    text += QChar(digits[digit]);
                if (divisor > 1)
                    text += QChar(powers[place]);
            }
        }
        text += QString::fromUtf16(units[myriad]);
    }
    return text;
}

void checkForms(const Locale &locale, double value)
{
    const RegionalFormat &format = locale.format;
    // The round trip from a value.
    const QString once = format.currency(value);
    const std::optional<double> reread = format.toDouble(once);
    check(reread.has_value(), "currency form does not read back", once);
    check(*reread == shown(value, locale.decimals), "currency form read as another value", once);
    check(format.currency(*reread) == once, "currency form does not round-trip", once);

    for (int decimals = 0; decimals <= 3; ++decimals) {
        QLocale plain = locale.locale;
        for (bool grouped : { true, false }) {
            plain.setNumberOptions(grouped ? QLocale::DefaultNumberOptions
                                           : QLocale::OmitGroupSeparator);
            const QString text = plain.toString(value, 'f', decimals);
            const std::optional<double> reading = format.toDouble(text);
            check(!reading || *reading == shown(value, decimals), "number read as another value",
                  text);
        }
    }

    const double magnitude = std::abs(value);
    if (magnitude < 1e16 && magnitude == std::trunc(magnitude)) {
        const auto whole = static_cast<std::uint64_t>(magnitude);
        for (const QString &text : { myriads(whole, false, false), myriads(whole, false, true),
                                     myriads(whole, true, false) }) {
            const std::optional<double> reading = format.toDouble(text);
            check(reading.has_value(), "Japanese form refused", text);
            check(*reading == magnitude, "Japanese form read as another value", text);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const std::array locales = {
        Locale(QLocale("ja_JP")), Locale(QLocale("en_US")), Locale(QLocale("de_DE")),
        Locale(QLocale("fr_FR")), Locale(QLocale("de_CH")), Locale(QLocale("en_IN")),
        Locale(QLocale("ar_EG")), Locale(QLocale::c()),     Locale(QLocale("es_ES")),
        Locale(QLocale("co_FR")), Locale(QLocale("pt_CV")), Locale(QLocale("ee_GH")),
    };
    if (size == 0)
        return 0;
    const Locale &locale = locales[(data[0] & 0x3f) % locales.size()];
    const RegionalFormat &format = locale.format;
    // The high bit of the first byte reads the rest as UTF-16, which reaches lone surrogates.
    const auto *text = reinterpret_cast<const char *>(data + 1);
    const QString input = data[0] & 0x80
        ? QString(reinterpret_cast<const QChar *>(text), qsizetype((size - 1) / 2))
        : QString::fromUtf8(text, qsizetype(size - 1));

    // The rest as a value: its first eight bytes as a double, or as a whole number.
    if (size >= 9) {
        double value = 0;
        std::memcpy(&value, data + 1, sizeof value);
        if (data[0] & 0x40) {
            std::uint64_t bits = 0;
            std::memcpy(&bits, data + 1, sizeof bits);
            value = double(bits % 10'000'000'000'000'000ULL) * (bits >> 63 ? -1 : 1);
        }
        if (std::isfinite(value))
            checkForms(locale, value);
    }

    if (const std::optional<double> value = format.toDouble(input)) {
        check(std::isfinite(*value), "conversion gave a non-finite value", input);
        const QString once = format.currency(*value);
        const std::optional<double> reread = format.toDouble(once);
        check(reread.has_value(), "currency form does not read back", once);
        check(format.currency(*reread) == once, "currency form does not round-trip", once);
    }

    // Every 256th input is also read repeated to a long text (counted, so that the fuzzer cannot
    // steer towards the slow path).
    static unsigned calls = 0;
    if (!input.isEmpty() && ++calls % 256 == 0) {
        QString longText;
        longText.reserve(100'000 + input.size());
        while (longText.size() < 100'000)
            longText += input;
        (void)format.toDouble(longText);
    }
    return 0;
}
