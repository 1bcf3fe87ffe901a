// Reading UTF-8 strictly, one code point at a time: the rule the service's text checks and the
// game's shown names both follow, so a name the service accepts is one the game shows whole.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// The length of the UTF-8 sequence that starts at `text[i]` (i < text.size()), with its code
// point in `c`; 0 when the sequence is not well formed: a stray continuation byte, an overlong
// form, a surrogate, a value past U+10FFFF, or a sequence cut short by the end of the text.
[[nodiscard]] inline std::size_t read_code_point(std::string_view text, std::size_t i,
                                                 char32_t& c) {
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

}  // namespace platform
