// Photograph names come from the user's folders: whatever they are called,
// each photograph of a batch gets a folder of its own inside the batch's
// folder, never hidden, never "." or "..", never a path.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "host/Outputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One path a line, as a shell's list of files would give them.
    std::vector<std::string> photographs(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            photographs.emplace_back();
        else if (data[i] != '\0')
            photographs.back() += char(data[i]);
    }
    const std::vector<std::string> names = host::resultFolderNames(photographs);
    fuzz::check(names.size() == photographs.size(), "a folder for every photograph");
    for (size_t i = 0; i < names.size(); ++i) {
        fuzz::check(host::isPlainName(names[i]), "a folder name stays inside the batch's folder");
        fuzz::check(names[i][0] != '.', "a folder name is not hidden");
        for (size_t j = 0; j < i; ++j)
            fuzz::check(names[j] != names[i], "no two photographs share a folder");
    }
    return 0;
}
