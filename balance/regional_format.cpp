// SPDX-License-Identifier: MIT
#include "balance/regional_format.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

bool isBidiMark(char16_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2066 && c <= 0x2069);
}

// Brings the many ways of writing one character to a single form: full-width ASCII as a Japanese
// input method enters it, the no-break and thin spaces and the apostrophes used for grouping,
// the true minus sign. Bidirectional marks carry no meaning in a number and are dropped.
template<typename Output>
void fold(QStringView text, Output &out)
{
    for (QChar ch : text) {
        char16_t c = ch.unicode();
        if (c < 0x80) {
            out.append(ch);
            continue;
        }
        if (isBidiMark(c))
            continue;
        if (c >= 0xFF01 && c <= 0xFF5E) {
            c -= 0xFEE0;
        } else {
            switch (c) {
            case 0x3000:
            case 0x00A0:
            case 0x2007:
            case 0x2009:
            case 0x202F: c = u' '; break;
            case 0x2019: c = u'\''; break;
            case 0x2212: c = u'-'; break;
            case 0xFFE5: c = 0x00A5; break; // ￥ -> ¥
            case 0xFFE0: c = 0x00A2; break; // ￠ -> ¢
            case 0xFFE1: c = 0x00A3; break; // ￡ -> £
            case 0xFFE6: c = 0x20A9; break; // ￦ -> ₩
            default: break;
            }
        }
        out.append(QChar(c));
    }
}

QString folded(QStringView text)
{
    QString out;
    fold(text, out);
    return out.trimmed();
}

QChar singleChar(const QString &text, QChar fallback)
{
    return text.size() == 1 ? text.front() : fallback;
}

// A decimal digit of any script at position i (ASCII, full-width after folding, the locale's
// own such as Arabic-Indic, or one outside the BMP): its value and its length in UTF-16 units.
struct Digit {
    int value = -1;
    qsizetype length = 0;
};
Digit digitAt(QStringView text, qsizetype i)
{
    if (i >= text.size())
        return {};
    const char16_t c = text[i].unicode();
    if (unsigned(c) - u'0' < 10u)
        return { c - u'0', 1 };
    if (c < 0x80)
        return {};
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        const char32_t code = QChar::surrogateToUcs4(c, text[i + 1].unicode());
        return QChar::isDigit(code) ? Digit { QChar::digitValue(code), 2 } : Digit {};
    }
    return QChar::isDigit(c) ? Digit { QChar::digitValue(c), 1 } : Digit {};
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

struct RegionalFormat::Number {
    std::string mantissa; // ASCII: the integer digits, then '.' and the fraction digits if any
    size_t integerDigits = 0;
    long long exponent = 0;

    std::optional<double> value(bool negative) const
    {
        std::string withExponent;
        std::string_view plain = mantissa;
        if (exponent != 0) {
            withExponent = mantissa + 'e' + std::to_string(exponent);
            plain = withExponent;
        }
        double result = 0;
        const char *end = plain.data() + plain.size();
        const auto [ptr, ec] = std::from_chars(plain.data(), end, result);
        if (ec == std::errc::result_out_of_range) {
            // Out of range is either too large (refused) or so small that it rounds to zero.
            const auto first = static_cast<long long>(mantissa.find_first_not_of("0."));
            const long long leading = first < static_cast<long long>(integerDigits)
                ? static_cast<long long>(integerDigits) - first - 1
                : static_cast<long long>(integerDigits) - first; // skip the '.' before it
            if (leading + exponent < 0)
                return negative ? -0.0 : 0.0;
            return std::nullopt;
        }
        if (ec != std::errc() || ptr != end || !std::isfinite(result))
            return std::nullopt;
        // Rounding to nearest is symmetric, so negating afterwards is exact.
        return negative ? -result : result;
    }
};

RegionalFormat::RegionalFormat(const QLocale &locale)
    : m_locale(locale.language() == QLocale::C ? QLocale(QLocale::Japanese, QLocale::Japan)
                                               : locale)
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

    // QLocale writes the ISO code where a locale has no symbol; other formatters may write it too.
    const QString symbol = folded(m_locale.currencySymbol(QLocale::CurrencySymbol));
    const QString isoCode = m_locale.currencySymbol(QLocale::CurrencyIsoCode);
    for (const QString &name : { symbol, isoCode }) {
        if (!name.isEmpty() && !m_symbols.contains(name))
            m_symbols << name;
    }
    const bool yen = isoCode == u"JPY" || symbol == u"¥";
    if (yen) {
        // Japanese text writes the yen as ¥ or ￥ (folded to ¥), or as \, which Japanese keyboards
        // type for the yen key and Japanese fonts draw as ¥; or as 円 after the amount.
        for (const QString &variant : { QStringLiteral("¥"), QStringLiteral("\\") }) {
            if (!m_symbols.contains(variant))
                m_symbols << variant;
        }
    }
    m_suffixSymbols = m_symbols;
    if (yen)
        m_suffixSymbols << QStringLiteral("円");

    m_exponents = { QStringLiteral("E"), QStringLiteral("e") };
    const QString exponential = folded(m_locale.exponential());
    if (!exponential.isEmpty() && !m_exponents.contains(exponential))
        m_exponents << exponential;

    m_decimal = singleChar(folded(m_locale.decimalPoint()), u'.');
    QString group;
    fold(m_locale.groupSeparator(), group); // not trimmed: the separator may be a space
    m_group = singleChar(group, QChar());
}

