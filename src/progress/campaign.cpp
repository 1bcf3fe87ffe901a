// Reading the campaign's chapter list (content/chapters.json).
#include "progress/campaign.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "platform/data/json_read.h"

namespace progress {

namespace {

// A whole number field of a chapter, within 32 bits.
std::optional<int32_t> whole_number(const nlohmann::json& chapter, const char* key) {
    // A missing key and a value of the wrong type both come back as nullopt, so the caller needs
    // one message for either. A number written as 3.0 is a float to the JSON library and is
    // refused too.
    const auto it = chapter.find(key);
    if (it == chapter.end() || !(it->is_number_integer() || it->is_number_unsigned()))
        return std::nullopt;
    return platform::json_int32(*it);
}

}  // namespace

// Works in one pass and gives all or nothing: the first bad field ends the reading, and chapters
// already read are dropped, so a caller can't end up with half a campaign.
ChaptersResult parse_chapters(std::string_view text, const std::string& source) {
    ChaptersResult out;
    auto fail = [&](const std::string& where, const std::string& what) {
        out.value.clear();
        out.error = source + ": " + where + ": " + what;
        return out;
    };
    platform::JsonRead read = platform::parse_json(text, source);
    if (!read.ok()) {
        out.error = read.error;
        return out;
    }
    const nlohmann::json& doc = read.value;
    if (!doc.is_object()) return fail("(file)", "not a JSON object");
    const auto list = doc.find("chapters");
    if (list == doc.end() || !list->is_array() || list->empty())
        return fail("chapters", "expected a list of chapters");
    // The level the next chapter has to start on, which rules out gaps and overlaps alike. After a
    // chapter of levels 1 to 20 it is 21, so a next chapter starting at 20 or 22 is refused.
    int32_t next_first = 1;
    for (size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& c = (*list)[i];
        const std::string where = "chapters[" + std::to_string(i) + "]";
        if (!c.is_object()) return fail(where, "expected an object");
        Chapter ch;
        const auto name = c.find("name");
        const auto story = c.find("story");
        const auto art = c.find("art");
        // The type checks come before the get calls below, because get<std::string> throws on a
        // value that is not a string. Only the name is required; without story or art the field
        // stays empty.
        if (name == c.end() || !name->is_string()) return fail(where + ".name", "expected a text");
        if (story != c.end() && !story->is_string())
            return fail(where + ".story", "expected a text");
        if (art != c.end() && !art->is_string()) return fail(where + ".art", "expected a text");
        const std::optional<int32_t> first = whole_number(c, "first_level");
        const std::optional<int32_t> last = whole_number(c, "last_level");
        if (!first || !last) return fail(where, "needs whole numbers first_level and last_level");
        ch.name = name->get<std::string>();
        if (story != c.end()) ch.story = story->get<std::string>();
        if (art != c.end()) ch.art = art->get<std::string>();
        ch.first_level = *first;
        ch.last_level = *last;
        if (ch.first_level != next_first)
            return fail(where + ".first_level", "expected " + std::to_string(next_first));
        // A chapter of a single level passes. The upper bound also keeps the addition below from
        // overflowing.
        if (ch.last_level < ch.first_level || ch.last_level > kLastLevelNumber)
            return fail(where + ".last_level", "out of range");
        next_first = ch.last_level + 1;
        // The JSON key is the scene's picture and its value the chapter's. The library keeps an
        // object's keys sorted, so the pairs follow that order and not the file's.
        if (const auto sprites = c.find("sprites"); sprites != c.end()) {
            if (!sprites->is_object()) return fail(where + ".sprites", "expected an object");
            for (const auto& [from, to] : sprites->items()) {
                if (!to.is_string()) return fail(where + ".sprites." + from, "expected a text");
                ch.sprites.emplace_back(from, to.get<std::string>());
            }
        }
        out.value.push_back(std::move(ch));
    }
    return out;
}

}  // namespace progress
