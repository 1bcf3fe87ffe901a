// Small readers of SVG text shared by the readers of a picture's size, flat fill and layers:
// attributes of one tag, lengths and the root element. They read the plain forms our art is
// written in and answer nothing for anything else, so that a caller can leave the picture to the
// rasteriser's own reading.
#pragma once

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::svg_text {

bool is_space(char c);

// The quoted value of attribute `name` in the text of one tag.
std::optional<std::string> attribute(std::string_view tag, std::string_view name);

struct Attribute {
    std::string_view name;
    std::string_view text;  // the whole of it, name="value"
};
// Every attribute of one tag's text, in order; nothing when a value is not quoted.
std::optional<std::vector<Attribute>> attributes(std::string_view tag);
// True when the tag has no attribute but these (and every value is quoted).
bool has_only_attributes(std::string_view tag, std::initializer_list<std::string_view> allowed);

// A length in pixels at 96 dots per inch; nothing for a relative unit (%, em, ex), which the
// rasteriser replaces by the viewBox's size.
std::optional<float> absolute_length(const std::string& value);

// The number of SVG's grammar (a sign, digits with a point, an exponent) starting at `at`, which
// moves past it: path data and point lists need no separator before a sign or a second point
// ("1-2", "1.5.5"). False when no number starts there. Read with strtof, not from_chars: the
// browser build's C++ library reads no floating-point numbers with it.
bool read_number(std::string_view text, size_t& at, float& out);

// "min-x min-y width height", separated by spaces or commas.
std::optional<std::array<float, 4>> view_box(const std::string& value);

// The text inside the root element's start tag (after "<svg"), or nothing; `after` is then
// where the root's content starts.
std::optional<std::string_view> root_tag(std::string_view text, size_t* after = nullptr);

}  // namespace platform::svg_text
