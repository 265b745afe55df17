// SPDX-License-Identifier: MIT
// One calculation against a floor measured in the same run: std::from_chars on the two plain
// texts and std::to_chars of the three numbers, the least any calculation has to do.
#include "balance/balance_calculation.h"
#include "balance/regional_format.h"
#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <string>

namespace {

constexpr OutcomeColors kColors { 0, 16576, 16711680 };

struct Amounts {
    const char *kind;
    const char *income;
    const char *expense;
};
constexpr Amounts kAmounts[]
    = { { "surplus", "500", "320" }, { "deficit", "100", "250" }, { "zero", "250", "250" } };

void floor(benchmark::State &state)
{
    const std::string income = "500";
    const std::string expense = "320";
    char buffers[3][32];
    for (auto _ : state) {
        double incomeValue = 0;
        double expenseValue = 0;
        std::from_chars(income.data(), income.data() + income.size(), incomeValue);
        std::from_chars(expense.data(), expense.data() + expense.size(), expenseValue);
        const double difference = std::abs(incomeValue - expenseValue);
        benchmark::DoNotOptimize(std::to_chars(buffers[0], buffers[0] + 32, difference).ptr);
        benchmark::DoNotOptimize(std::to_chars(buffers[1], buffers[1] + 32, incomeValue).ptr);
        benchmark::DoNotOptimize(std::to_chars(buffers[2], buffers[2] + 32, expenseValue).ptr);
        benchmark::ClobberMemory();
    }
}

void calculate(benchmark::State &state, const char *locale, Amounts amounts, bool currencyForm)
{
    const RegionalFormat format { QLocale(locale) };
    QString income = QString::fromUtf8(amounts.income);
    QString expense = QString::fromUtf8(amounts.expense);
    if (currencyForm) {
        income = format.currency(income.toDouble());
        expense = format.currency(expense.toDouble());
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(calculateBalance(income, expense, kColors, format));
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::RegisterBenchmark("floor", floor);
    for (const char *locale : { "ja_JP", "en_US" }) {
        for (const Amounts &amounts : kAmounts) {
            for (bool currencyForm : { false, true }) {
                const std::string name = std::string("calculate/") + locale + '/' + amounts.kind
                    + (currencyForm ? "/currency" : "/plain");
                benchmark::RegisterBenchmark(name.c_str(), calculate, locale, amounts,
                                             currencyForm);
            }
        }
    }
    // Amounts written the Japanese way, as an input method converts them.
    for (const Amounts &amounts : { Amounts { "myriad", "3万5千円", "1万2,000円" },
                                    Amounts { "kanji", "五千円", "一万二千三百四十五" } }) {
        const std::string name = std::string("calculate/ja_JP/") + amounts.kind;
        benchmark::RegisterBenchmark(name.c_str(), calculate, "ja_JP", amounts, false);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter([](const std::string &) { return std::string("floor"); });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
