#include "host/Text.h"

#include <cstdio>

namespace host {
namespace {

// Bytes in the UTF-8 sequence that starts at text[i], or 0 when none
// starts there (or the sequence is a C1 control, overlong or a surrogate).
size_t utf8Length(const std::string& text, size_t i) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t length;
    unsigned minimum;
    unsigned value;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2, minimum = 0xa0, value = lead & 0x1f;  // U+0080 to U+009F are C1 controls
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3, minimum = 0x800, value = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4, minimum = 0x10000, value = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xc0) != 0x80) return 0;
        value = (value << 6) | (c & 0x3f);
    }
    if (value < minimum || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) return 0;
    return length;
}

}  // namespace

std::string printable(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f) {
            shown += char(c);
            ++i;
            continue;
        }
        if (const size_t length = c >= 0x80 ? utf8Length(text, i) : 0) {
            shown.append(text, i, length);
            i += length;
            continue;
        }
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
        shown += escaped;
        ++i;
    }
    return shown;
}

std::string shortened(const std::string& input) {
    constexpr size_t kShown = 48;
    if (input.size() <= kShown + 3) return input;
    size_t end = kShown;
    // Back to the start of a character: UTF-8 continuation bytes are 10xxxxxx.
    while (end > 0 && (static_cast<unsigned char>(input[end]) & 0xc0) == 0x80) --end;
    return input.substr(0, end) + "...";
}

std::string quoted(const std::string& input) { return "'" + shortened(input) + "'"; }

}  // namespace host
