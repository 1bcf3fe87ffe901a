// Reading an SVG root element's width, height and viewBox.
#include "platform/present/svg_size.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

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

}  // namespace

std::optional<SvgSize> svg_natural_size(std::string_view text) {
    size_t open = text.find("<svg");
    while (open != std::string_view::npos && open + 4 < text.size() && !is_space(text[open + 4]) &&
           text[open + 4] != '>')
        open = text.find("<svg", open + 4);  // "<svgfoo" is another element
    if (open == std::string_view::npos) return std::nullopt;
    const size_t close = text.find('>', open);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view tag = text.substr(open + 4, close - open - 4);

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

}  // namespace platform
