// SPDX-License-Identifier: MIT
#include "balance/regional_format.h"

#include "balance/currency_symbols.h"
#include "balance/japanese_numerals.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// Marks that real currency forms carry around a number; they change no order within it.
bool isBidiMark(char16_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F;
}

// Overrides, embeddings and isolates reorder what is shown: "\u202E321\u202C" shows as 123.
bool isBidiControl(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Brings the many ways of writing one character to a single form: full-width ASCII as a Japanese
// input method enters it, the no-break and thin spaces and the apostrophes used for grouping,
// the true minus sign. Bidirectional marks carry no meaning in a number and are dropped.
// Writes at most text.size() characters to out; returns how many, or -1 for a bidirectional
// control.
qsizetype fold(QStringView text, QChar *out)
{
    QChar *const start = out;
    for (QChar ch : text) {
        char16_t c = ch.unicode();
        if (c < 0x80) {
            *out++ = ch;
            continue;
        }
        if (isBidiMark(c))
            continue;
        if (isBidiControl(c))
            return -1;
        if (c >= 0xFF01 && c <= 0xFF5E) {
            c -= 0xFEE0;
        } else {
            switch (c) {
            case 0x3000:
            case 0x00A0:
            case 0x2007:
            case 0x2009:
            case 0x202F: c = u' '; break;
            case 0x2018:
            case 0x2019:
            case 0x02BC:
            case 0x00B4:
            case 0x02B9: c = u'\''; break;
            case 0x2212: c = u'-'; break;
            case 0xFFE5: c = 0x00A5; break; // ￥ -> ¥
            case 0xFFE0: c = 0x00A2; break; // ￠ -> ¢
            case 0xFFE1: c = 0x00A3; break; // ￡ -> £
            case 0xFFE6: c = 0x20A9; break; // ￦ -> ₩
            default: break;
            }
        }
        *out++ = QChar(c);
    }
    return out - start;
}

QString folded(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    out.truncate(std::max<qsizetype>(0, fold(text, out.data())));
    return out.trimmed();
}

QChar singleChar(const QString &text, QChar fallback)
{
    return text.size() == 1 ? text.front() : fallback;
}

qsizetype countDigits(QStringView text, qsizetype *first, qsizetype *end)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size();) {
        const Digit digit = digitAt(text, i);
        if (digit.value < 0) {
            ++i;
            continue;
        }
        if (count++ == 0)
            *first = i;
        i += digit.length;
        *end = i;
    }
    return count;
}

bool takeSign(QStringView &rest, bool &negative)
{
    if (rest.isEmpty() || (rest.front() != u'-' && rest.front() != u'+'))
        return false;
    negative = rest.front() == u'-';
    rest = rest.sliced(1);
    return true;
}

// Far beyond any exponent that can still give a finite, non-zero double, yet safe to add to.
constexpr long long kExponentCap = 1'000'000'000'000;
// Whole numbers below this are doubles exactly and fit a qlonglong.
constexpr double kExactIntegers = 9007199254740992.0; // 2^53

} // namespace

RegionalFormat::RegionalFormat(const QLocale &locale)
    : m_locale(locale.language() == QLocale::C ? QLocale(QLocale::Japanese, QLocale::Japan)
                                               : locale)
    , m_wholeNumbers(m_locale)
{
    // QLocale writes the amount between a prefix and a suffix that hold the symbol and the sign;
    // learn them, and the currency's decimals, from its forms of 1 and -1.
    const auto learn = [this](double sample, Affixes &affixes) {
        const QString form = m_locale.toCurrencyString(sample);
        qsizetype first = 0;
        qsizetype end = 0;
        const qsizetype digits = countDigits(form, &first, &end);
        affixes = { form.first(first), form.sliced(end) };
        return digits;
    };
    m_decimals = std::max<int>(0, int(learn(1.0, m_positive)) - 1);
    learn(-1.0, m_negative);
    m_zeroAmount = m_locale.toString(0.0, 'f', m_decimals);
    m_zeroFraction = m_zeroAmount.sliced(m_locale.toString(0LL).size());

    const CurrencySymbols symbols
        = currencySymbols(folded(m_locale.currencySymbol(QLocale::CurrencySymbol)),
                          m_locale.currencySymbol(QLocale::CurrencyIsoCode));
    m_symbols = symbols.prefixes;
    m_suffixSymbols = symbols.suffixes;

    m_exponents = { QStringLiteral("E"), QStringLiteral("e") };
    const QString exponential = folded(m_locale.exponential());
    if (!exponential.isEmpty() && !m_exponents.contains(exponential))
        m_exponents << exponential;

    m_conventions.decimal = singleChar(folded(m_locale.decimalPoint()), u'.');
    QString group = m_locale.groupSeparator(); // not trimmed: the separator may be a space
    group.truncate(std::max<qsizetype>(0, fold(group, group.data())));
    m_conventions.group = singleChar(group, QChar());
    if (m_locale.currencySymbol(QLocale::CurrencyIsoCode) == u"CVE")
        m_conventions.cifrao = u'$';
    m_conventions.lowestGroup = m_wholeNumbers.lowestGroup();
    m_conventions.higherGroups = m_wholeNumbers.higherGroups();
}

