#include "support/Report.h"

#include <algorithm>

namespace bench {

void CollectingReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        if (run.run_type != Run::RT_Iteration) continue;
        Row row;
        row.error = run.error_occurred;
        row.message = run.error_message;
        row.iterations = static_cast<double>(run.iterations);
        if (run.iterations > 0)
            row.meanNs = run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations);
        for (const auto& counter : run.counters) row.counters[counter.first] = counter.second.value;
        mRows[run.run_name.function_name] = row;
    }
    benchmark::ConsoleReporter::ReportRuns(runs);
}

const Row* CollectingReporter::find(const std::string& name) const {
    auto found = mRows.find(name);
    return found == mRows.end() ? nullptr : &found->second;
}

double median(std::vector<double>& samples) {
    if (samples.empty()) return 0.0;
    const size_t mid = samples.size() / 2;
    std::nth_element(samples.begin(), samples.begin() + static_cast<long>(mid), samples.end());
    double m = samples[mid];
    if (samples.size() % 2 == 0) {
        const double below = *std::max_element(samples.begin(), samples.begin() + static_cast<long>(mid));
        m = 0.5 * (m + below);
    }
    return m;
}

}  // namespace bench
