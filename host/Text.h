#pragma once

#include <string>

namespace host {

// text with every byte that a terminal could take for a command shown as
// \xNN: control characters, DEL, the C1 controls and bytes that are not
// UTF-8. Printable UTF-8 is kept as it is.
std::string printable(const std::string& text);

}  // namespace host
