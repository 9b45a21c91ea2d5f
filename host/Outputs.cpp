/*
 * Stages results in work folders beside their targets, then renames them into place. A caller runs
 * begin, stages files or folders, fills the paths it gets back, and calls commit. The staging
 * calls share reserve, which picks the work folder and the names, and each success adds an Entry
 * to mEntries, the list that commit walks and abandon cleans up. commit moves earlier results
 * aside before placing new ones and reverses its renames if one fails. On success it empties the
 * lists, so the abandon in the destructor finds nothing to remove, and then sweeps folders left by
 * dead runs.
 */
#include "host/Outputs.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/Files.h"

namespace host {
namespace {

// reserve builds names from this prefix and isWorkFolderName parses by its length, so after a
// change the sweep would no longer recognise folders left under the old prefix.
constexpr char kWorkFolderPrefix[] = ".watercolor-host-";

// lstat looks at a link itself: a dangling link exists, and a link to a folder counts as not a
// folder. isFolder is set only when the result is true.
bool exists(const std::string& path, bool& isFolder) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return false;
    isFolder = S_ISDIR(info.st_mode);
    return true;
}

// Names in a folder other than "." and "..".
std::vector<std::string> folderEntries(const std::string& path) {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, just as an empty folder does.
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
    // rmdir refuses a folder that still holds something, so whatever could not be removed above
    // keeps the folder in place.
    rmdir(path.c_str());
}

void removeStaged(const std::string& path, bool folder) {
    if (folder)
        removeFolder(path);
    else
        std::remove(path.c_str());
}

// Removes the folder name in the folder parent and what it holds, folders
// in it to depth levels down; a link is removed, never followed.
void removeTree(int parent, const char* name, int depth) {
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    DIR* dir = fdopendir(fd);
    // fdopendir takes over fd only when it succeeds; after a failure it must be closed here.
    if (!dir) {
        close(fd);
        return;
    }
    // The names are collected first, because removing entries while readdir is still walking the
    // folder can make the walk unreliable.
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.push_back(entry->d_name);
        }
    }
    for (const std::string& entry : names) {
        // Without AT_REMOVEDIR, unlinkat removes files and links but refuses a folder with EISDIR,
        // and only then does the recursion go one level down. At depth 0 an inner folder stays,
        // and so do the folders around it.
        if (unlinkat(fd, entry.c_str(), 0) != 0 && errno == EISDIR && depth > 0) {
            removeTree(fd, entry.c_str(), depth - 1);
        }
    }
    // This also closes fd, which the unlinkat calls above needed as their starting folder.
    closedir(dir);
    unlinkat(parent, name, AT_REMOVEDIR);
}

// Work folders in folder that runs no longer alive left behind: made by
// this user, their run gone, and their lock free (a run on another machine
// sharing the folder holds its own). What they hold is what this program
// staged: results, a frames folder, and earlier results set aside.
void sweepLeftovers(const std::string& folder, const std::vector<std::string>& keep) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    for (const std::string& name : folderEntries(folder)) {
        long pid = 0;
        if (!isWorkFolderName(name, pid) || pid == long(getpid())) continue;
        if (std::find(keep.begin(), keep.end(), name) != keep.end()) continue;
        struct stat info;
        if (fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != geteuid()) {
            continue;
        }
        // pid comes from a name and fits pid_t: isWorkFolderName bounds it.
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        const int lock = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (lock < 0) continue;
        // A lock that cannot be had at once means that another process still holds the folder.
        // Once taken, it is kept until the tree is gone.
        if (flock(lock, LOCK_EX | LOCK_NB) == 0) removeTree(fd, name.c_str(), 2);
        close(lock);
    }
    close(fd);
}

// "out/a.png" gives "out", "a.png" gives "." and "/a.png" gives "/", so the result can always be
// opened as a path.
std::string parentOf(const std::string& target) {
    const size_t slash = target.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return target.substr(0, slash);
}

std::string baseOf(const std::string& target) {
    const size_t slash = target.rfind('/');
    return slash == std::string::npos ? target : target.substr(slash + 1);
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
    // Restoring the saved mask, rather than unblocking both signals, keeps a signal blocked that
    // was blocked before. One that arrived meanwhile is delivered now.
    ~HeldStopSignals() { sigprocmask(SIG_SETMASK, &mPrevious, nullptr); }

private:
    sigset_t mPrevious;
};

}  // namespace

