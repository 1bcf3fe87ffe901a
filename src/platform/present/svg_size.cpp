// Reading an SVG root element's width, height and viewBox.
#include "platform/present/svg_size.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace platform {

namespace {

bool is_space(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The quoted value of attribute `name` in the text of one tag.
std::optional<std::string> attribute(std::string_view tag, std::string_view name) {
    size_t at = 0;
    while ((at = tag.find(name, at)) != std::string_view::npos) {
        const bool word_start = at == 0 || is_space(tag[at - 1]);
        size_t p = at + name.size();
        at = p;
        if (!word_start) continue;
        while (p < tag.size() && is_space(tag[p])) ++p;
        if (p >= tag.size() || tag[p] != '=') continue;
        ++p;
        while (p < tag.size() && is_space(tag[p])) ++p;
        if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) continue;
        const size_t end = tag.find(tag[p], p + 1);
        if (end == std::string_view::npos) return std::nullopt;
        return std::string(tag.substr(p + 1, end - p - 1));
    }
    return std::nullopt;
}

// A length in pixels at 96 dots per inch; nothing for a relative unit (%, em, ex), which the
// rasteriser replaces by the viewBox's size.
std::optional<float> absolute_length(const std::string& value) {
    const char* start = value.c_str();
    while (is_space(*start)) ++start;
    char* end = nullptr;
    const float v = std::strtof(start, &end);
    if (end == start || !std::isfinite(v)) return std::nullopt;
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

// "min-x min-y width height", separated by spaces or commas.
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

// A side in whole pixels, or 0 when it is not positive or too large to be a picture.
int whole_pixels(float v) {
    if (!(v > 0) || v > 1e6f) return 0;
    return static_cast<int>(std::ceil(v));
}

// The text inside the root element's start tag (after "<svg"), or nothing.
std::optional<std::string_view> root_tag(std::string_view text, size_t* after = nullptr) {
    size_t open = text.find("<svg");
    while (open != std::string_view::npos && open + 4 < text.size() && !is_space(text[open + 4]) &&
           text[open + 4] != '>')
        open = text.find("<svg", open + 4);  // "<svgfoo" is another element
    if (open == std::string_view::npos) return std::nullopt;
    const size_t close = text.find('>', open);
    if (close == std::string_view::npos) return std::nullopt;
    if (after) *after = close + 1;
    return text.substr(open + 4, close - open - 4);
}

// Every attribute name of one tag's text, in order; nothing when a value is not quoted.
std::optional<std::vector<std::string_view>> attribute_names(std::string_view tag) {
    std::vector<std::string_view> names;
    size_t p = 0;
    while (true) {
        while (p < tag.size() && (is_space(tag[p]) || tag[p] == '/')) ++p;
        if (p >= tag.size()) return names;
        const size_t start = p;
        while (p < tag.size() && tag[p] != '=' && !is_space(tag[p])) ++p;
        names.push_back(tag.substr(start, p - start));
        while (p < tag.size() && is_space(tag[p])) ++p;
        if (p >= tag.size() || tag[p] != '=') return std::nullopt;
        ++p;
        while (p < tag.size() && is_space(tag[p])) ++p;
        if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) return std::nullopt;
        const size_t end = tag.find(tag[p], p + 1);
        if (end == std::string_view::npos) return std::nullopt;
        p = end + 1;
    }
}

std::optional<SvgFlatFill> hex_colour(const std::string& value) {
    if (value.size() != 4 && value.size() != 7) return std::nullopt;
    if (value[0] != '#') return std::nullopt;
    for (size_t i = 1; i < value.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(value[i]))) return std::nullopt;
    const auto digit = [&](size_t i) {
        return static_cast<uint8_t>(std::stoi(std::string(1, value[i]), nullptr, 16));
    };
    if (value.size() == 4)
        return SvgFlatFill{static_cast<uint8_t>(digit(1) * 17), static_cast<uint8_t>(digit(2) * 17),
                           static_cast<uint8_t>(digit(3) * 17)};
    return SvgFlatFill{static_cast<uint8_t>(digit(1) * 16 + digit(2)),
                       static_cast<uint8_t>(digit(3) * 16 + digit(4)),
                       static_cast<uint8_t>(digit(5) * 16 + digit(6))};
}

