// SPDX-License-Identifier: MIT
#pragma once

#include <QChar>
#include <QStringView>

#include <optional>
#include <string>

// A number read from text, kept as decimal digits so that its double is rounded only once.
struct DecimalNumber {
    std::string mantissa; // ASCII: the integer digits, then '.' and the fraction digits if any
    size_t integerDigits = 0;
    long long exponent = 0;

    bool isInteger() const { return mantissa.size() == integerDigits; }
    // The correctly rounded double, or nothing when it is too large for one.
    std::optional<double> value(bool negative) const;
};

// The separators a locale writes, folded (see RegionalFormat), and its digit group sizes: the
// group next to the decimal point, then the groups above it (3 and 3, or 3 and 2 in India).
struct NumberConventions {
    QChar decimal = u'.';
    QChar group = u',';
    int lowestGroup = 3;
    int higherGroups = 3;
    QChar cifrao; // '$' where the currency is the Cape Verdean escudo, which writes 1 234$50
};

// A decimal digit of any script at position i: its value (-1 for none) and its UTF-16 length.
struct Digit {
    int value = -1;
    qsizetype length = 0;
};
Digit digitAt(QStringView text, qsizetype i);

// Reads the digits at the start of rest, with their group separators and decimal separator,
// and moves rest past them. The separators must allow the digits one reading: a group separator
// counts only where a whole group follows it, and a decimal separator stands at most once,
// after every group separator. Where both a grouped and a decimal reading fit ("1.234"), the
// locale's own convention decides, and a separator the locale does not write is refused.
// Nothing when no reading fits; rest is then left as it was.
std::optional<DecimalNumber> readDigits(QStringView &rest, const NumberConventions &conventions);
