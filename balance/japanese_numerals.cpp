// SPDX-License-Identifier: MIT
#include "balance/japanese_numerals.h"

#include <cstdint>
#include <string>

namespace {

int kanjiDigit(QChar c)
{
    switch (c.unicode()) {
    case u'〇': return 0;
    case u'一': return 1;
    case u'二': return 2;
    case u'三': return 3;
    case u'四': return 4;
    case u'五': return 5;
    case u'六': return 6;
    case u'七': return 7;
    case u'八': return 8;
    case u'九': return 9;
    default: return -1;
    }
}

// The power of ten of 十 百 千, or 0.
int unitPower(QChar c)
{
    return c == u'十' ? 1 : c == u'百' ? 2 : c == u'千' ? 3 : 0;
}

int myriadPower(QChar c)
{
    return c == u'万' ? 4 : c == u'億' ? 8 : c == u'兆' ? 12 : 0;
}

// The part before a myriad, or the last part: "五千三百", "5千", "2,000", "1.5". Its value is
// mantissa × 10^power.
struct Part {
    DecimalNumber number;
    int power = 0;
};

// Kanji digits under 千 百 十 in that order, each unit with an optional digit before it (一 to 九),
// then an optional last digit: "二千十五", "百", "〇" alone.
std::optional<Part> readKanji(QStringView &rest)
{
    int value = 0;
    bool any = false;
    for (const int power : { 3, 2, 1 }) {
        int digit = rest.isEmpty() ? -1 : kanjiDigit(rest.front());
        const qsizetype digitLength = digit >= 0 ? 1 : 0;
        if (rest.size() > digitLength && unitPower(rest[digitLength]) == power) {
            if (digit == 0)
                return std::nullopt; // 〇千
            value += (digit > 0 ? digit : 1) * (power == 3 ? 1000 : power == 2 ? 100 : 10);
            rest = rest.sliced(digitLength + 1);
            any = true;
        }
    }
    if (const int digit = rest.isEmpty() ? -1 : kanjiDigit(rest.front()); digit >= 0) {
        if (digit == 0 && any)
            return std::nullopt; // 〇 stands only alone
        value += digit;
        rest = rest.sliced(1);
        any = true;
    }
    if (!any)
        return std::nullopt;
    std::string digits = std::to_string(value);
    const size_t length = digits.size();
    return Part { DecimalNumber { std::move(digits), length, 0 }, 0 };
}

std::optional<Part> readPart(QStringView &rest, const NumberConventions &conventions)
{
    if (digitAt(rest, 0).value < 0)
        return readKanji(rest);
    std::optional<DecimalNumber> number = readDigits(rest, conventions);
    if (!number)
        return std::nullopt;
    Part part { std::move(*number), 0 };
    if (!rest.isEmpty() && unitPower(rest.front()) > 0) {
        part.power = unitPower(rest.front());
        rest = rest.sliced(1);
    }
    return part;
}

// The value of a whole-number part, if it is below 10,000.
std::optional<std::uint64_t> smallValue(const Part &part)
{
    if (!part.number.isInteger() || part.number.mantissa.size() > 4)
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char digit : part.number.mantissa)
        value = value * 10 + std::uint64_t(digit - '0');
    for (int i = 0; i < part.power; ++i)
        value *= 10;
    return value < 10000 ? std::optional(value) : std::nullopt;
}

} // namespace

bool isJapaneseNumeral(QChar c)
{
    return kanjiDigit(c) >= 0 || unitPower(c) > 0 || myriadPower(c) > 0;
}

std::optional<DecimalNumber> readJapaneseNumeral(QStringView &rest,
                                                 const NumberConventions &conventions)
{
    // The first part may be any number; it is shifted by its unit and its myriad.
    std::optional<Part> first = readPart(rest, conventions);
    if (!first)
        return std::nullopt;
    int lastMyriad = rest.isEmpty() ? 0 : myriadPower(rest.front());
    if (lastMyriad > 0)
        rest = rest.sliced(1);
    DecimalNumber number = std::move(first->number);
    const int shift = first->power + lastMyriad;

    // Later parts, each below 10,000 under a smaller myriad, add up to less than 10^lastMyriad.
    std::uint64_t lower = 0;
    while (lastMyriad > 0 && number.isInteger() && !rest.isEmpty()
           && (digitAt(rest, 0).value >= 0 || isJapaneseNumeral(rest.front()))) {
        QStringView probe = rest;
        const std::optional<Part> part = readPart(probe, conventions);
        const std::optional<std::uint64_t> value = part ? smallValue(*part) : std::nullopt;
        if (!value)
            return std::nullopt;
        const int myriad = probe.isEmpty() ? 0 : myriadPower(probe.front());
        if (myriad >= lastMyriad)
            return std::nullopt; // 3万万, 1万2億
        if (myriad == 0 && !probe.isEmpty() && unitPower(probe.front()) > 0)
            return std::nullopt;
        std::uint64_t scaled = *value;
        for (int i = 0; i < myriad; ++i)
            scaled *= 10;
        lower += scaled;
        rest = myriad > 0 ? probe.sliced(1) : probe;
        if (myriad == 0)
            break;
        lastMyriad = myriad;
    }

    if (lower > 0) {
        std::string low = std::to_string(lower);
        number.mantissa.append(size_t(shift) - low.size(), '0').append(low);
        number.integerDigits = number.mantissa.size();
    } else {
        number.exponent = shift;
    }
    return number;
}
