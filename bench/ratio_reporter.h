// SPDX-License-Identifier: MIT
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Prints each benchmark's time as a multiple of its floor's (measured in the same run), from
// medians when repeated. The floor of a benchmark is named by the function given.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::function<std::string(const std::string &)> floorOf)
        : m_floorOf(std::move(floorOf))
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration ? !m_times.count(run.run_name.function_name)
                                                  : run.aggregate_name == "median")
                m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-40s %14s %10s\n", "benchmark", "time", "x floor");
        for (const auto &[name, time] : m_times) {
            const auto floor = m_times.find(m_floorOf(name));
            if (floor != m_times.end())
                std::printf("%-40s %14.1f %10.2f\n", name.c_str(), time, time / floor->second);
        }
    }

private:
    std::function<std::string(const std::string &)> m_floorOf;
    std::map<std::string, double> m_times;
};
