// SPDX-License-Identifier: MIT
#include "balance/digit_reading.h"

#include <QVarLengthArray>

#include <charconv>
#include <cmath>

namespace {

constexpr char16_t kArabicDecimal = 0x066B; // ٫
constexpr char16_t kArabicGroup = 0x066C; // ٬

bool mayGroup(QChar c, const NumberConventions &conventions)
{
    return c == u',' || c == u'.' || c == u' ' || c == u'\'' || c == kArabicGroup
        || c == conventions.group;
}

bool mayBeDecimal(QChar c, const NumberConventions &conventions)
{
    return c == u',' || c == u'.' || c == kArabicDecimal || c == conventions.decimal
        || (c == conventions.cifrao && !c.isNull());
}

// Where the locale's separators are Arabic, other programs write the full stop and the comma.
bool isLocaleDecimal(QChar c, const NumberConventions &conventions)
{
    return c == conventions.decimal || (conventions.decimal == kArabicDecimal && c == u'.');
}

bool isLocaleGroup(QChar c, const NumberConventions &conventions)
{
    return c == conventions.group || (conventions.group == kArabicGroup && c == u',');
}

} // namespace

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

std::optional<double> DecimalNumber::value(bool negative) const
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

std::optional<DecimalNumber> readDigits(QStringView &rest, const NumberConventions &conventions)
{
    // Runs of digits, each pair split by one separator that a digit follows.
    std::string digits;
    QVarLengthArray<size_t, 8> runEnds;
    QVarLengthArray<QChar, 8> separators;
    qsizetype i = 0;
    for (;;) {
        if (i < rest.size() && unsigned(rest[i].unicode()) - u'0' < 10u) {
            digits += char(rest[i].unicode());
            ++i;
        } else if (const Digit digit = digitAt(rest, i); digit.value >= 0) {
            digits += char('0' + digit.value);
            i += digit.length;
        } else if (!digits.empty() && i < rest.size()
                   && (mayGroup(rest[i], conventions) || mayBeDecimal(rest[i], conventions))
                   && digitAt(rest, i + 1).value >= 0) {
            runEnds.append(digits.size());
            separators.append(rest[i]);
            ++i;
        } else {
            break;
        }
    }
    if (digits.empty())
        return std::nullopt;
    runEnds.append(digits.size());

    const auto runLength
        = [&](qsizetype run) { return runEnds[run] - (run > 0 ? runEnds[run - 1] : 0); };
    // Whether runs 0..last form one grouped integer: one separator throughout, and whole groups
    // after the first separator. The first group may be longer, as QLocale writes "1234 567" in
    // some locales; a leading zero is never grouped.
    const auto grouped = [&](qsizetype last) {
        if (last == 0)
            return true;
        const QChar group = separators[0];
        if (!mayGroup(group, conventions) || digits[0] == '0')
            return false;
        // Indian grouping (3, then 2s) cannot hide a decimal separator, so it is read everywhere.
        for (const auto &[lowest, higher] :
             { std::pair(3, 3), std::pair(3, 2),
               std::pair(conventions.lowestGroup, conventions.higherGroups) }) {
            bool fits = runLength(last) == size_t(lowest);
            for (qsizetype run = 1; fits && run < last; ++run)
                fits = separators[run] == group && runLength(run) == size_t(higher);
            if (fits)
                return true;
        }
        return false;
    };

    DecimalNumber number;
    const qsizetype count = separators.size();
    if (count == 0) {
        number.integerDigits = digits.size();
        number.mantissa = std::move(digits);
        rest = rest.sliced(i);
        return number;
    }
    const bool asGroups = grouped(count);
    const bool asDecimal = mayBeDecimal(separators[count - 1], conventions) && grouped(count - 1)
        && (count == 1 || separators[0] != separators[count - 1]);
    if (!asGroups && !asDecimal)
        return std::nullopt;
    // Two readings and a separator that the locale does not write ("1.234" in France): refused.
    const QChar last = separators[count - 1];
    if (asGroups && asDecimal && !isLocaleDecimal(last, conventions)
        && !isLocaleGroup(last, conventions))
        return std::nullopt;

    number.mantissa = std::move(digits);
    number.integerDigits = number.mantissa.size();
    if (asDecimal && (!asGroups || isLocaleDecimal(last, conventions))) {
        number.integerDigits = runEnds[count - 1];
        number.mantissa.insert(number.integerDigits, 1, '.');
    }
    rest = rest.sliced(i);
    return number;
}