bool isPlainName(const std::string& name) {
    // A NUL is refused too, since c_str() would hand the system a path cut off at that point.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::vector<std::string> resultFolderNames(const std::vector<std::string>& photographs) {
    std::vector<std::string> names;
    for (const std::string& photo : photographs) {
        std::string trimmed = photo;
        while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
        const std::string base = baseOf(trimmed);
        std::string dashed = base;
        std::replace(dashed.begin(), dashed.end(), '.', '-');
        if (dashed.empty()) dashed = "photograph";
        const size_t dot = base.rfind('.');
        // A dot at position 0 starts a hidden name rather than an extension, so ".jpg" stays whole
        // here and becomes "-jpg" below.
        std::string name = dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
        // A hidden name would also pass for this program's work folders.
        if (!isPlainName(name) || name[0] == '.') name = dashed;
        auto taken = [&](const std::string& n) {
            return std::find(names.begin(), names.end(), n) != names.end();
        };
        // For "a/cat.jpg", "b/cat.png" and "c/cat.png" the names are "cat", "cat-png" and
        // "cat-png-2".
        if (taken(name)) {
            name = dashed;
            for (int n = 2; taken(name); ++n) name = dashed + "-" + std::to_string(n);
        }
        names.push_back(name);
    }
    return names;
}

bool isWorkFolderName(const std::string& name, long& pid) {
    const size_t prefix = sizeof kWorkFolderPrefix - 1;
    if (name.compare(0, prefix, kWorkFolderPrefix) != 0) return false;
    const size_t dash = name.find('-', prefix);
    // The pid has one to nine digits, which keeps it within a 32-bit pid_t, and the name ends
    // exactly six characters after the dash.
    if (dash == std::string::npos || dash == prefix || dash - prefix > 9 || name.size() != dash + 7)
        return false;
    pid = 0;
    for (size_t i = prefix; i < dash; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        pid = pid * 10 + (name[i] - '0');
    }
    // Zero is refused because kill would take it as the caller's whole process group.
    return pid > 0;
}

bool OutputSet::begin(const std::string& folder, std::string& error) {
    // Whatever an earlier begin staged or made is dropped first, so that two runs never mix.
    abandon();
    mFolder = folder;
    size_t start = 0;
    // Each round takes the path up to the next slash: "a/b" tries "a", then "a/b". The empty part
    // before a leading slash is skipped.
    while (start <= folder.size()) {
        const size_t slash = folder.find('/', start);
        const std::string partial =
            folder.substr(0, slash == std::string::npos ? folder.size() : slash);
        start = slash == std::string::npos ? folder.size() + 1 : slash + 1;
        if (partial.empty()) continue;
        if (mkdir(partial.c_str(), 0777) == 0) {
            // Only folders that mkdir really made are noted, so abandon never tries to remove one
            // that was there before.
            mMadeFolders.push_back(partial);
        } else if (errno != EEXIST) {
            error = "cannot make folder '" + partial + "': " + std::strerror(errno);
            abandon();
            return false;
        }
    }
    // EEXIST is also what mkdir reports for a plain file, so the whole path is checked once more.
    // stat follows links, which lets a link to a folder pass.
    struct stat info;
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = "'" + folder + "' is not a folder";
        abandon();
        return false;
    }
    return true;
}

