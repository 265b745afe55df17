// SPDX-License-Identifier: MIT
#include "balance/balance_calculation.h"

#include "balance/regional_format.h"

#include <cmath>

namespace {

// The value an amount's currency form shows. Whole numbers that a double holds exactly are
// written exactly; any other value is read back from its form, which rounds it.
double shownValue(double value, const QString &form, const RegionalFormat &format)
{
    constexpr double exactIntegers = 9007199254740992.0; // 2^53
    if (std::abs(value) < exactIntegers && value == std::trunc(value))
        return value;
    return format.toDouble(form).value_or(value);
}

} // namespace

BalanceOutcome calculateBalance(QStringView incomeText, QStringView expenseText,
                                const OutcomeColors &colors, const RegionalFormat &format)
{
    BalanceOutcome outcome;
    const std::optional<double> income = format.toDouble(incomeText);
    if (!income)
        return outcome;
    const std::optional<double> expense = format.toDouble(expenseText);
    if (!expense)
        return outcome;

    outcome.proceeds = true;
    outcome.incomeWarning = *income >= kPrecisionLimit;
    outcome.expenseWarning = *expense >= kPrecisionLimit;

    // Each amount counts as its currency form shows it, rounded as the form rounds, so that the
    // sentence agrees with the rewritten fields and calculating again gives the same sentence.
    outcome.incomeText = format.currency(*income);
    outcome.expenseText = format.currency(*expense);
    const double difference = shownValue(*income, outcome.incomeText, format)
        - shownValue(*expense, outcome.expenseText, format);
    const bool finite = std::isfinite(difference);
    if (difference > 0) {
        outcome.kind = OutcomeKind::Surplus;
        outcome.resultText = finite ? format.currency(difference).append(BalanceText::surplusSuffix)
                                    : BalanceText::surplusBeyondRange.toString();
        outcome.resultColor = colors.surplus;
    } else if (difference < 0) {
        outcome.kind = OutcomeKind::Deficit;
        outcome.resultText = finite
            ? format.currency(-difference).append(BalanceText::deficitSuffix)
            : BalanceText::deficitBeyondRange.toString();
        outcome.resultColor = colors.deficit;
    } else {
        outcome.kind = OutcomeKind::Zero;
        outcome.resultText = BalanceText::zero.toString();
        outcome.resultColor = colors.zero;
    }
    return outcome;
}
