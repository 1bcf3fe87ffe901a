// The app-store links of this build, from content/settings.json.
#include "menu/store_links.h"

#include "platform/data/json_read.h"

namespace menu {

// Reads the two store links from the settings text and gives back both or nothing. Parsing, the
// store_links object and then each link are checked in turn, and the first problem fills error and
// ends the work. On success error is not touched.
std::optional<StoreLinks> parse_store_links(std::string_view text, std::string_view source,
                                            std::string& error) {
    const platform::JsonRead read = platform::parse_json(text, source);
    if (!read.ok()) {
        error = read.error;
        return std::nullopt;
    }
    const nlohmann::json& settings = read.value;
    // A settings value that is not an object gets end() here, and the next test rejects it before
    // links is used.
    const auto links = settings.is_object() ? settings.find("store_links") : settings.end();
    if (!settings.is_object() || links == settings.end() || !links->is_object()) {
        error = std::string(source) + ": store_links: expected {\"game\": link, \"maker\": link}";
        return std::nullopt;
    }
    StoreLinks out;
    // Each key is paired with the member it fills, so one loop serves both.
    for (auto [key, value] : {std::pair{"game", &out.game}, std::pair{"maker", &out.maker}}) {
        const auto it = links->find(key);
        if (it == links->end() || !it->is_string()) {
            error = std::string(source) + ": store_links." + key + ": expected a link";
            return std::nullopt;
        }
        *value = it->get<std::string>();
    }
    return out;
}

}  // namespace menu