std::optional<double> RegionalFormat::toDouble(QStringView text) const
{
    QVarLengthArray<QChar, 64> buffer(text.size());
    const qsizetype length = fold(text, buffer.data());
    if (length < 0)
        return std::nullopt;
    QStringView rest = QStringView(buffer.constData(), length).trimmed();

    // A sign and a symbol may stand on either side of the number, each at most once, in either
    // order ("-¥5", "¥-5", "5- CHF"); parentheses are the accounting form of a negative amount and
    // may leave the symbol outside ("(180,00) EUR").
    bool negative = false;
    bool signSeen = false;
    bool symbolSeen = false;
    bool opened = false;
    bool closed = false;
    const auto takeAffix = [&](bool suffix) {
        while (!rest.isEmpty()) {
            const QChar c = rest.front();
            if (c.isSpace()) {
                rest = rest.sliced(1);
            } else if (!signSeen
                       && (suffix ? opened && !closed && c == u')' : !opened && c == u'(')) {
                opened = true;
                closed = suffix;
                rest = rest.sliced(1);
            } else if (!signSeen && !opened && takeSign(rest, negative)) {
                signSeen = true;
            } else if (!symbolSeen && takeSymbol(rest, suffix)) {
                symbolSeen = true;
            } else {
                return;
            }
        }
    };

    takeAffix(false);
    const std::optional<DecimalNumber> number = takeNumber(rest);
    if (!number)
        return std::nullopt;
    takeAffix(true);
    if (!rest.isEmpty() || opened != closed)
        return std::nullopt;
    return number->value(negative || opened);
}

std::optional<DecimalNumber> RegionalFormat::takeNumber(QStringView &rest) const
{
    QStringView after = rest;
    std::optional<DecimalNumber> number = readDigits(after, m_conventions);
    if (!after.isEmpty() && isJapaneseNumeral(after.front()))
        return readJapaneseNumeral(rest, m_conventions);
    if (!number)
        return std::nullopt;

    for (const QString &exponential : m_exponents) {
        if (!after.startsWith(exponential))
            continue;
        qsizetype j = exponential.size();
        const bool negativeExponent = j < after.size() && after[j] == u'-';
        if (j < after.size() && (after[j] == u'-' || after[j] == u'+'))
            ++j;
        if (digitAt(after, j).value < 0)
            break; // not an exponent; what is left makes the caller refuse the text
        long long exponent = 0;
        for (Digit digit; (digit = digitAt(after, j)).value >= 0; j += digit.length)
            exponent = std::min(exponent * 10 + digit.value, kExponentCap);
        number->exponent = negativeExponent ? -exponent : exponent;
        after = after.sliced(j);
        break;
    }
    rest = after;
    return number;
}

bool RegionalFormat::takeSymbol(QStringView &rest, bool suffix) const
{
    if (rest.isEmpty())
        return false;
    for (const QString &symbol : suffix ? m_suffixSymbols : m_symbols) {
        if (rest.front() == symbol.front() && rest.startsWith(symbol)) {
            rest = rest.sliced(symbol.size());
            return true;
        }
    }
    return false;
}

QString RegionalFormat::currency(double value) const
{
    Q_ASSERT(std::isfinite(value));
    const double magnitude = std::abs(value);
    QString text;
    // Typed amounts are whole numbers: written directly, with no rounding and no sign for zero.
    if (m_wholeNumbers.isUsable() && magnitude < kExactIntegers
        && magnitude == std::trunc(magnitude)) {
        const Affixes &affixes = value < 0 ? m_negative : m_positive;
        // Room for the result sentence's suffix too, which the calculation appends.
        text.reserve(affixes.prefix.size() + 40 + m_zeroFraction.size() + affixes.suffix.size()
                     + 8);
        text.append(affixes.prefix);
        m_wholeNumbers.append(text, static_cast<std::uint64_t>(magnitude));
        text.append(m_zeroFraction).append(affixes.suffix);
        return text;
    }
    const QString amount = amountText(magnitude);
    // A small negative amount that rounds to zero must not read as a negative zero.
    const Affixes &affixes = value < 0 && amount != m_zeroAmount ? m_negative : m_positive;
    text.reserve(affixes.prefix.size() + amount.size() + affixes.suffix.size() + 8);
    text.append(affixes.prefix).append(amount).append(affixes.suffix);
    return text;
}

QString RegionalFormat::amountText(double magnitude) const
{
    // QLocale writes whole numbers faster as integers, to the same text.
    if (magnitude < kExactIntegers && magnitude == std::trunc(magnitude))
        return m_locale.toString(static_cast<qlonglong>(magnitude)) + m_zeroFraction;
    return m_locale.toString(magnitude, 'f', m_decimals);
}
