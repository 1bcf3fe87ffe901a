// Display names made safe to draw: control and direction characters out, length capped.
#include "online/shown_name.h"

namespace online {
namespace {

// The length of the UTF-8 sequence starting at `text[i]`, and its code point; 0 when it is
// not well formed (overlong, a surrogate, past U+10FFFF, cut short).
std::size_t read_code_point(std::string_view text, std::size_t i, char32_t& c) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    char32_t min = 0;
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - i < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        c = (c << 6) | (next & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
}

bool dropped(char32_t c) {
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    const bool direction = c == 0x061C || c == 0x200E || c == 0x200F ||  // direction marks
                           (c >= 0x202A && c <= 0x202E) ||               // embeddings, overrides
                           (c >= 0x2066 && c <= 0x2069);                 // isolates
    const bool line_break = c == 0x2028 || c == 0x2029;
    return control || direction || line_break || c == 0xFEFF;
}

}  // namespace

std::string shown_name(std::string_view name) {
    std::string shown;
    std::size_t letters = 0;
    for (std::size_t i = 0; i < name.size() && letters < kShownNameMaxLetters;) {
        char32_t c = 0;
        const std::size_t length = read_code_point(name, i, c);
        if (length == 0) {
            ++i;  // a stray byte
            continue;
        }
        if (!dropped(c)) {
            shown.append(name.substr(i, length));
            ++letters;
        }
        i += length;
    }
    return shown;
}

}  // namespace online
