// Character rules for identifiers, display names and data entries.
#include "server/validation.h"

#include <algorithm>
#include <array>

#include "platform/data/utf8.h"

namespace backend {
namespace {

// Both ends belong to the range, so a single character is written with first equal to last, as
// 0x0654 is below.
struct Range {
    char32_t first;
    char32_t last;
};

// Letters a display name may use: Latin and the Arabic script's letters (which hold the
// Persian ones: پ چ ژ گ ک ی), with the Arabic vowel marks that may sit on them.
constexpr std::array name_letters{
    Range{U'A', U'Z'},     Range{U'a', U'z'},     Range{0x00C0, 0x00D6}, Range{0x00D8, 0x00F6},
    Range{0x00F8, 0x017F}, Range{0x0621, 0x063A}, Range{0x0641, 0x064A}, Range{0x064B, 0x0652},
    Range{0x0654, 0x0654}, Range{0x066E, 0x066F}, Range{0x0670, 0x06D3}, Range{0x06D5, 0x06D5},
    Range{0x06EE, 0x06EF}, Range{0x06FA, 0x06FC}, Range{0x06FF, 0x06FF},
};
constexpr std::array name_digits{
    Range{U'0', U'9'}, Range{0x0660, 0x0669},  // Arabic-Indic
    Range{0x06F0, 0x06F9},                     // Persian
};
constexpr char32_t zero_width_non_joiner = 0x200C;
// The Arabic vowel marks, hamza above and the superscript alef: each sits on a letter.
constexpr std::array name_marks{Range{0x064B, 0x0652}, Range{0x0654, 0x0654},
                                Range{0x0670, 0x0670}};
// A letter carries a shadda and a vowel at most.
constexpr int marks_per_letter = 2;

// Tries the ranges one after another, so the tables need no sorting and may grow in any order.
bool in_ranges(char32_t c, const auto& ranges) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [c](const Range& r) { return c >= r.first && c <= r.last; });
}

// The two blocks are 0x00 to 0x1F and 0x7F to 0x9F, so tab and line feed count as control
// characters too.
bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

bool decode_utf8(std::string_view text, std::u32string& out) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const std::size_t length = platform::read_code_point(text, i, c);
        if (length == 0) return false;
        out.push_back(c);
        i += length;
    }
    return true;
}

std::string check_custom_id(std::string_view id) {
    // Counts bytes, which equals characters for any id that passes, since the set below is pure
    // ASCII.
    if (id.size() < custom_id_min_length || id.size() > custom_id_max_length) {
        return "custom_id must be 8 to 128 characters long";
    }
    const bool allowed = std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_' || c == '.' || c == ':';
    });
    return allowed ? "" : "custom_id may hold only A-Z, a-z, 0-9, '-', '_', '.' and ':'";
}

std::string check_display_name(std::string_view name) {
    std::u32string chars;
    if (!decode_utf8(name, chars)) return "display_name is not valid UTF-8";
    if (chars.empty() || chars.size() > display_name_max_chars) {
        return "display_name must be 1 to 24 characters long";
    }
    // Marks on the letter before them; -1 while no letter that may carry one comes before.
    int marks_here = -1;
    for (const char32_t c : chars) {
        if (in_ranges(c, name_marks)) {
            if (marks_here < 0 || marks_here == marks_per_letter) {
                return "display_name may hold a vowel mark only on a letter, two at most";
            }
            ++marks_here;
            continue;
        }
        marks_here = in_ranges(c, name_letters) && c >= 0x0600 ? 0 : -1;
        if (c == U' ' || c == zero_width_non_joiner) continue;
        if (!in_ranges(c, name_letters) && !in_ranges(c, name_digits)) {
            return "display_name may hold only letters, digits, spaces and the zero-width "
                   "non-joiner";
        }
    }
    const auto is_gap = [](char32_t c) { return c == U' ' || c == zero_width_non_joiner; };
    if (is_gap(chars.front()) || is_gap(chars.back())) {
        return "display_name must not start or end with a space";
    }
    return "";
}

std::string check_data_key(std::string_view key) {
    if (key.empty() || key.size() > data_key_max_bytes) return "key must be 1 to 64 characters";
    const bool printable =
        std::all_of(key.begin(), key.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
    if (!printable) return "key may hold only printable ASCII characters";
    if (key.front() == ' ' || key.back() == ' ') return "key must not start or end with a space";
    return "";
}

std::string check_data_value(std::string_view value) {
    // The size is checked before decoding, which bounds the work on long input. An empty value
    // passes every check.
    if (value.size() > data_value_max_bytes) return "value must be at most 1024 bytes";
    std::u32string chars;
    if (!decode_utf8(value, chars)) return "value is not valid UTF-8";
    if (std::any_of(chars.begin(), chars.end(), is_control)) {
        return "value must not hold control characters";
    }
    return "";
}

}  // namespace backend
