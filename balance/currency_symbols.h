// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// The names an amount in the locale's currency may carry: the locale's own symbol and ISO code,
// and the symbols that other programs' locale data (the C library's, other CLDR versions) write
// for the same currency. Symbols of other currencies are never among them. Longest first, so
// that "NT$" is matched before "$". Takes the symbol already folded as RegionalFormat folds text.
struct CurrencySymbols {
    QStringList prefixes;
    QStringList suffixes; // prefixes, and 円 for the yen
};
CurrencySymbols currencySymbols(const QString &foldedSymbol, const QString &isoCode);
