// The enemy kinds that fight in a way of their own, in real level scenes at 60 Hz: the shielder,
// the healer, the lane changer, the raider and the hunter.
#include <algorithm>

#include "battle_fixture.h"
#include "platform/renderers.h"
#include "units/arrow_man.h"
#include "units/charecter_enemy.h"
#include "units/enemy_mechanics.h"
#include "units/swordman.h"
#include "units/unit_parts.h"

namespace battle::testing {
namespace {

using units::charecter_enemy;

// A wave whose enemies strike for nothing, so that the soldiers of a test stand.
json harmless(const std::string& kind, int count, int health, double speed) {
    json w = wave(kind, count, health, speed);
    w["PowerDamage"] = 0;
    return w;
}

// Three enemies walking lane 3 in a file, as far apart as the intervals make them.
LevelSpec file_of_three(const json& waves, std::vector<double> intervals) {
    LevelSpec level;
    level.lanes = {"3"};
    level.start_delay = 0.5;
    level.wavs = std::move(intervals);
    level.waves = waves;
    return level;
}

class EnemyKindsTest : public BattleTest {
  protected:
    static constexpr int kArcher = 0;
    static constexpr int kSwordsman = 1;

    std::vector<charecter_enemy*> enemies() {
        std::vector<charecter_enemy*> out = scene().find_objects_of_type<charecter_enemy>();
        // In the order they came: the scene keeps no order of its own that a test may lean on.
        std::sort(out.begin(), out.end(), [](charecter_enemy* a, charecter_enemy* b) {
            return a->object().position().x < b->object().position().x;
        });
        return out;
    }
    charecter_enemy* enemy_of(const std::string& template_rig) {
        for (charecter_enemy* e : scene().find_objects_of_type<charecter_enemy>())
            if (auto* s = e->object().get_component<platform::SkeletonAnimation>();
                s && s->rig == "rigs/" + template_rig + ".rig.json")
                return e;
        return nullptr;
    }
    // Places a soldier of the roster on a tile and waits out its card's cool-down.
    // The cards start the battle recharging.
    void place(int roster, const std::string& lane, int tile_index) {
        seconds(kCoolDown[roster] + 0.1);
        select(roster);
        tap_tile(lane, tile_index);
        ASSERT_EQ(tile(lane, tile_index).child_count(), 1u) << "placed on " << lane;
    }
    // The game's own unit templates instead of the stand-ins.
    void game_templates() {
        std::filesystem::copy_file(
            std::filesystem::path(GAME_SOURCE_ROOT) / "content/templates/units.json",
            content_ / "templates/units.json", std::filesystem::copy_options::overwrite_existing);
    }
    static float lane_y(const std::string& lane) {
        return 3.8f - 2.0f * static_cast<float>(std::stoi(lane) - 1);
    }
};

// The shielder walks first, a swordsman close behind; an archer shoots at them both.
TEST_F(EnemyKindsTest, ArrowsStopAtTheShieldUntilTheShielderFalls) {
    LevelSpec level;
    level.iron = 200;
    level.lanes = {"3"};
    level.start_delay = 5;
    level.wavs = {1.5, 1.5};
    level.waves =
        json::array({harmless("enemy_shielder", 1, 40, 1.5), harmless("enemy_sword", 1, 6, 1.5)});
    game_templates();
    start(level);
    place(kArcher, "3", 1);
    seconds(24);
    charecter_enemy* shielder = enemy_of("enemy_shielder");
    charecter_enemy* behind = enemy_of("enemy_sword");
    ASSERT_NE(shielder, nullptr);
    ASSERT_NE(behind, nullptr);
    ASSERT_TRUE(shielder->IsAttack) << "the shielder reached the archer";
    EXPECT_EQ(shielder->Healths, 40);
    EXPECT_EQ(behind->Healths, 6) << "no arrow reached the one behind the shield";
    // A blade fells the shielder; the archer's arrows now find the swordsman.
    shielder->tak_damage(40);
    seconds(8);
    EXPECT_LT(behind->Healths, 6);
}

// An arrow that slips past the shield (shot into the enemy behind it) is stopped all the same,
// and an enemy further back than the shield's cover is hit.
TEST_F(EnemyKindsTest, TheShieldCoversOnlyItsLaneUpToItsReach) {
    const LevelSpec level = file_of_three(
        json::array({harmless("enemy_shielder", 1, 40, 0.5), harmless("enemy_sword", 1, 6, 0.5),
                     harmless("enemy_sword", 1, 6, 0.5)}),
        {4.0, 6.0, 1.0});
    make_engine();
    store().set("power_Arrowman", 1);  // what one arrow takes
    start(level);
    seconds(12);
    std::vector<charecter_enemy*> all = enemies();
    ASSERT_EQ(all.size(), 3u);
    // Nearest the castle first: the shielder, the one 2 behind it, the one 5 behind it; none
    // touches another.
    ASSERT_NE(all[0]->object().get_component<units::arrow_shielder>(), nullptr);
    // The friendly arrow, as the archer's template holds it.
    platform::GameObject* archer = gm().charecter[kArcher].friends.get();
    ASSERT_NE(archer, nullptr);
    platform::GameObject* arrow_template = archer->get_component<units::arrow_man>()->arrow.get();
    ASSERT_NE(arrow_template, nullptr);
    for (charecter_enemy* e : {all[1], all[2]}) {
        platform::GameObject& arrow = scene().instantiate(
            *arrow_template, e->object().position() + platform::Vec3{0, 0.3f, 0});
        arrow.get_component<platform::SpriteRenderer>()->sorting_layer = "3";
    }
    engine().run_frames(3);
    EXPECT_EQ(all[1]->Healths, 6) << "covered, 2 behind the shielder";
    EXPECT_LT(all[2]->Healths, 6) << "beyond the shield's reach";
}

TEST_F(EnemyKindsTest, TheHealerRestoresThoseNearItUpToTheirHealth) {
    start(file_of_three(
        json::array({harmless("enemy_sword", 1, 10, 0.5), harmless("enemy_healer", 1, 6, 0.5),
                     harmless("enemy_sword", 1, 10, 0.5)}),
        {1.0, 12.0, 1.0}));
    seconds(14.6);
    std::vector<charecter_enemy*> all = enemies();
    ASSERT_EQ(all.size(), 3u);
    charecter_enemy* near = all[0];
    charecter_enemy* far = all[2];  // six units behind the healer
    auto* healer = all[1]->object().get_component<units::enemy_healer>();
    ASSERT_NE(healer, nullptr);
    near->tak_damage(6);
    far->tak_damage(6);
    all[1]->tak_damage(3);
    seconds(3.05);
    EXPECT_GE(near->Healths, 6);
    EXPECT_LT(near->Healths, 10);
    seconds(9);
    EXPECT_EQ(near->Healths, 10) << "healed to the health it came with, no further";
    EXPECT_EQ(far->Healths, 4) << "out of the healer's reach";
    EXPECT_EQ(all[1]->Healths, 3) << "a healer does not heal itself";
    EXPECT_GE(healer->heals(), 2);
}

// With a swordsman on both lanes, the lane changer steps across once, then fights.
TEST_F(EnemyKindsTest, TheLaneChangerStepsAcrossWhenASoldierBarsItsWay) {
    struct Case {
        std::vector<std::string> lanes;
        bool steps;
    };
    for (const Case& c : {Case{{"2", "3"}, true}, Case{{"3"}, false}}) {
        SCOPED_TRACE(c.lanes.size());
        engine_.reset();
        LevelSpec level;
        level.iron = 200;
        level.lanes = c.lanes;
        level.start_delay = 8;
        level.waves = json::array({harmless("enemy_sidestep", 1, 50, 1.5)});
        start(level);
        for (const std::string& lane : c.lanes) place(kSwordsman, lane, 6);
        seconds(6);
        charecter_enemy* e = enemy_of("enemy_sidestep");
        ASSERT_NE(e, nullptr);
        const std::string first = units::mesh_lane(e->object());
        seconds(14);
        auto* changer = e->object().get_component<units::lane_changer>();
        ASSERT_NE(changer, nullptr);
        const std::string now = units::mesh_lane(e->object());
        if (c.steps) {
            EXPECT_EQ(changer->steps(), 1);
            EXPECT_NE(now, first);
            EXPECT_NEAR(e->object().position().y, lane_y(now), 0.01);
        } else {
            EXPECT_EQ(changer->steps(), 0);
            EXPECT_EQ(now, first);
        }
        EXPECT_TRUE(e->IsAttack) << "it fights the soldier of the lane it stands in";
        ASSERT_TRUE(e->targetObject);
        EXPECT_EQ(units::mesh_lane(*e->targetObject), now);
    }
}

// The raider walks through a line of soldiers and takes a life off the castle; a swordsman of
// the same values stops at the first soldier.
TEST_F(EnemyKindsTest, TheRaiderRunsPastSoldiersToTheCastle) {
    for (const char* kind : {"enemy_raider", "enemy_sword"}) {
        SCOPED_TRACE(kind);
        engine_.reset();
        LevelSpec level;
        level.iron = 200;
        level.lanes = {"3"};
        level.start_delay = 8;
        level.waves = json::array({harmless(kind, 1, 500, 2.5)});
        GameManager& m = start(level);
        place(kSwordsman, "3", 6);
        place(kArcher, "3", 2);
        const int castle = m.Health_Castle;
        seconds(24);
        const bool raider = std::string(kind) == "enemy_raider";
        EXPECT_EQ(m.Health_Castle, raider ? castle - 1 : castle);
        EXPECT_EQ(scene().find_objects_of_type<units::swordman>().size(), 1u);
        EXPECT_EQ(scene().find_objects_of_type<units::arrow_man>().size(), 1u);
    }
}

// With an archer behind a swordsman on one lane and the hunter on the other, the hunter crosses
// to the archer's lane, walks past the swordsman and strikes the archer. With no archer on the
// field it fights the swordsman as any enemy would.
TEST_F(EnemyKindsTest, TheHunterGoesForArchersFirst) {
    for (const bool with_archer : {true, false}) {
        SCOPED_TRACE(with_archer);
        engine_.reset();
        LevelSpec level;
        level.iron = 200;
        level.lanes = {"2", "3"};
        // The hunter comes once every soldier stands, whatever the cards' cool-downs.
        level.start_delay = 2 * kCoolDown[kSwordsman] + kCoolDown[kArcher] + 1;
        level.waves = json::array({wave("enemy_hunter", 1, 500, 1.5)});
        start(level);
        place(kSwordsman, "2", 6);
        place(kSwordsman, "3", 6);
        if (with_archer) place(kArcher, "2", 2);
        for (int frame = 0; frame < 60 * 30 && !enemy_of("enemy_hunter"); ++frame)
            engine().run_frames(1);
        seconds(21);  // across the field, and round the swordsman to the archer
        charecter_enemy* e = enemy_of("enemy_hunter");
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->IsAttack);
        ASSERT_TRUE(e->targetObject);
        EXPECT_EQ(e->targetObject->compare_tag("frinds_arrow"), with_archer);
        if (with_archer) {
            EXPECT_EQ(units::mesh_lane(e->object()), "2");
            EXPECT_LT(e->object().position().x, tile("2", 6).position().x) << "past the swordsman";
        }
    }
}

// The archer falls while the hunter is walking past the swordsman in front of it: the hunter
// turns on the swordsman.
TEST_F(EnemyKindsTest, WithTheArchersGoneTheHunterFightsTheSoldierItWasPassing) {
    LevelSpec level;
    level.iron = 200;
    level.lanes = {"2"};
    level.start_delay = 8;
    level.waves = json::array({harmless("enemy_hunter", 1, 500, 1.0)});
    start(level);
    place(kSwordsman, "2", 6);
    place(kArcher, "2", 2);
    charecter_enemy* e = nullptr;
    const float soldier_x = tile("2", 6).position().x;
    for (int frame = 0; frame < 60 * 40; ++frame) {
        engine().run_frames(1);
        e = enemy_of("enemy_hunter");
        if (e && e->object().position().x < soldier_x + 0.2f) break;
    }
    ASSERT_NE(e, nullptr);
    ASSERT_FALSE(e->IsAttack) << "walking past the swordsman";
    scene().destroy(*tile("2", 2).child(0));
    seconds(0.5);
    EXPECT_TRUE(e->IsAttack);
    ASSERT_TRUE(e->targetObject);
    EXPECT_TRUE(e->targetObject->compare_tag("frinds"));
}

}  // namespace
}  // namespace battle::testing
