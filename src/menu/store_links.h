// The app-store links of this build, read from content/settings.json.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace menu {

struct StoreLinks {
    std::string game;   // the game's page
    std::string maker;  // the maker's page
};

// The links of the settings text, or nothing with `error` naming `source` and the field.
std::optional<StoreLinks> parse_store_links(std::string_view text, std::string_view source,
                                            std::string& error);

}  // namespace menu
