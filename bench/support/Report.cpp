/*
 * Keeps benchmark results by name and moves them between processes as text. ReportRuns turns
 * finished runs into rows beside the usual console output, save writes the rows and load merges a
 * saved file into those already held, so find does not tell where a row came from. The median here
 * condenses repeated samples into one figure.
 */
#include "support/Report.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace bench {

void CollectingReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // Aggregates such as a mean over repetitions are skipped; only measured runs become rows.
        if (run.run_type != Run::RT_Iteration) continue;
        Row row;
        row.error = run.error_occurred;
        row.message = run.error_message;
        row.iterations = static_cast<double>(run.iterations);
        // The accumulated time is in seconds over all iterations: 0.5 s over 10 iterations gives
        // 5e7 ns each. Without iterations the mean stays 0.
        if (run.iterations > 0)
            row.meanNs = run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations);
        for (const auto& counter : run.counters) row.counters[counter.first] = counter.second.value;
        // The key is the bare function name, without the suffixes the library adds for options
        // such as a fixed iteration count. A later run of the same name replaces the row.
        mRows[run.run_name.function_name] = row;
    }
    benchmark::ConsoleReporter::ReportRuns(runs);
}

const Row* CollectingReporter::find(const std::string& name) const {
    auto found = mRows.find(name);
    return found == mRows.end() ? nullptr : &found->second;
}

// One line a row, fields separated by tabs: the name, then "error" and
// the message, or the iterations, the mean time and name=value counters.
bool CollectingReporter::save(const std::string& path) const {
    std::ofstream out(path);
    for (const auto& entry : mRows) {
        const Row& row = entry.second;
        out << entry.first;
        if (row.error) {
            std::string message = row.message;
            // A tab or newline inside the message would split the field or the row when load reads
            // it back.
            std::replace(message.begin(), message.end(), '\t', ' ');
            std::replace(message.begin(), message.end(), '\n', ' ');
            out << "\terror\t" << message << "\n";
            continue;
        }
        char number[32];
        // 17 significant digits bring a double back exactly, and the longest such number fits in
        // 32 characters.
        std::snprintf(number, sizeof number, "%.17g", row.iterations);
        out << "\t" << number;
        std::snprintf(number, sizeof number, "%.17g", row.meanNs);
        out << "\t" << number;
        for (const auto& counter : row.counters) {
            std::snprintf(number, sizeof number, "%.17g", counter.second);
            out << "\t" << counter.first << "=" << number;
        }
        out << "\n";
    }
    // Flushed first, so that a failed write shows in the stream's state before it is returned.
    out.flush();
    return static_cast<bool>(out);
}

bool CollectingReporter::load(const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        Row row;
        if (fields.size() >= 2 && fields[1] == "error") {
            row.error = true;
            // An empty message leaves just two fields, since getline yields nothing after a
            // trailing tab.
            row.message = fields.size() > 2 ? fields[2] : "";
        } else {
            if (fields.size() < 3) return false;
            char* end = nullptr;
            row.iterations = std::strtod(fields[1].c_str(), &end);
            // strtod stops at the first character it cannot use, so anything but the terminator
            // there means the field is not purely a number.
            if (*end) return false;
            row.meanNs = std::strtod(fields[2].c_str(), &end);
            if (*end) return false;
            for (size_t k = 3; k < fields.size(); ++k) {
                const size_t equals = fields[k].find('=');
                if (equals == std::string::npos) return false;
                const double value = std::strtod(fields[k].c_str() + equals + 1, &end);
                // Also refuses "name=" with nothing after it, where strtod consumes no characters.
                if (*end || end == fields[k].c_str() + equals + 1) return false;
                row.counters[fields[k].substr(0, equals)] = value;
            }
        }
        mRows[fields[0]] = row;
    }
    return true;
}

double median(std::vector<double>& samples) {
    if (samples.empty()) return 0.0;
    const size_t mid = samples.size() / 2;
    std::nth_element(samples.begin(), samples.begin() + static_cast<long>(mid), samples.end());
    double m = samples[mid];
    // For an even count the other middle value is the largest of those nth_element left in front:
    // 4, 1, 3, 2 gives 3 at index 2, then 2 below it, so 2.5.
    if (samples.size() % 2 == 0) {
        const double below =
            *std::max_element(samples.begin(), samples.begin() + static_cast<long>(mid));
        m = 0.5 * (m + below);
    }
    return m;
}

}  // namespace bench
