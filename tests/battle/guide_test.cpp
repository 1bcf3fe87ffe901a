// The guided first battle after the tutorial's pages, and the skip control of a tutorial that was
// read before: played with taps on a level scene.
#include "battle/battle_guide.h"
#include "battle/iron_click.h"
#include "battle_fixture.h"
#include "progress/campaign.h"
#include "units/charecter_enemy.h"

namespace battle::testing {
namespace {

class Guide : public BattleTest {
  protected:
    LevelSpec first_level() {
        LevelSpec level{.number = 1, .iron = 200};
        level.tutorial = {"battle.tutorial.welcome", "battle.tutorial.place"};
        // Two enemies: the first falls, the second keeps the battle going.
        level.waves = json::array({wave("enemy_sword", 2, 1, 3)});
        level.lanes = {"3"};
        level.start_delay = 0.5;
        return level;
    }
    battle_guide& guide() { return *scene().find_object_of_type<battle_guide>(); }
    bool shown(const char* name) { return scene().find(name) != nullptr; }
    float centre_x(const char* name) {
        return object(name).get_component<platform::RectTransform>()->canvas_center().x;
    }
    std::string note() { return text_of("guide_note_text"); }
};

TEST_F(Guide, PointsAtACardATileAPickupAndAPowerUpUntilEachIsDone) {
    start(first_level());
    seconds(1);
    EXPECT_FALSE(shown("guide_note")) << "the pages show first";
    tap_ui("Btn_nextTutrials");
    tap_ui("Btn_nextTutrials");
    ASSERT_FALSE(gm().Showtutorial);
    seconds(kCoolDown[1] + 0.2);  // the swordsman's card cools down
    ASSERT_EQ(guide().step(), battle_guide::Step::Place);
    ASSERT_TRUE(shown("guide_arrow"));
    EXPECT_NEAR(centre_x("guide_arrow"), centre_x("Soldier_swordman"), 1);
    EXPECT_TRUE(shown("guide_tile_arrow"));
    EXPECT_EQ(note(), engine().strings().get("battle.guide.place"));

    select(1);
    tap_tile("3", 3);
    ASSERT_EQ(tile("3", 3).child_count(), 1u);
    EXPECT_EQ(guide().step(), battle_guide::Step::Pickup);
    EXPECT_FALSE(shown("guide_arrow")) << "nothing to point at before an enemy falls";

    // The first enemy to come falls where it stands and leaves its iron.
    platform::GameObject* enemy = nullptr;
    for (int i = 0; i < 60 * 10 && !enemy; ++i) {
        engine().run_frames(1);
        auto all = scene().find_all_with_tag("enemy");
        enemy = all.empty() ? nullptr : all.front();
    }
    ASSERT_NE(enemy, nullptr);
    engine().run_frames(30);
    enemy->get_component<units::charecter_enemy>()->tak_damage(100);
    engine().run_frames(1);
    auto pickups = scene().find_objects_of_type<IronClick>();
    ASSERT_EQ(pickups.size(), 1u) << "the fallen enemy left its iron";
    IronClick* pickup = pickups.front();
    engine().run_frames(2);
    EXPECT_TRUE(shown("guide_tile_arrow"));
    EXPECT_EQ(note(), engine().strings().get("battle.guide.pickup"));
    tap_world(pickup->object().position());
    EXPECT_EQ(guide().step(), battle_guide::Step::PowerUp);
    EXPECT_NEAR(centre_x("guide_arrow"), centre_x("PowerUp_FireBtn"), 1);

    tap_ui("PowerUp_FireBtn");
    tap_tile("3", 6);
    EXPECT_EQ(guide().step(), battle_guide::Step::Done);
    EXPECT_FALSE(shown("guide_arrow"));
    EXPECT_FALSE(shown("guide_note"));
    EXPECT_EQ(store().get(progress::kGuideDone), 1);

    // A replay: the guide is finished, and the pages read before can be passed at once.
    engine().load_scene(1);
    engine().run_frames(2);
    EXPECT_EQ(guide().step(), battle_guide::Step::Done);
    ASSERT_TRUE(gm().Showtutorial);
    seconds(0.6);  // the card has slid in
    tap_ui("Btn_skipTutrials");
    EXPECT_FALSE(gm().Showtutorial);
    EXPECT_FALSE(object("HUD").find_path("Paneltuturial")->active_self());
    EXPECT_EQ(gm().indexTutrial, 3) << "each page passed through the next-page operation";
}

TEST_F(Guide, AFirstReadingOffersNoSkipAndOtherLevelsAreNotGuided) {
    start(first_level());
    EXPECT_FALSE(shown("Btn_skipTutrials")) << "the pages are read once";
    LevelSpec second = first_level();
    second.number = 2;
    write_level(second);
    engine().load_scene(2);
    engine().run_frames(2);
    tap_ui("Btn_nextTutrials");
    tap_ui("Btn_nextTutrials");
    seconds(3.2);
    EXPECT_EQ(guide().step(), battle_guide::Step::Done);
    EXPECT_FALSE(shown("guide_note"));
}

}  // namespace
}  // namespace battle::testing
