// Dezhban: starts the engine, puts the scenes on the build list and runs a front end.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/front_end.h"
#include "app/game_data.h"
#include "app/game_setup.h"
#include "app/options.h"
#include "app/showcase.h"
#include "app/start_up_heap.h"
#include "platform/engine.h"
#include "platform/store/data_dir.h"
#include "platform/store/data_dir_lock.h"
#include "platform/store/log.h"
#include "platform/strings.h"

namespace {

// A scene by name, or by its index in the build list.
std::optional<int> find_scene(const platform::Engine& engine, const std::string& wanted) {
    // Names are tried first, so a scene whose name is made of digits wins over the index of the
    // same number.
    if (auto index = engine.scene_index(wanted)) return index;
    // Digits only, so "-1" falls through to no scene, and at most five of them, so std::stoi
    // cannot overflow an int. "007" is read as 7.
    if (!wanted.empty() && wanted.find_first_not_of("0123456789") == std::string::npos &&
        wanted.size() < 6) {
        const int index = std::stoi(wanted);
        if (index < engine.scene_count()) return index;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    app::keep_large_blocks_in_heap();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const app::ParseResult parsed = app::parse_options(args);
    // An error outranks --help and --version, since the parser reads the whole line before either
    // is looked at. Exit code 2 means a bad command line or an unknown scene, 3 a data folder
    // whose lock was refused.
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "dezhban: %s\n%s", parsed.error.c_str(), app::usage().c_str());
        return 2;
    }
    const app::Options& options = parsed.value;
    if (options.help) {
        std::printf("%s", app::usage().c_str());
        return 0;
    }
    if (options.version) {
        std::printf("%s", app::version_line().c_str());
        return 0;
    }

    platform::EngineConfig config;
    // A seed of 0 counts as none given, and the steady clock supplies one instead.
    config.seed =
        options.seed
            ? options.seed
            : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const app::GameData game_data = app::locate_game_data();
    config.assets_dir = game_data.root / "assets";
    config.content_dir = game_data.root / "content";
    const platform::DataDirResult data_dir = platform::resolve_data_dir(argc, argv);
    std::string data_dir_problem;
    // Declared before the engine, so it is destroyed after it: the folder stays locked for as long
    // as the engine lives.
    std::optional<platform::DataDirLock> lock;
    if (data_dir.ok()) {
        config.data_dir = data_dir.value;
        lock.emplace(platform::DataDirLock::take(data_dir.value));
        if (lock->refuses()) {
            // Two copies on one folder would each overwrite what the other stored.
            platform::Log log;
            // No engine exists yet to lend its log and strings, so the player's wording is loaded
            // here straight from the content folder.
            platform::Strings strings;
            strings.load(config.content_dir / "strings.fa.txt", log);
            const bool elsewhere = lock->state() == platform::DataDirLock::State::HeldElsewhere;
            std::fprintf(stderr, "dezhban: %s\n", lock->error().c_str());
            app::show_plain_message(
                strings.get(elsewhere ? "engine.second_copy" : "engine.lock_unavailable"),
                options.headless);
            return 3;
        }
    } else {
        // Not fatal: config.data_dir stays unset and the run goes on. The text is held back until
        // the engine, and with it the log, has been built.
        data_dir_problem = data_dir.error + "; progress is kept for this run only";
    }
    platform::Engine engine(config);
    if (!data_dir_problem.empty()) engine.log().warn(data_dir_problem);
    engine.log().info("game data from " + game_data.root.string());

    app::build_game(engine);
    // The showcase goes after the last level only when asked for, so the game never reaches it.
    if (options.scene == app::kShowcaseScene) app::add_showcase_scene(engine);
    // With no --scene the text "0" goes through the same lookup and ends at the first scene on the
    // build list, the menu.
    const std::string wanted = options.scene.empty() ? "0" : options.scene;
    const auto index = find_scene(engine, wanted);
    if (!index) {
        std::string names;
        for (int i = 0; i < engine.scene_count(); ++i)
            names += (i ? ", " : "") + engine.scene_name(i);
        engine.log().error("no scene \"" + wanted + "\"; the scenes are: " + names);
        return 2;
    }
    // Both front ends expect the scene to be chosen already, and their result becomes the exit
    // code.
    engine.load_scene(*index);
    return options.headless ? app::run_headless(engine, options) : app::run_window(engine, options);
}
