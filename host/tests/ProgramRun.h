#pragma once

// What the host program's tests share for running it and reading what it
// left: its outcome, shell quoting, whole files and folders, and a fixture
// that runs it in a folder of its own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/tests/TempFolder.h"

extern char** environ;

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

// Names in a folder and its subfolders, relative to it, sorted.
inline std::vector<std::string> listTree(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    if (!std::filesystem::exists(folder)) return names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        names.push_back(std::filesystem::relative(entry.path(), folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Runs the program as a user would, in a folder of its own for each test.
class ProgramRun : public TempFolder {
protected:
    // folder: the start of the folder's name; launcher: what sh puts before
    // the program (an emulator, a time limit), empty or ending in a space.
    ProgramRun(std::string folder, std::string program, std::string launcher)
        : TempFolder(std::move(folder)),
          program_(std::move(program)),
          launcher_(std::move(launcher)) {}

    // environment: "NAME=VALUE ..." for env; shell: commands run first, in
    // the same shell (ulimit); redirection: what standard output gets
    // instead of the file that is read back (">/dev/full", ">&-").
    Outcome run(const std::vector<std::string>& arguments, const std::string& environment = "",
                const std::string& shell = "", const std::string& redirection = "") {
        std::string command = shell.empty() ? "" : shell + "; ";
        command += environment.empty() ? "" : "env " + environment + " ";
        command += launcher_ + quote(program_);
        for (const std::string& a : arguments) command += " " + quote(a);
        const std::filesystem::path out = dir / "stdout.txt", err = dir / "stderr.txt";
        command += redirection.empty() ? " >" + quote(out.string()) : " " + redirection;
        command += " 2>" + quote(err.string());
        Outcome r;
        const int status = std::system(command.c_str());
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readText(out);
        r.err = readText(err);
        std::filesystem::remove(out);
        std::filesystem::remove(err);
        return r;
    }

    // Starts the program with its output in files, for the test to act
    // while it runs: -1 when it could not be started. Signals sent to it
    // reach the program itself, not a shell or the launcher.
    pid_t spawn(const std::vector<std::string>& arguments, const std::filesystem::path& out,
                const std::filesystem::path& err) {
        std::vector<std::string> all = {program_};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&files);
        return pid;
    }

private:
    std::string program_;
    std::string launcher_;
};

}  // namespace hosttest
