// Entrance animations: a button grows in after its delay, panels rise from the parked
// position, cards slide in from the side, each again on every showing.
#include "menu/entrance_animations.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace {

// Plays three entrance animations on one canvas and samples them at chosen moments. Stage builds a
// button, a panel and a card with fixed delays, durations and end positions, and the waits in the
// tests are derived from those numbers. Each test lets the entrance finish, hides the object,
// checks its hidden state, then shows it again and samples the second entrance before and after
// its end. Changing a duration in Stage therefore means checking the waits again.
struct Stage {
    Stage() {
        platform::EngineConfig config;
        config.log_to_stderr = false;
        engine = std::make_unique<platform::Engine>(config);
        engine->add_scene("Stage", [](platform::Scene& s) {
            auto& root = s.create("Canvas");
            root.add_component<platform::Canvas>();
            root.add_component<platform::RectTransform>().stretch();
            auto& button = s.create("button", &root);
            button.add_component<platform::RectTransform>();
            auto& b = button.add_component<menu::animButtons>();
            b.Scale = {1, 1, 1};
            b.speed = 0.5f;
            // With the 0.5 s of growth, the button reaches full size 0.7 s after it is shown.
            b.Dealy = 0.2f;
            b.inEsae = platform::Ease::InBack;
            b.out_Esae = platform::Ease::OutBack;
            auto& panel = s.create("panel", &root);
            panel.add_component<platform::RectTransform>();
            auto& p = panel.add_component<menu::animUpPanel>();
            p.offsetY = 40;
            p.speed = 0.5f;
            p.inEsae = platform::Ease::InSine;
            p.out_Esae = platform::Ease::OutBack;
            auto& card = s.create("card", &root);
            card.add_component<platform::RectTransform>();
            auto& c = card.add_component<menu::anim_cards>();
            c.movex = -80;
            c.A = -1500;
            c.speed = 0.4f;
            c.inEsae = platform::Ease::InSine;
            c.out_Esae = platform::Ease::OutQuad;
        });
        engine->load_scene(0);
    }
    // Any object of the stage by name, shown or hidden.
    platform::GameObject& get(const char* name) {
        // Searches the scene's whole object list because the tests fetch objects they have just
        // hidden.
        for (platform::GameObject* o : engine->scene()->objects())
            if (o->name() == name) return *o;
        // ADD_FAILURE records the failure without leaving the function, so some object must still
        // be returned as the reference.
        ADD_FAILURE() << "no " << name;
        return *engine->scene()->objects().front();
    }
    platform::RectTransform& rect(const char* path) {
        return *get(path).get_component<platform::RectTransform>();
    }
    std::unique_ptr<platform::Engine> engine;
};

}  // namespace

TEST(EntranceAnimations, ButtonIsInvisibleForItsDelayThenGrowsToFullSize) {
    Stage s;
    auto& button = s.get("button");
    s.engine->run_seconds(0.15);
    EXPECT_EQ(button.local_scale(), (platform::Vec3{0, 0, 0}));
    // Now 0.35 s in: 0.2 s of delay and 0.15 s of growth. The next wait brings it to 0.75 s, just
    // past the end at 0.7 s.
    s.engine->run_seconds(0.2);
    EXPECT_GT(button.local_scale().x, 0.0f) << "growing after the delay";
    s.engine->run_seconds(0.4);
    EXPECT_EQ(button.local_scale(), (platform::Vec3{1, 1, 1}));

    button.set_active(false);
    s.engine->step();
    EXPECT_EQ(button.local_scale(), (platform::Vec3{0, 0, 0})) << "hiding collapses it at once";
    button.set_active(true);
    s.engine->run_seconds(0.15);
    EXPECT_EQ(button.local_scale(), (platform::Vec3{0, 0, 0}));
    s.engine->run_seconds(0.6);
    EXPECT_EQ(button.local_scale(), (platform::Vec3{1, 1, 1})) << "it grows again from zero";
}

TEST(EntranceAnimations, PanelRisesFromTheParkedPositionEachTimeItIsShown) {
    Stage s;
    s.engine->run_seconds(0.6);
    EXPECT_EQ(s.rect("panel").anchored_position.y, 40);
    s.get("panel").set_active(false);
    // The panel travels to its parked position while inactive, so the hidden time must outlast the
    // 0.5 s movement before the position is read.
    s.engine->run_seconds(0.6);
    EXPECT_EQ(s.rect("panel").anchored_position.y, menu::kParkedPanelY);
    s.get("panel").set_active(true);
    // A fifth of the way through the 0.5 s, early enough that the panel is still below 0. The
    // later 0.5 s makes 0.6 s in all, past the end.
    s.engine->run_seconds(0.1);
    EXPECT_LT(s.rect("panel").anchored_position.y, 0.0f) << "still rising";
    s.engine->run_seconds(0.5);
    EXPECT_EQ(s.rect("panel").anchored_position.y, 40);
}

TEST(EntranceAnimations, CardSlidesInFromItsHiddenPlace) {
    Stage s;
    s.engine->run_seconds(0.5);
    EXPECT_EQ(s.rect("card").anchored_position.x, -80);
    s.get("card").set_active(false);
    s.engine->run_seconds(0.5);
    EXPECT_EQ(s.rect("card").anchored_position.x, -1500);
    s.get("card").set_active(true);
    // Half of the 0.4 s slide from -1500 to -80, so x must still be short of -80; 0.3 s more takes
    // it past the end.
    s.engine->run_seconds(0.2);
    EXPECT_LT(s.rect("card").anchored_position.x, -80.0f);
    s.engine->run_seconds(0.3);
    EXPECT_EQ(s.rect("card").anchored_position.x, -80);
}
