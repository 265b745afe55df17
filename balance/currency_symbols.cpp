// SPDX-License-Identifier: MIT
#include "balance/currency_symbols.h"

#include <algorithm>

namespace {

struct OtherNames {
    const char16_t *isoCode;
    std::initializer_list<const char16_t *> symbols;
};

// Symbols that the C library or ICU write where Qt's data has another one for the currency.
const OtherNames kOtherNames[] = {
    { u"ALL", { u"L" } },          { u"AWG", { u"ƒ", u"Afl." } }, { u"CAD", { u"$" } },
    { u"CNY", { u"元", u"CN¥" } }, { u"DKK", { u"kr." } },        { u"ERN", { u"Nfk" } },
    { u"ETB", { u"Br" } },         { u"EUR", { u"€" } },          { u"IRR", { u"ریال" } },
    { u"ISK", { u"kr" } },         { u"LKR", { u"රු", u"Rs" } },   { u"MAD", { u"ⴷ.ⵎ" } },
    { u"MKD", { u"ден" } },        { u"MUR", { u"₨" } },          { u"MVR", { u"ރ." } },
    { u"NPR", { u"रू" } },          { u"PGK", { u"K" } },          { u"PKR", { u"Rs" } },
    { u"RON", { u"Lei" } },        { u"RSD", { u"дин" } },        { u"RWF", { u"FRw" } },
    { u"TJS", { u"руб" } },        { u"TWD", { u"NT$" } },        { u"UAH", { u"грн." } },
    { u"USD", { u"$", u"US$" } },  { u"XAF", { u"FCFA" } },       { u"XOF", { u"CFA" } },
};

void add(QStringList &names, const QString &name, bool withFullStop = true)
{
    if (name.isEmpty())
        return;
    // One program writes "kr." where another writes "kr": both or neither.
    const QString other = !withFullStop ? name
        : name.endsWith(u'.')           ? name.chopped(1)
                                        : name + u'.';
    for (const QString &variant : { name, other }) {
        if (!variant.isEmpty() && !names.contains(variant))
            names << variant;
    }
}

} // namespace

CurrencySymbols currencySymbols(const QString &foldedSymbol, const QString &isoCode)
{
    CurrencySymbols symbols;
    QStringList &names = symbols.prefixes;
    add(names, foldedSymbol);
    // QLocale writes the ISO code where a locale has no symbol; other formatters may write it too.
    add(names, isoCode, false);
    for (const OtherNames &other : kOtherNames) {
        if (isoCode == other.isoCode) {
            for (const char16_t *symbol : other.symbols)
                add(names, QString::fromUtf16(symbol));
        }
    }
    // Where the locale has no currency, ICU writes the generic currency sign or the ISO code
    // for no currency.
    if (isoCode.isEmpty()) {
        add(names, QStringLiteral("¤"));
        add(names, QStringLiteral("XXX"), false);
    }
    const bool yen = isoCode == u"JPY" || foldedSymbol == u"¥";
    if (yen) {
        // Japanese text writes the yen as ¥ or ￥ (folded to ¥), or as \, which Japanese keyboards
        // type for the yen key and Japanese fonts draw as ¥; or as 円 after the amount.
        add(names, QStringLiteral("¥"), false);
        add(names, QStringLiteral("\\"), false);
    }
    const auto longestFirst
        = [](const QString &a, const QString &b) { return a.size() > b.size(); };
    std::stable_sort(names.begin(), names.end(), longestFirst);
    symbols.suffixes = names;
    if (yen)
        symbols.suffixes << QStringLiteral("円");
    return symbols;
}
