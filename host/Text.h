#pragma once

#include <string>

namespace host {

// text with every byte that a terminal could take for a command shown as
// \xNN: control characters, DEL, the C1 controls and bytes that are not
// UTF-8. Printable UTF-8 is kept as it is.
std::string printable(const std::string& text);

// input for a message, cut after its first 48 bytes (at a character's end,
// with "...") so that a word of megabytes from a file does not become a
// message of megabytes; quoted puts it in single quotes.
std::string shortened(const std::string& input);
std::string quoted(const std::string& input);

}  // namespace host
