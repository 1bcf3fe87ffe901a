// The build list: the menu is scene 0, then one scene per level file, and nothing after them,
// so the last scene is the last level.
#include "app/game_setup.h"

#include <filesystem>
#include <memory>

#include "battle/level_scene.h"
#include "battle/register.h"
#include "daily/daily_battle.h"
#include "daily/day.h"
#include "daily/kept_run.h"
#include "menu/menu_scene.h"
#include "menu/register.h"
#include "online/level_reporter.h"
#include "online/register.h"
#include "platform/engine.h"
#include "platform/notice_panel.h"
#include "platform/scene_loader.h"
#include "platform/store/log.h"
#include "shop/register.h"
#include "units/level_file.h"
#include "units/register.h"

namespace app {

// Levels are numbered from 1 without gaps; the first missing file ends the list.
int count_level_files(const platform::Engine& engine) {
    int count = 0;
    // Probes count + 1 each turn: with files for levels 1, 2 and 4 the result is 2, and level 4 is
    // not listed.
    while (
        std::filesystem::exists(engine.content_path(units::level_file_name("levels", count + 1))))
        ++count;
    return count;
}

void register_game_types(platform::SceneTypes& types) {
    platform::register_notice_panel(types);
    battle::register_types(types);
    units::register_types(types);
    menu::register_types(types);
    shop::register_types(types);
    online::register_types(types);
}

void build_game(platform::Engine& engine) {
    // Shared because the overlay callback keeps its own reference and so may run after this
    // function has returned.
    auto types = std::make_shared<platform::SceneTypes>();
    register_game_types(*types);
    build_game(engine, types);
}

void add_notice_overlay(platform::Engine& engine,
                        const std::shared_ptr<const platform::SceneTypes>& types) {
    // Holds the engine by reference, so the engine must outlive the callback, but shares ownership
    // of the types. The panel's file is read anew each time the callback runs.
    engine.add_overlay([&engine, types](platform::Scene& scene) {
        platform::SceneLoader loader(scene, *types);
        const platform::SceneLoadResult result =
            loader.load_file(engine.content_path(kNoticeSceneFile));
        // Load errors are only logged; the scene carries on with whatever the loader managed to
        // build.
        for (const std::string& error : result.errors) engine.log().error(error);
    });
}

void build_game(platform::Engine& engine,
                const std::shared_ptr<const platform::SceneTypes>& types) {
    add_notice_overlay(engine, types);
    menu::add_menu_scene(engine, types);
    const int levels = count_level_files(engine);
    if (levels == 0)
        engine.log().error("no level files under " + engine.content_path("levels").string());
    battle::add_level_scenes(engine, types, levels, online::add_level_reporter);
    // The daily challenge comes after the levels; its runs are kept in the player's store.
    auto session = std::make_shared<daily::DailySession>();
    session->day = daily::today();
    session->on_end = [](const daily::DailyResult& run, platform::ProgressStore& store) {
        daily::keep_run(store, run.record);
    };
    daily::add_daily_scene(engine, types, session);
}

}  // namespace app
