// SPDX-License-Identifier: MIT
#pragma once

#include "balance/color_value.h"

#include <QString>
#include <QStringView>

class RegionalFormat;

enum class OutcomeKind { Surplus, Deficit, Zero };

// What a calculation hands back. When it does not proceed, nothing else in it is meaningful and
// the caller changes nothing.
struct BalanceOutcome {
    bool proceeds = false;
    bool incomeWarning = false; // the income amount is at or beyond the precision limit
    bool expenseWarning = false;
    OutcomeKind kind = OutcomeKind::Zero;
    QString resultText;
    ColorValue resultColor = 0;
    QString incomeText; // the amounts rewritten in currency form
    QString expenseText;
};

namespace BalanceText {
inline constexpr QStringView surplusSuffix = u"の黒字です。";
inline constexpr QStringView deficitSuffix = u"の赤字です。";
// The backslash is U+005C, which Japanese fonts draw as a yen sign.
inline constexpr QStringView zero = u"差し引き\\0です。";
// A difference too large for a double: the kind is known, the amount is not.
inline constexpr QStringView surplusBeyondRange = u"計算できる範囲を超える黒字です。";
inline constexpr QStringView deficitBeyondRange = u"計算できる範囲を超える赤字です。";
inline constexpr QStringView precisionWarning = u"15桁までしか正確に計算できません。";
inline constexpr QStringView precisionWarningTitle = u"エラー";
} // namespace BalanceText

// Amounts at or above this draw the precision warning: a double holds about fifteen digits.
inline constexpr double kPrecisionLimit = 1e15;

// Decides surplus, deficit or zero from the two amount texts, each taken as its currency form
// shows it; the precision warning tests the amount as read. Keeps no state between calls.
BalanceOutcome calculateBalance(QStringView incomeText, QStringView expenseText,
                                const OutcomeColors &colors, const RegionalFormat &format);
