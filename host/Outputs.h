#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// The results of one run, committed together: each is written under a
// hidden temporary name in the output folder, and only when all of them
// are complete do they take their names, at once. A run that fails or is
// stopped before that leaves the folder as it found it (a folder the run
// made is removed again), and results of an earlier run stay until new
// ones have replaced them.
class OutputSet {
public:
    OutputSet() = default;
    ~OutputSet() { abandon(); }
    OutputSet(const OutputSet&) = delete;
    OutputSet& operator=(const OutputSet&) = delete;

    // Makes folder and its missing parents, remembering which it made.
    bool begin(const std::string& folder, std::string& error);

    // A file that the caller writes itself at the returned temporary path,
    // to become folder/name.
    std::string stageFile(const std::string& name);
    // The same for a file of its own path outside the folder, such as a
    // video the user named; its temporary name is beside it, and its folder
    // must exist.
    std::string stageFileAt(const std::string& target);
    // Writes bytes now under a temporary name, to become folder/name.
    bool addFile(const std::string& name, const std::vector<uint8_t>& bytes, std::string& error);
    // Makes a temporary folder for the caller to fill, to become
    // folder/name. An earlier folder of that name is replaced only if it
    // holds nothing but files for which ours(name) is true, so that a file
    // someone put there is never deleted; otherwise this fails at once.
    bool stageFolder(const std::string& name, bool (*ours)(const char* name), std::string& stagingPath,
                     std::string& error);

    // Gives every result its name; SIGINT and SIGTERM wait until it is
    // done. On failure nothing has changed: earlier results are back.
    bool commit(std::string& error);
    // Removes every temporary and the folders begin made. Nothing is left
    // to do after a commit.
    void abandon();

    std::string path(const std::string& name) const { return mFolder + "/" + name; }

private:
    struct Entry {
        std::string name;
        std::string target;  // empty: folder/name
        std::string staging;
        bool (*ours)(const char*) = nullptr;  // set for folders
    };

    std::string hiddenName(const std::string& name, const char* kind) const;
    std::string targetOf(const Entry& entry) const { return entry.target.empty() ? path(entry.name) : entry.target; }
    // A hidden name beside the entry's target.
    std::string besideTarget(const Entry& entry, const char* kind) const;
    bool replaceable(const Entry& entry, std::string& error) const;

    std::string mFolder;
    std::vector<std::string> mMadeFolders;  // parents first
    std::vector<Entry> mEntries;
};

}  // namespace host
