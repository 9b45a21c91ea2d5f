#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// Reads a whole regular file, a pipe or a device, at most maxBytes of it.
// On failure returns false and sets problem to why (the caller names the
// file): a folder, a path that cannot be opened, a read error, or more
// than maxBytes.
bool readWholeFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes,
                   std::string& problem);

// Creates or truncates path and writes bytes to it. On failure returns
// false and sets problem to why; what was written may remain.
bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& problem);

}  // namespace host
