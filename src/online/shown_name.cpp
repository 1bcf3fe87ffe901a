// Display names made safe to draw: control and direction characters out, length capped.
#include "online/shown_name.h"

#include "platform/data/utf8.h"

namespace online {
namespace {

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
        const std::size_t length = platform::read_code_point(name, i, c);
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
