#pragma once

// What the host program's tests share for running it and reading what it
// left: its outcome, shell quoting and whole files.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace hosttest {

struct Outcome {
    int status = -1;  // the exit status, or -1 when ended by a signal
    std::string out;
    std::string err;
};

// One word for sh, whatever it holds.
inline std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace hosttest
