// Where the game's art, sounds and content are: the installed layout beside the executable
// (<prefix>/games/dezhban reads <prefix>/share/dezhban), else the source tree of the build, so the
// game runs both from a package and from the build folder.
#pragma once

#include <filesystem>

namespace app {

struct GameData {
    std::filesystem::path root;  // holds assets/ and content/
    bool installed = false;      // found beside the executable rather than in the source tree
};

// `exe_dir` is the executable's folder (empty when unknown).
GameData locate_game_data(const std::filesystem::path& exe_dir,
                          const std::filesystem::path& source_root);

// The same for the running executable and the source tree this build came from.
GameData locate_game_data();

}  // namespace app