bool is_zero(const std::optional<std::string>& value) {
    if (!value) return true;
    const std::optional<float> v = absolute_length(*value);
    return v && *v == 0;
}

// True when `value` is "100%" or the length `side`.
bool covers(const std::optional<std::string>& value, float side) {
    if (!value) return false;
    if (*value == "100%") return true;
    const std::optional<float> v = absolute_length(*value);
    return v && std::abs(*v - side) < 1e-3f;
}

bool only_names(std::string_view tag, std::initializer_list<std::string_view> allowed) {
    const auto names = attribute_names(tag);
    if (!names) return false;
    for (std::string_view name : *names)
        if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) return false;
    return true;
}

}  // namespace

std::optional<SvgSize> svg_natural_size(std::string_view text) {
    const std::optional<std::string_view> root = root_tag(text);
    if (!root) return std::nullopt;
    const std::string_view tag = *root;

    std::optional<float> width, height;
    if (auto w = attribute(tag, "width")) width = absolute_length(*w);
    if (auto h = attribute(tag, "height")) height = absolute_length(*h);
    if (!width || !height) {
        if (auto box_text = attribute(tag, "viewBox")) {
            if (auto box = view_box(*box_text)) {
                if (!width) width = (*box)[2];
                if (!height) height = (*box)[3];
            }
        }
    }
    if (!width || !height) return std::nullopt;
    const SvgSize size{whole_pixels(*width), whole_pixels(*height)};
    if (size.width <= 0 || size.height <= 0) return std::nullopt;
    return size;
}

std::optional<SvgFlatFill> svg_flat_fill(std::string_view text) {
    size_t body = 0;
    const std::optional<std::string_view> root = root_tag(text, &body);
    if (!root || !only_names(*root, {"xmlns", "width", "height", "viewBox", "version"}))
        return std::nullopt;
    // The view box the rectangle has to cover: the viewBox, else the root's own size.
    float box_w = 0, box_h = 0;
    if (auto box_text = attribute(*root, "viewBox")) {
        const auto box = view_box(*box_text);
        if (!box || (*box)[0] != 0 || (*box)[1] != 0) return std::nullopt;
        box_w = (*box)[2];
        box_h = (*box)[3];
    } else {
        const auto w = attribute(*root, "width"), h = attribute(*root, "height");
        const auto wv = w ? absolute_length(*w) : std::nullopt;
        const auto hv = h ? absolute_length(*h) : std::nullopt;
        if (!wv || !hv) return std::nullopt;
        box_w = *wv;
        box_h = *hv;
    }
    if (!(box_w > 0) || !(box_h > 0)) return std::nullopt;

    const size_t end = text.find("</svg>", body);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view inside = text.substr(body, end - body);
    while (!inside.empty() && is_space(inside.front())) inside.remove_prefix(1);
    while (!inside.empty() && is_space(inside.back())) inside.remove_suffix(1);
    // Exactly one empty <rect/> element.
    if (inside.size() < 7 || inside.substr(0, 5) != "<rect" || !is_space(inside[5]) ||
        inside.substr(inside.size() - 2) != "/>" || inside.find('<', 1) != std::string_view::npos)
        return std::nullopt;
    const std::string_view rect = inside.substr(5, inside.size() - 7);
    if (!only_names(rect, {"x", "y", "width", "height", "fill"})) return std::nullopt;
    if (!is_zero(attribute(rect, "x")) || !is_zero(attribute(rect, "y")) ||
        !covers(attribute(rect, "width"), box_w) || !covers(attribute(rect, "height"), box_h))
        return std::nullopt;
    const std::optional<std::string> fill = attribute(rect, "fill");
    return fill ? hex_colour(*fill) : std::nullopt;
}

}  // namespace platform