std::optional<double> RegionalFormat::toDouble(QStringView text) const
{
    QVarLengthArray<QChar, 64> buffer;
    fold(text, buffer);
    QStringView rest = QStringView(buffer.constData(), buffer.size()).trimmed();

    // Signs and symbols may stand on either side of the number, each at most once; parentheses
    // around the whole text are the accounting form of a negative amount.
    bool negative = false;
    bool signSeen = false;
    bool symbolSeen = false;
    if (rest.size() >= 2 && rest.front() == u'(' && rest.back() == u')') {
        negative = signSeen = true;
        rest = rest.sliced(1, rest.size() - 2);
    }
    const auto takeAffix = [&](bool suffix) {
        for (;;) {
            if (!rest.isEmpty() && rest.front().isSpace())
                rest = rest.sliced(1);
            else if (!signSeen && takeSign(rest, negative))
                signSeen = true;
            else if (!symbolSeen && takeSymbol(rest, suffix))
                symbolSeen = true;
            else
                return;
        }
    };

    takeAffix(false);
    const std::optional<Number> number = takeNumber(rest);
    if (!number)
        return std::nullopt;
    takeAffix(true);
    if (!rest.isEmpty())
        return std::nullopt;
    return number->value(negative);
}

std::optional<RegionalFormat::Number> RegionalFormat::takeNumber(QStringView &rest) const
{
    Number number;
    qsizetype i = 0;
    // Grouping is accepted between two digits of the integer part, wherever it stands.
    for (;;) {
        if (const Digit digit = digitAt(rest, i); digit.value >= 0) {
            number.mantissa += char('0' + digit.value);
            i += digit.length;
        } else if (i < rest.size() && rest[i] == m_group && !number.mantissa.empty()
                   && digitAt(rest, i + 1).value >= 0) {
            ++i;
        } else {
            break;
        }
    }
    number.integerDigits = number.mantissa.size();
    if (i < rest.size() && rest[i] == m_decimal) {
        ++i;
        Digit digit;
        while ((digit = digitAt(rest, i)).value >= 0) {
            if (number.mantissa.size() == number.integerDigits)
                number.mantissa += '.';
            number.mantissa += char('0' + digit.value);
            i += digit.length;
        }
    }
    if (number.mantissa.empty())
        return std::nullopt;

    for (const QString &exponential : m_exponents) {
        if (!rest.sliced(i).startsWith(exponential))
            continue;
        qsizetype j = i + exponential.size();
        const bool negativeExponent = j < rest.size() && rest[j] == u'-';
        if (j < rest.size() && (rest[j] == u'-' || rest[j] == u'+'))
            ++j;
        if (digitAt(rest, j).value < 0)
            break; // not an exponent; what is left makes the caller refuse the text
        long long exponent = 0;
        for (Digit digit; (digit = digitAt(rest, j)).value >= 0; j += digit.length)
            exponent = std::min(exponent * 10 + digit.value, kExponentCap);
        number.exponent = negativeExponent ? -exponent : exponent;
        i = j;
        break;
    }
    rest = rest.sliced(i);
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
    const QString amount = amountText(std::abs(value));
    // A small negative amount that rounds to zero must not read as a negative zero.
    const Affixes &affixes = value < 0 && amount != m_zeroAmount ? m_negative : m_positive;
    QString text;
    text.reserve(affixes.prefix.size() + amount.size() + affixes.suffix.size());
    text.append(affixes.prefix).append(amount).append(affixes.suffix);
    return text;
}

QString RegionalFormat::amountText(double magnitude) const
{
    // Typed amounts are whole numbers; QLocale writes those faster as integers, to the same text.
    if (magnitude < kExactIntegers && magnitude == std::trunc(magnitude))
        return m_locale.toString(static_cast<qlonglong>(magnitude)) + m_zeroFraction;
    return m_locale.toString(magnitude, 'f', m_decimals);
}
