#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// The results of one run, committed together: each is written in a
// private work folder that the run makes beside where it goes, and only
// when all of them are complete do they take their names, at once. A run
// that fails or is stopped before that leaves the folder as it found it (a
// folder the run made is removed again), and results of an earlier run stay
// until new ones have replaced them.
//
// The work folder has a name no one can guess and only its owner may enter
// it, so nothing another user plants in a shared folder can redirect a
// write. A run that was killed leaves its work folder behind; the next run
// that commits into the same folder removes it.
class OutputSet {
public:
    OutputSet() = default;
    ~OutputSet() { abandon(); }
    OutputSet(const OutputSet&) = delete;
    OutputSet& operator=(const OutputSet&) = delete;

    // Makes folder and its missing parents, remembering which it made.
    bool begin(const std::string& folder, std::string& error);

    // A file that the caller writes itself at stagingPath, to become
    // folder/name.
    bool stageFile(const std::string& name, std::string& stagingPath, std::string& error);
    // The same for a file of its own path outside the folder, such as a
    // video the user named; it is written beside it, and its folder must
    // exist.
    bool stageFileAt(const std::string& target, std::string& stagingPath, std::string& error);
    // Writes bytes now, to become folder/name.
    bool addFile(const std::string& name, const std::vector<uint8_t>& bytes, std::string& error);
    // Makes a folder for the caller to fill, to become folder/name. An
    // earlier folder of that name is replaced only if it holds nothing but
    // files for which ours(name) is true, so that a file someone put there
    // is never deleted; otherwise this fails at once.
    bool stageFolder(const std::string& name, bool (*ours)(const char* name),
                     std::string& stagingPath, std::string& error);

    // Gives every result its name; SIGINT and SIGTERM wait until it is
    // done. On failure nothing has changed: earlier results are back.
    bool commit(std::string& error);
    // Removes everything staged, the work folders and the folders begin
    // made. Nothing is left to do after a commit.
    void abandon();

    std::string path(const std::string& name) const { return mFolder + "/" + name; }

private:
    struct Entry {
        std::string name;
        std::string target;  // empty: folder/name
        std::string staging;
        std::string aside;                    // where an earlier result waits during the commit
        bool (*ours)(const char*) = nullptr;  // set for folders
    };
    // A run's own folder beside the results of one folder.
    struct WorkFolder {
        std::string parent;
        std::string path;
        int lock = -1;  // held while the run lives, so that no sweep takes it
        std::vector<std::string> names;
    };

    std::string targetOf(const Entry& entry) const {
        return entry.target.empty() ? path(entry.name) : entry.target;
    }
    // A new name in the work folder beside target, made on first use.
    bool reserve(const std::string& target, std::string& staging, std::string& aside,
                 std::string& error);
    bool replaceable(const Entry& entry, std::string& error) const;
    void closeWorkFolders();

    std::string mFolder;
    std::vector<std::string> mMadeFolders;  // parents first
    std::vector<Entry> mEntries;
    std::vector<WorkFolder> mWorkFolders;
};

// A name that stays inside the folder it is joined to: not empty, not "."
// or "..", and without a '/'.
bool isPlainName(const std::string& name);

// The folder of each photograph of a batch, inside the batch's folder: the
// photograph's name without its extension, or where that would be hidden,
// empty, "." or ".." (a photograph named "...jpg"), its whole name with
// '-' for every '.'. Where two photographs would share one, the extension
// is kept, then a number added. Every name is plain, none is hidden, and
// no two are the same.
std::vector<std::string> resultFolderNames(const std::vector<std::string>& photographs);

// The name of a work folder that the run pid made: ".watercolor-host-" and
// the pid, then six characters chosen at random.
bool isWorkFolderName(const std::string& name, long& pid);

}  // namespace host
