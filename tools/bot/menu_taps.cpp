// The bot's taps on the menu scene, and the waits that read the screen.
#include "menu_taps.h"

#include "menu/scene_refs.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace bot {

namespace {

constexpr int kTapFrames = 3;
constexpr double kLoadSeconds = 20;

platform::Button* button_at(platform::Engine& engine, std::string_view path) {
    platform::Scene* scene = engine.scene();
    platform::GameObject* o = scene ? menu::object_at_path(*scene, path) : nullptr;
    if (!o || !o->active_in_hierarchy()) return nullptr;
    auto* button = o->get_component<platform::Button>();
    return button && button->interactable ? button : nullptr;
}

}  // namespace

bool press(platform::Engine& engine, std::string_view path) {
    platform::Button* button = button_at(engine, path);
    if (!button) return false;
    platform::GameObject& o = button->object();
    auto* rect = o.get_component<platform::RectTransform>();
    // Without a rect there is no hit, so the branch that taps can rely on rect being set.
    platform::GameObject* top =
        rect ? platform::UiSystem::hit_test(*engine.scene(), rect->canvas_center()) : nullptr;
    // The hit may land on a child of the button, such as its label, and still counts as the
    // button.
    if (top && (top == &o || top->is_descendant_of(o))) {
        engine.tap(rect->canvas_center());
    } else {
        button->click();
    }
    engine.run_frames(kTapFrames);
    return true;
}

bool run_until(platform::Engine& engine, double seconds, const std::function<bool()>& done) {
    // The condition is tested before each frame and once after the last, so one that already holds
    // costs no frames.
    const int frames = static_cast<int>(seconds / platform::Engine::kFixedStep);
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        engine.run_frames(1);
    }
    return done();
}

bool reach_menu(platform::Engine& engine) {
    if (engine.active_scene_index() != 0) {
        // The end panels' menu buttons take presses once the coins have counted up; a battle
        // without an outcome is left through the pause panel.
        auto leave = [&] {
            if (press(engine, "Btn_menu3") || press(engine, "Btn_Menu2") ||
                press(engine, "Btn_menu"))
                return true;
            platform::Scene& scene = *engine.scene();
            if (!scene.find("PanelVictory") && !scene.find("PanelGameOver") &&
                !scene.find("PanelStop"))
                press(engine, "Btn_Stop");
            return false;
        };
        if (!run_until(engine, 60, leave)) return false;
        if (!run_until(engine, kLoadSeconds, [&] { return engine.active_scene_index() == 0; }))
            return false;
    }
    if (!run_until(engine, 5, [&] { return button_at(engine, "btn_start") != nullptr; }))
        return false;
    // Messages for the player (a broken level file) cover the screen until they are read.
    for (int shown = 0; shown < 50 && press(engine, "btn_notice_ok"); ++shown) {
    }
    return true;
}

bool start_next_level(platform::Engine& engine) {
    if (!press(engine, "btn_start")) return false;
    return run_until(engine, kLoadSeconds, [&] {
        return engine.active_scene_index() > 0 && engine.scene()->find("GameManager");
    });
}

}  // namespace bot
