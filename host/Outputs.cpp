#include "host/Outputs.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/Files.h"

namespace host {
namespace {

bool exists(const std::string& path, bool& isFolder) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return false;
    isFolder = S_ISDIR(info.st_mode);
    return true;
}

// Names in a folder other than "." and "..".
std::vector<std::string> folderEntries(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                names.push_back(entry->d_name);
            }
        }
        closedir(dir);
    }
    return names;
}

// A folder and the files in it; only for folders this run made or checked
// to hold nothing but its own kind of files.
void removeFolder(const std::string& path) {
    for (const std::string& name : folderEntries(path)) std::remove((path + "/" + name).c_str());
    rmdir(path.c_str());
}

void removeStaged(const std::string& path, bool folder) {
    if (folder) removeFolder(path);
    else std::remove(path.c_str());
}

// Signals that would stop the run wait while results change their names,
// so that a stop never leaves half of them renamed.
class HeldStopSignals {
public:
    HeldStopSignals() {
        sigset_t held;
        sigemptyset(&held);
        sigaddset(&held, SIGINT);
        sigaddset(&held, SIGTERM);
        sigprocmask(SIG_BLOCK, &held, &mPrevious);
    }
    ~HeldStopSignals() { sigprocmask(SIG_SETMASK, &mPrevious, nullptr); }

private:
    sigset_t mPrevious;
};

}  // namespace

bool OutputSet::begin(const std::string& folder, std::string& error) {
    abandon();
    mFolder = folder;
    size_t start = 0;
    while (start <= folder.size()) {
        const size_t slash = folder.find('/', start);
        const std::string partial = folder.substr(0, slash == std::string::npos ? folder.size() : slash);
        start = slash == std::string::npos ? folder.size() + 1 : slash + 1;
        if (partial.empty()) continue;
        if (mkdir(partial.c_str(), 0777) == 0) {
            mMadeFolders.push_back(partial);
        } else if (errno != EEXIST) {
            error = "cannot make folder '" + partial + "': " + std::strerror(errno);
            abandon();
            return false;
        }
    }
    struct stat info;
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = "'" + folder + "' is not a folder";
        abandon();
        return false;
    }
    return true;
}

std::string OutputSet::hiddenName(const std::string& name, const char* kind) const {
    return path("." + name + "." + kind + "-" + std::to_string(getpid()));
}

std::string OutputSet::besideTarget(const Entry& entry, const char* kind) const {
    if (entry.target.empty()) return hiddenName(entry.name, kind);
    const size_t slash = entry.target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : entry.target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? entry.target : entry.target.substr(slash + 1);
    return folder + "." + name + "." + kind + "-" + std::to_string(getpid());
}

std::string OutputSet::stageFileAt(const std::string& target) {
    Entry entry;
    entry.name = target;
    entry.target = target;
    entry.staging = besideTarget(entry, "partial");
    mEntries.push_back(entry);
    return entry.staging;
}

std::string OutputSet::stageFile(const std::string& name) {
    Entry entry;
    entry.name = name;
    entry.staging = hiddenName(name, "partial");
    mEntries.push_back(entry);
    return entry.staging;
}

bool OutputSet::addFile(const std::string& name, const std::vector<uint8_t>& bytes, std::string& error) {
    std::string problem;
    if (!writeWholeFile(stageFile(name), bytes, problem)) {
        error = "cannot write '" + path(name) + "': " + problem;
        return false;
    }
    return true;
}

bool OutputSet::replaceable(const Entry& entry, std::string& error) const {
    const std::string target = targetOf(entry);
    bool isFolder = false;
    if (!exists(target, isFolder)) return true;
    if (isFolder != (entry.ours != nullptr)) {
        error = "'" + target + "' is in the way: " + (isFolder ? "a folder" : "not a folder");
        return false;
    }
    if (!isFolder) return true;
    for (const std::string& name : folderEntries(target)) {
        if (!entry.ours(name.c_str())) {
            error = "'" + target + "' holds '" + name +
                    "', which this program did not write; move it away or choose another --out";
            return false;
        }
    }
    return true;
}

bool OutputSet::stageFolder(const std::string& name, bool (*ours)(const char* name), std::string& stagingPath,
                            std::string& error) {
    Entry entry;
    entry.name = name;
    entry.staging = hiddenName(name, "partial");
    entry.ours = ours;
    if (!replaceable(entry, error)) return false;
    if (mkdir(entry.staging.c_str(), 0777) != 0) {
        error = "cannot make folder '" + entry.staging + "': " + std::strerror(errno);
        return false;
    }
    mEntries.push_back(entry);
    stagingPath = entry.staging;
    return true;
}

bool OutputSet::commit(std::string& error) {
    HeldStopSignals held;
    for (const Entry& entry : mEntries) {
        if (!replaceable(entry, error)) return false;
    }
    // Earlier results step aside first and come back if any step fails.
    struct Step {
        const Entry* entry;
        std::string aside;  // empty: nothing was there
        bool placed = false;
    };
    std::vector<Step> steps;
    bool ok = true;
    for (const Entry& entry : mEntries) {
        Step step{&entry, "", false};
        const std::string target = targetOf(entry);
        bool isFolder = false;
        if (exists(target, isFolder)) {
            step.aside = besideTarget(entry, "old");
            if (std::rename(target.c_str(), step.aside.c_str()) != 0) {
                error = "cannot move '" + target + "' aside: " + std::strerror(errno);
                ok = false;
                break;
            }
        }
        steps.push_back(step);
        if (std::rename(entry.staging.c_str(), target.c_str()) != 0) {
            error = "cannot rename '" + entry.staging + "' to '" + target + "': " + std::strerror(errno);
            ok = false;
            break;
        }
        steps.back().placed = true;
    }
    if (!ok) {
        for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
            const std::string target = targetOf(*step->entry);
            if (step->placed) std::rename(target.c_str(), step->entry->staging.c_str());
            if (!step->aside.empty()) std::rename(step->aside.c_str(), target.c_str());
        }
        return false;
    }
    for (const Step& step : steps) {
        if (!step.aside.empty()) removeStaged(step.aside, step.entry->ours != nullptr);
    }
    mEntries.clear();
    mMadeFolders.clear();
    return true;
}

void OutputSet::abandon() {
    for (const Entry& entry : mEntries) removeStaged(entry.staging, entry.ours != nullptr);
    mEntries.clear();
    // Children first; a folder that someone else filled meanwhile stays.
    for (auto folder = mMadeFolders.rbegin(); folder != mMadeFolders.rend(); ++folder) rmdir(folder->c_str());
    mMadeFolders.clear();
}

}  // namespace host