bool OutputSet::reserve(const std::string& target, std::string& staging, std::string& aside,
                        std::string& error) {
    const std::string parent = parentOf(target);
    auto work = std::find_if(mWorkFolders.begin(), mWorkFolders.end(),
                             [&](const WorkFolder& w) { return w.parent == parent; });
    if (work == mWorkFolders.end()) {
        // mkdtemp makes it new, with a name no one could have planted, and
        // for this user alone.
        std::string pattern =
            parent + "/" + kWorkFolderPrefix + std::to_string(getpid()) + "-XXXXXX";
        // mkdtemp writes the chosen characters into pattern itself, which then holds the real
        // path.
        if (!mkdtemp(pattern.data())) {
            error = "cannot make a work folder in '" + parent + "': " + std::strerror(errno);
            return false;
        }
        WorkFolder made;
        made.parent = parent;
        made.path = pattern;
        made.lock = open(made.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // The lock belongs to this open descriptor and ends when it is closed or the process dies,
        // however it dies. That is how sweepLeftovers tells a living run from a dead one.
        if (made.lock >= 0) flock(made.lock, LOCK_EX | LOCK_NB);
        mWorkFolders.push_back(made);
        // push_back may have moved the elements, so the iterator is taken anew.
        work = mWorkFolders.end() - 1;
    }
    // Two results in one folder may share a base name (a video and a GIF
    // given the same name); each gets a name of its own.
    auto unused = [&](const std::string& wanted) {
        std::string name = wanted;
        for (int n = 2;
             std::find(work->names.begin(), work->names.end(), name) != work->names.end(); ++n) {
            name = std::to_string(n) + "-" + wanted;
        }
        work->names.push_back(name);
        return work->path + "/" + name;
    };
    const std::string base = baseOf(target);
    // Two targets named "out.png" in one parent get "out.png" and "out.png.old", then "2-out.png"
    // and "2-out.png.old".
    staging = unused(base);
    aside = unused(base + ".old");
    return true;
}

bool OutputSet::stageFileAt(const std::string& target, std::string& stagingPath,
                            std::string& error) {
    Entry entry;
    entry.name = target;
    // A target set here makes targetOf skip mFolder, so the path is used just as the caller gave
    // it.
    entry.target = target;
    if (!reserve(target, entry.staging, entry.aside, error)) return false;
    mEntries.push_back(entry);
    stagingPath = entry.staging;
    return true;
}

bool OutputSet::stageFile(const std::string& name, std::string& stagingPath, std::string& error) {
    Entry entry;
    entry.name = name;
    if (!reserve(path(name), entry.staging, entry.aside, error)) return false;
    mEntries.push_back(entry);
    stagingPath = entry.staging;
    return true;
}

bool OutputSet::addFile(const std::string& name, const std::vector<uint8_t>& bytes,
                        std::string& error) {
    std::string staging, problem;
    if (!stageFile(name, staging, error)) return false;
    // After a failed write the entry stays listed, so that abandon removes whatever reached the
    // staging path.
    if (!writeWholeFile(staging, bytes, problem)) {
        error = "cannot write '" + path(name) + "': " + problem;
        return false;
    }
    return true;
}

bool OutputSet::replaceable(const Entry& entry, std::string& error) const {
    const std::string target = targetOf(entry);
    bool isFolder = false;
    if (!exists(target, isFolder)) return true;
    // ours is set for folders only, so this refuses to put a file over a folder or a folder over
    // anything else.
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

bool OutputSet::stageFolder(const std::string& name, bool (*ours)(const char* name),
                            std::string& stagingPath, std::string& error) {
    Entry entry;
    entry.name = name;
    entry.ours = ours;
    // Checking now spares the caller from filling a folder that cannot take its name. commit
    // checks again, since the target may have changed by then.
    if (!replaceable(entry, error)) return false;
    if (!reserve(path(name), entry.staging, entry.aside, error)) return false;
    // The mode is open to the umask because this folder becomes the result itself; until then the
    // work folder around it keeps others out.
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
    // Every target is checked before the first rename, so a refusal here needs no undoing.
    for (const Entry& entry : mEntries) {
        if (!replaceable(entry, error)) return false;
    }
    // Earlier results step aside first and come back if any step fails.
    struct Step {
        // Points into mEntries, which must not change until the last use of steps.
        const Entry* entry;
        bool setAside = false;
        bool placed = false;
    };
    std::vector<Step> steps;
    bool ok = true;
    for (const Entry& entry : mEntries) {
        Step step{&entry, false, false};
        const std::string target = targetOf(entry);
        bool isFolder = false;
        if (exists(target, isFolder)) {
            if (std::rename(target.c_str(), entry.aside.c_str()) != 0) {
                error = "cannot move '" + target + "' aside: " + std::strerror(errno);
                ok = false;
                break;
            }
            step.setAside = true;
        }
        // Recorded before the new result is placed: if that rename fails, the undo still brings
        // the earlier result back.
        steps.push_back(step);
        if (std::rename(entry.staging.c_str(), target.c_str()) != 0) {
            error = "cannot rename '" + entry.staging + "' to '" + target +
                    "': " + std::strerror(errno);
            ok = false;
            break;
        }
        steps.back().placed = true;
    }
    if (!ok) {
        // Undone last to first: if two entries share a target, the second has set the first one's
        // result aside and must return it before the first is undone.
        for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
            const std::string target = targetOf(*step->entry);
            if (step->placed) std::rename(target.c_str(), step->entry->staging.c_str());
            if (step->setAside) std::rename(step->entry->aside.c_str(), target.c_str());
        }
        return false;
    }
    for (const Step& step : steps) {
        if (step.setAside) removeStaged(step.entry->aside, step.entry->ours != nullptr);
    }
    mEntries.clear();
    // The folders now hold results, so a later abandon must not try to remove them.
    mMadeFolders.clear();
    // Copied out because closeWorkFolders empties the list that the sweep would need.
    std::vector<std::string> parents, ownNames;
    for (const WorkFolder& work : mWorkFolders) {
        parents.push_back(work.parent);
        ownNames.push_back(baseOf(work.path));
    }
    closeWorkFolders();
    for (const std::string& parent : parents) sweepLeftovers(parent, ownNames);
    return true;
}

void OutputSet::closeWorkFolders() {
    // Empty by now, unless an earlier result could not be put back after a
    // failed commit: then it stays there rather than being lost.
    for (WorkFolder& work : mWorkFolders) {
        // Fails harmlessly on a folder that still holds something, so nothing inside is lost here.
        rmdir(work.path.c_str());
        if (work.lock >= 0) close(work.lock);
    }
    mWorkFolders.clear();
}

void OutputSet::abandon() {
    // The order matters: rmdir takes only empty folders, so staged results go first, then the work
    // folders, then the folders that held them.
    for (const Entry& entry : mEntries) removeStaged(entry.staging, entry.ours != nullptr);
    mEntries.clear();
    closeWorkFolders();
    // Children first; a folder that someone else filled meanwhile stays.
    for (auto folder = mMadeFolders.rbegin(); folder != mMadeFolders.rend(); ++folder)
        rmdir(folder->c_str());
    mMadeFolders.clear();
}

}  // namespace host
