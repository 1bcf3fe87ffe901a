// Runs the real menu scene headless at 60 Hz, with stand-in level scenes behind it in the build
// list: each stand-in stores its level number as "levelG", as a battle does, and can go back.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "menu/menu_manager.h"
#include "menu/menu_scene.h"
#include "menu/register.h"
#include "online/register.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/store/log.h"
#include "platform/store/progress_store.h"
#include "shop/register.h"
#include "shop/shop_manager.h"

namespace menu_test {

// A level scene reduced to what the menu meets: "levelG" stored at its start, and a way back.
struct StandInLevel : platform::BehaviourOf<StandInLevel> {
    int32_t payout = 0;  // coins added at start, as a won battle pays them
    void start() override {
        engine().store().set("levelG", scene().build_index());
        engine().store().set("Coin", engine().store().get("Coin") + payout);
    }
};

class MenuScene {
  public:
    // `levels` stand-in levels follow the menu; `seed` writes the store before the menu starts.
    explicit MenuScene(int levels = 3, std::function<void(platform::ProgressStore&)> seed = {},
                       int32_t payout = 0) {
        platform::EngineConfig config;
        config.log_to_stderr = false;
        engine = std::make_unique<platform::Engine>(config);
        auto types = std::make_shared<platform::SceneTypes>();
        menu::register_types(*types);
        shop::register_types(*types);
        online::register_types(*types);
        menu::add_menu_scene(*engine, types);
        for (int i = 1; i <= levels; ++i)
            engine->add_scene("Level" + std::to_string(i), [payout](platform::Scene& s) {
                s.create("level_root").add_component<StandInLevel>().payout = payout;
                s.create("back").add_component<menu::gotomenu>();
            });
        if (seed) seed(store());
        engine->load_scene(0);
        engine->run_seconds(1.0);  // start-ups, and the entrance animations have come to rest
    }

    platform::Engine& e() { return *engine; }
    platform::Scene& scene() { return *engine->scene(); }
    platform::ProgressStore& store() { return engine->store(); }
    menu::menu_manager& manager() { return *scene().find_object_of_type<menu::menu_manager>(); }
    shop::Shopmanager& shop() { return *scene().find_object_of_type<shop::Shopmanager>(); }

    // Any object of the scene by its path from a root, shown or hidden.
    platform::GameObject* at(std::string_view path) {
        const size_t slash = path.find('/');
        for (platform::GameObject* root : scene().roots())
            if (root->name() == path.substr(0, slash))
                return slash == std::string_view::npos ? root
                                                       : root->find_path(path.substr(slash + 1));
        return nullptr;
    }
    platform::GameObject& must(std::string_view path) {
        platform::GameObject* o = at(path);
        if (!o) ADD_FAILURE() << "no object at " << path;
        return *o;
    }
    bool shown(std::string_view path) {
        platform::GameObject* o = at(path);
        if (!o) ADD_FAILURE() << "no object at " << path;
        return o && o->active_in_hierarchy();
    }
    std::string text(std::string_view path) {
        return must(path).get_component<platform::Text>()->text;
    }
    std::string sprite(std::string_view path) {
        return must(path).get_component<platform::Image>()->sprite;
    }

    // Taps the centre of a shown element and lets the click and its effects run; the click lands
    // on the release, in the second frame.
    void tap(std::string_view name, int frames_after = 3) {
        ASSERT_TRUE(engine->tap_ui(name)) << "nothing shown is named " << name;
        engine->run_frames(frames_after);
    }
    void seconds(double s) { engine->run_seconds(s); }

    // The clip the shop's source last played, as its index in the sound bank; -1 for none.
    int last_shop_sound() {
        auto* source = shop().object().get_component<platform::AudioSource>();
        if (!source || source->play_count() == 0) return -1;
        const auto& bank = shop().soundui;
        for (size_t i = 0; i < bank.size(); ++i)
            if (bank[i] == source->last_played()) return static_cast<int>(i);
        return -1;
    }
    int shop_sound_count() {
        return shop().object().get_component<platform::AudioSource>()->play_count();
    }

    int log_lines_with(std::string_view needle) {
        int n = 0;
        for (const std::string& line : engine->log().recent())
            if (line.find(needle) != std::string::npos) ++n;
        return n;
    }

    std::unique_ptr<platform::Engine> engine;
};

}  // namespace menu_test
