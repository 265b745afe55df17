// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// The editing rules of the two amount fields, as operations on a text and its selection. The
// windows wire them to their events; the number pad edits through them as well.
namespace AmountField {

// A typed key as the field sees it before inserting it: a signed 16-bit character code, where 0
// means no key. Double-byte characters (full-width, kana, kanji) have negative codes.
using KeyCode = std::int16_t;
inline constexpr KeyCode kNoKey = 0;

// An ASCII character keeps its code; any other character counts as double-byte.
KeyCode keyCodeOf(QChar typed);

// Refuses the space and every printable single-byte character but the digits; lets control
// keys (codes below 32) and double-byte characters (negative codes) through.
KeyCode filterKey(KeyCode code);

// A field holding exactly "0" is emptied after any change, so a lone zero never stands.
bool isLoneZero(QStringView text);

struct Selection {
    qsizetype start = 0;
    qsizetype length = 0;
};
Selection selectAll(QStringView text);

QString appendDigit(QStringView text, QChar digit);

// The text without its last character (a surrogate pair counts as one), or nothing when the
// text is empty: the caller beeps then.
std::optional<QString> deleteLast(QStringView text);

} // namespace AmountField
