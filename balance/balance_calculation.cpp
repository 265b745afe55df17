// SPDX-License-Identifier: MIT
#include "balance/balance_calculation.h"

#include "balance/regional_format.h"

#include <cmath>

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
    const double difference = format.toDouble(outcome.incomeText).value_or(*income)
        - format.toDouble(outcome.expenseText).value_or(*expense);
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
