// Reading attributes, lengths and the root element of SVG text.
#include "platform/present/svg_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace platform::svg_text {

// The cast matters: std::isspace is undefined for a negative char, which bytes beyond ASCII can
// be.
bool is_space(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::optional<std::string> attribute(std::string_view tag, std::string_view name) {
    size_t at = 0;
    while ((at = tag.find(name, at)) != std::string_view::npos) {
        // The name has to start a word and be followed by an equals sign. In `stroke-width="2"
        // width="8"` a search for width passes over the first match, which follows a hyphen, and
        // returns 8; a search for stroke fails at the hyphen after it.
        const bool word_start = at == 0 || is_space(tag[at - 1]);
        size_t p = at + name.size();
        // Moves on before the tests, as a refused match would otherwise be found again without
        // end.
        at = p;
        if (!word_start) continue;
        while (p < tag.size() && is_space(tag[p])) ++p;
        if (p >= tag.size() || tag[p] != '=') continue;
        ++p;
        while (p < tag.size() && is_space(tag[p])) ++p;
        if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) continue;
        const size_t end = tag.find(tag[p], p + 1);
        if (end == std::string_view::npos) return std::nullopt;
        // The value is copied as written, without decoding character entities.
        return std::string(tag.substr(p + 1, end - p - 1));
    }
    return std::nullopt;
}

// Walks the tag from left to right and gives up at the first name without an equals sign or a
// quoted value. Slashes between attributes are skipped, so the text of a self-closing tag reads
// too. The results are views into `tag`.
std::optional<std::vector<Attribute>> attributes(std::string_view tag) {
    std::vector<Attribute> found;
    size_t p = 0;
    while (true) {
        while (p < tag.size() && (is_space(tag[p]) || tag[p] == '/')) ++p;
        if (p >= tag.size()) return found;
        const size_t start = p;
        while (p < tag.size() && tag[p] != '=' && !is_space(tag[p])) ++p;
        const std::string_view name = tag.substr(start, p - start);
        while (p < tag.size() && is_space(tag[p])) ++p;
        if (p >= tag.size() || tag[p] != '=') return std::nullopt;
        ++p;
        while (p < tag.size() && is_space(tag[p])) ++p;
        if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) return std::nullopt;
        const size_t end = tag.find(tag[p], p + 1);
        if (end == std::string_view::npos) return std::nullopt;
        p = end + 1;
        found.push_back({name, tag.substr(start, p - start)});
    }
}

bool has_only_attributes(std::string_view tag, std::initializer_list<std::string_view> allowed) {
    const auto all = attributes(tag);
    // A tag that can't be read counts as having other attributes.
    if (!all) return false;
    for (const Attribute& a : *all)
        if (std::find(allowed.begin(), allowed.end(), a.name) == allowed.end()) return false;
    return true;
}

bool read_number(std::string_view text, size_t& at, float& out) {
    // The scan runs on a copy of the position, and `at` and `out` change only on success, so a
    // failed read leaves both as they were.
    size_t p = at;
    const auto digits = [&] {
        const size_t start = p;
        while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]))) ++p;
        return p > start;
    };
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
    bool any = digits();
    if (p < text.size() && text[p] == '.') {
        ++p;
        // Digits on either side of the point are enough, so ".5" and "5." are both numbers.
        // "1.5.5" reads as 1.5 and then .5, as the second point ends the first number.
        any = digits() || any;
    }
    if (!any) return false;
    if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
        size_t exponent = p + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        // An "e" belongs to the number only when digits follow it: "1em" reads as 1 and leaves
        // "em".
        if (exponent < text.size() && std::isdigit(static_cast<unsigned char>(text[exponent]))) {
            p = exponent;
            digits();
        }
    }
    char buffer[64];
    const size_t length = p - at;
    // strtof needs a terminated string, which a view into longer text is not, so the number is
    // copied. One of 64 characters or more is refused, to leave room for the terminator.
    if (length >= sizeof buffer) return false;
    std::memcpy(buffer, text.data() + at, length);
    buffer[length] = '\0';
    const float v = std::strtof(buffer, nullptr);
    // An exponent too large for a float, as in "1e99", comes back infinite and is refused.
    if (!std::isfinite(v)) return false;
    out = v;
    at = p;
    return true;
}

std::optional<float> absolute_length(const std::string& value) {
    const char* start = value.c_str();
    while (is_space(*start)) ++start;
    char* end = nullptr;
    const float v = std::strtof(start, &end);
    if (end == start || !std::isfinite(v)) return std::nullopt;
    // Whatever follows the number is the unit, matched in lower case after trailing spaces are
    // dropped. 12pt is 12 / 72 * 96 = 16 pixels.
    std::string unit(end);
    while (!unit.empty() && is_space(unit.back())) unit.pop_back();
    constexpr float kDpi = 96;
    if (unit.empty() || unit == "px") return v;
    if (unit == "pt") return v / 72 * kDpi;
    if (unit == "pc") return v / 6 * kDpi;
    if (unit == "mm") return v / 25.4f * kDpi;
    if (unit == "cm") return v / 2.54f * kDpi;
    if (unit == "in") return v * kDpi;
    return std::nullopt;
}

// Reads the first four numbers and ignores what follows them. Their signs are not checked, so a
// caller that needs a positive size tests it itself.
std::optional<std::array<float, 4>> view_box(const std::string& value) {
    std::array<float, 4> v{};
    const char* cursor = value.c_str();
    for (float& number : v) {
        while (is_space(*cursor) || *cursor == ',') ++cursor;
        char* end = nullptr;
        number = std::strtof(cursor, &end);
        if (end == cursor || !std::isfinite(number)) return std::nullopt;
        cursor = end;
    }
    return v;
}

std::optional<std::string_view> root_tag(std::string_view text, size_t* after) {
    size_t open = text.find("<svg");
    while (open != std::string_view::npos && open + 4 < text.size() && !is_space(text[open + 4]) &&
           text[open + 4] != '>')
        open = text.find("<svg", open + 4);  // "<svgfoo" is another element
    if (open == std::string_view::npos) return std::nullopt;
    const size_t close = text.find('>', open);
    if (close == std::string_view::npos) return std::nullopt;
    if (after) *after = close + 1;
    // The view starts right after "<svg", and read_picture relies on that to find the root's
    // offset. A self-closing root keeps its slash at the end.
    return text.substr(open + 4, close - open - 4);
}

}  // namespace platform::svg_text
