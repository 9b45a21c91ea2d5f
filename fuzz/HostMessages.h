#pragma once

#include <string>

#include "host/Text.h"

namespace fuzz {

// A refusal may quote the input's own bytes; the host shows it through
// host::printable, which must leave one line without control characters.
inline bool shownAsOneLine(const std::string& message) {
    for (unsigned char c : host::printable(message))
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace fuzz
