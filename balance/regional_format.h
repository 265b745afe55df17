// SPDX-License-Identifier: MIT
#pragma once

#include "balance/digit_reading.h"
#include "balance/whole_number_writer.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The user's regional number conventions: reads an amount typed, pasted or written earlier in
// currency form, and writes the currency form. QLocale writes currency forms but cannot read
// them back, so the reading side is ours.
class RegionalFormat {
public:
    // The C locale carries no currency; Japanese conventions stand in for it.
    explicit RegionalFormat(const QLocale &locale);

    // Whether the text reads as a number under these conventions.
    bool isNumeric(QStringView text) const { return toDouble(text).has_value(); }

    // The correctly rounded value of a text that reads as a number, finite; nothing otherwise.
    // Besides the locale's own forms it reads those other programs write for it (see
    // readDigits() for the separators), and amounts written with Japanese numerals. A text
    // holding a bidirectional override, embedding or isolate is refused: it would show digits
    // in another order than they are read.
    std::optional<double> toDouble(QStringView text) const;

    // The currency form of a finite value, as QLocale::toCurrencyString writes it (symbol and its
    // place, grouping, the currency's decimals, the negative form), except that a value that
    // rounds to zero never shows a sign.
    QString currency(double value) const;

private:
    std::optional<DecimalNumber> takeNumber(QStringView &rest) const;
    bool takeSymbol(QStringView &rest, bool suffix) const;
    QString amountText(double magnitude) const;

    QLocale m_locale;
    WholeNumberWriter m_wholeNumbers;

    // Writing: what stands around the amount, learnt from QLocale's own currency forms.
    struct Affixes {
        QString prefix;
        QString suffix;
    };
    Affixes m_positive;
    Affixes m_negative;
    int m_decimals = 0;
    QString m_zeroAmount; // "0.00": the amount of a zero, to tell a negative that rounds to it
    QString m_zeroFraction; // ".00": what follows a whole number

    // Reading: folded forms (see fold() in the source) of what the text is matched against.
    QStringList m_symbols;
    QStringList m_suffixSymbols;
    QStringList m_exponents;
    NumberConventions m_conventions;
};
