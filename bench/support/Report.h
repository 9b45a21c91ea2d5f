#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace bench {

// What one benchmark reported, by the name it was registered under.
struct Row {
    bool error = false;
    std::string message;
    double iterations = 0.0;
    // Mean time of one iteration, nanoseconds (manual time where used).
    double meanNs = 0.0;
    std::map<std::string, double> counters;

    double counter(const std::string& name, double fallback = -1.0) const {
        auto found = counters.find(name);
        return found == counters.end() ? fallback : found->second;
    }
};

// Console output as usual, and every run kept for the results table.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    const Row* find(const std::string& name) const;

    // Every row as a line of text, and back, so that the table can be made
    // from runs in other processes (llvmpipe takes its thread count from
    // the environment once, when the driver loads). False when the file
    // cannot be written or read or a line is malformed.
    bool save(const std::string& path) const;
    bool load(const std::string& path);

private:
    std::map<std::string, Row> mRows;
};

using Clock = std::chrono::steady_clock;

// Seconds from a to b, as every benchmark times its steps.
inline double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Median of the samples (which it reorders); 0 for none.
double median(std::vector<double>& samples);

}  // namespace bench
