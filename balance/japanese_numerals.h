// SPDX-License-Identifier: MIT
#pragma once

#include "balance/digit_reading.h"

#include <QStringView>

#include <optional>

// Whether c is one of the Japanese numeral characters: the kanji digits 〇 to 九, the units
// 十 百 千 and the myriads 万 億 兆.
bool isJapaneseNumeral(QChar c);

// Reads an amount written the Japanese way at the start of rest and moves rest past it:
// myriads after Arabic digits as an input method writes them ("3万5千", "1.5億", "1万2,000"),
// or kanji numerals ("一万二千三百四十五", "千"). The myriads must fall from left to right, each
// after a number, and each part after a myriad stays below 10,000; nothing otherwise.
std::optional<DecimalNumber> readJapaneseNumeral(QStringView &rest,
                                                 const NumberConventions &conventions);
