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

    const double difference = *income - *expense;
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

    outcome.incomeText = format.currency(*income);
    outcome.expenseText = format.currency(*expense);
    return outcome;
}
