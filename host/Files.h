#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// Reads a whole regular file of at most maxBytes. On failure returns false
// and sets problem to why (the caller names the file): a folder, a FIFO, a
// device or anything else but a regular file, a path that cannot be
// opened, a read error, or more than maxBytes (refused before reading when
// the file's size says so).
bool readWholeFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes,
                   std::string& problem);

// Creates or truncates path and writes bytes to it. On failure returns
// false and sets problem to why; what was written may remain.
bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes,
                    std::string& problem);

// Writes all of bytes to the open descriptor fd, which stays open. On
// failure returns false and sets problem to why.
bool writeAll(int fd, const std::vector<uint8_t>& bytes, std::string& problem);

// Creates a file that did not exist and writes bytes to it: path ends in
// "XXXXXX", which is replaced by random letters until the name is new (a
// name someone planted, a link included, is never opened). On failure
// returns false and sets problem to why; nothing remains.
bool writeNewFile(std::string& path, const std::vector<uint8_t>& bytes, std::string& problem);

}  // namespace host
