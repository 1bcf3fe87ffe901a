// Finding the data folder of an installed game or of the build's source tree.
#include "app/game_data.h"

#include <SDL.h>

#include <string>

#ifndef GAME_SOURCE_ROOT
// Used when the build passes no source root: data is then looked for under the working directory.
#define GAME_SOURCE_ROOT "."
#endif

namespace app {

namespace {

bool holds_game_data(const std::filesystem::path& dir) {
    std::error_code ec;
    // The error_code overloads turn a missing or unreadable path into false instead of an
    // exception.
    return std::filesystem::is_directory(dir / "assets", ec) &&
           std::filesystem::is_regular_file(dir / "content" / "strings.fa.txt", ec);
}

}  // namespace

GameData locate_game_data(const std::filesystem::path& exe_dir,
                          const std::filesystem::path& source_root) {
    if (!exe_dir.empty()) {
        // For /usr/games this gives /usr/share/dezhban. The path is normalised as text only,
        // without following links.
        const std::filesystem::path installed =
            (exe_dir / ".." / "share" / "dezhban").lexically_normal();
        if (holds_game_data(installed)) return {installed, true};
    }
    // Returned without a check, so the root may lack the data.
    return {source_root, false};
}

GameData locate_game_data() {
    std::filesystem::path exe_dir;
    if (char* base = SDL_GetBasePath()) {
        // Copied first, because SDL's buffer is freed on the next line. A null result leaves
        // exe_dir empty and selects the source tree.
        exe_dir = base;
        SDL_free(base);
    }
    return locate_game_data(exe_dir, GAME_SOURCE_ROOT);
}

}  // namespace app
