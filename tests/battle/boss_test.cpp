// A chapter's boss in a real level scene at 60 Hz: its phases begin at their thresholds, its
// bar on the HUD shows its name, marks its thresholds and drains smoothly to its health, and its
// coming on the field is stored for the enemies' page.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "battle_fixture.h"
#include "platform/ui.h"
#include "progress/keys.h"
#include "units/charecter_enemy.h"
#include "units/enemy_boss.h"

namespace battle::testing {
namespace {

using units::charecter_enemy;
using units::enemy_boss;

class BossTest : public BattleTest {
  protected:
    // The first chapter's boss with four phases, one of each ability.
    void write_boss() {
        json templates = fixture_templates();
        for (json& t : templates["templates"]) {
            if (t["name"] != "enemy_boss_1") continue;
            t["children"] = {{{"name", "ward"}, {"active", false}}};
            t["behaviours"].push_back({{"type", "enemy_boss"},
                                       {"fields",
                                        {{"name_key", "battle.boss.1.name"},
                                         {"number", 1},
                                         {"thresholds", {0.8, 0.6, 0.4, 0.2}},
                                         {"abilities", {"summon", "shield", "charge", "enrage"}},
                                         {"minion", {{"template", "enemy_sword"}}},
                                         {"minion_count", 3},
                                         {"minion_share", 0.1},
                                         {"charge_speed", 3.0},
                                         {"charge_seconds", 2.0},
                                         {"shield_seconds", 4.0},
                                         {"shield_look", "./ward"}}}});
        }
        write_json(content_ / "templates/units.json", templates);
    }
    void start_boss(int health = 100) {
        write_boss();
        LevelSpec level;
        level.lanes = {"2", "3", "4"};
        level.start_delay = 0.5;
        json boss = wave("enemy_boss_1", 1, health, 0.5, 40);
        boss["PowerDamage"] = 4;
        level.waves = json::array({boss});
        start(level);
        seconds(1);
    }
    charecter_enemy& boss() {
        for (enemy_boss* b : scene().find_objects_of_type<enemy_boss>())
            return *b->object().get_component<charecter_enemy>();
        throw std::runtime_error("no boss on the field");
    }
    enemy_boss& phases() { return *boss().object().get_component<enemy_boss>(); }
    float bar_fill() { return object("boss_fill").get_component<platform::Image>()->fill_amount(); }
    float bar_trail() {
        return object("boss_trail").get_component<platform::Image>()->fill_amount();
    }
    // The shown marks over the track, each as its place from the track's left end (0 to 1) on
    // the canvas, and its picture, left to right.
    std::vector<std::pair<float, std::string>> marks_on_track() {
        const platform::Rect track =
            object("boss_track").get_component<platform::RectTransform>()->canvas_rect();
        std::vector<std::pair<float, std::string>> out;
        for (platform::GameObject* m : object("boss_marks").children()) {
            if (!m->active_self()) continue;  // the hidden mark the others are cloned from
            const float x = m->get_component<platform::RectTransform>()->canvas_center().x;
            out.emplace_back((x - track.x) / track.w, m->get_component<platform::Image>()->sprite);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    bool bar_shown() { return scene().find("boss_panel") != nullptr; }
    size_t enemies_on_field() { return scene().find_objects_of_type<charecter_enemy>().size(); }
};

TEST_F(BossTest, PhasesBeginAtTheirThresholdsAndTheBarFollowsTheHealth) {
    start_boss();
    ASSERT_TRUE(bar_shown());
    EXPECT_EQ(text_of("boss_name"), engine().strings().get("battle.boss.1.name"));
    EXPECT_FLOAT_EQ(bar_fill(), 1);
    EXPECT_EQ(scene().find("boss_ward"), nullptr);
    EXPECT_EQ(phases().phase(), 0);
    const int left = level_manager().SumSoldiers;

    // Just above the first threshold nothing begins; at it, a band of three comes, each with a
    // tenth of the boss's health, and the count of enemies to fell takes them in.
    boss().tak_damage(19);
    engine().run_frames(2);
    EXPECT_EQ(phases().phase(), 0);
    EXPECT_LT(bar_fill(), 1);  // draining towards 0.81, not there at once
    EXPECT_GT(bar_fill(), 0.81);
    boss().tak_damage(1);
    engine().run_frames(2);
    EXPECT_EQ(phases().phase(), 1);
    EXPECT_EQ(enemies_on_field(), 4u);
    EXPECT_EQ(level_manager().SumSoldiers, left + 3);
    EXPECT_EQ(text_of("txtCountEnemy"), std::to_string(left + 3));
    for (charecter_enemy* e : scene().find_objects_of_type<charecter_enemy>())
        if (&e->object() != &boss().object()) {
            EXPECT_EQ(e->Healths, 10);
        }

    // The shield: nothing hurts it for four seconds, then blows land again.
    boss().tak_damage(20);
    engine().run_frames(2);
    EXPECT_EQ(phases().phase(), 2);
    EXPECT_TRUE(phases().shielded());
    EXPECT_NE(scene().find("ward"), nullptr);
    EXPECT_NE(scene().find("boss_ward"), nullptr) << "the bar shows the ward too";
    boss().tak_damage(15);
    EXPECT_EQ(boss().Healths, 60);
    seconds(4.1);
    EXPECT_NEAR(bar_fill(), 0.6, 1e-4);
    EXPECT_FALSE(phases().shielded());
    EXPECT_EQ(scene().find("ward"), nullptr);
    EXPECT_EQ(scene().find("boss_ward"), nullptr);

    // The charge: three times its pace for two seconds, past any soldier.
    const float walk = boss().speed;
    boss().tak_damage(20);
    engine().run_frames(2);
    EXPECT_EQ(phases().phase(), 3);
    EXPECT_TRUE(phases().charging());
    EXPECT_FLOAT_EQ(boss().speed, walk * 3);
    seconds(2.1);
    EXPECT_FALSE(phases().charging());
    EXPECT_FLOAT_EQ(boss().speed, walk);

    // Enraged: harder and quicker blows, quicker feet.
    const int blow = boss().power_damage;
    const int rate = boss().Rate_Attack;
    boss().tak_damage(20);
    engine().run_frames(2);
    EXPECT_EQ(phases().phase(), 4);
    EXPECT_EQ(boss().power_damage, blow + blow / 2);
    EXPECT_EQ(boss().Rate_Attack, std::max(1, rate / 2));
    EXPECT_GT(boss().speed, walk);
    seconds(1);
    EXPECT_NEAR(bar_fill(), 0.2, 1e-4);

    // Felled, its bar goes.
    boss().tak_damage(20);
    engine().run_frames(2);
    EXPECT_FALSE(bar_shown());
}

// One heavy blow across several thresholds begins each of their phases in turn.
TEST_F(BossTest, ABlowPastSeveralThresholdsBeginsEachOfTheirPhases) {
    start_boss();
    boss().tak_damage(65);
    engine().run_frames(2);
    EXPECT_EQ(phases().phase(), 3);
    EXPECT_EQ(enemies_on_field(), 4u);
    EXPECT_TRUE(phases().shielded());
    EXPECT_TRUE(phases().charging());
}

// A blow past the charge's threshold and the rage's at once: it charges first, and walks on at
// its enraged pace once the charge is over.
TEST_F(BossTest, ARageBegunDuringAChargeKeepsTheCharge) {
    start_boss();
    const float walk = boss().speed;
    boss().tak_damage(45);  // the band and the shield
    engine().run_frames(2);
    seconds(4.1);
    boss().tak_damage(40);
    engine().run_frames(2);
    EXPECT_EQ(phases().phase(), 4);
    EXPECT_TRUE(phases().charging());
    EXPECT_FLOAT_EQ(boss().speed, walk * 3);
    seconds(2.1);
    EXPECT_FALSE(phases().charging());
    EXPECT_FLOAT_EQ(boss().speed, walk * 1.25f);
}

// The bar drains over a few frames rather than jumping, a paler trail waits and then follows,
// and each threshold has a mark on the track that changes once its phase has begun.
TEST_F(BossTest, TheBarDrainsSmoothlyAndMarksWherePhasesBegin) {
    start_boss();
    auto marks = marks_on_track();
    ASSERT_EQ(marks.size(), 4u);
    // The fill drains from the left end, so the 0.8 threshold stands a fifth from the left.
    const float expected[] = {0.2f, 0.4f, 0.6f, 0.8f};
    for (size_t i = 0; i < marks.size(); ++i) {
        EXPECT_NEAR(marks[i].first, expected[i], 0.005) << i;
        EXPECT_EQ(marks[i].second, "hud/boss_mark.svg") << i;
    }

    boss().tak_damage(30);
    engine().run_frames(2);  // the boss tells the bar in one frame, the bar moves in the next
    float last = bar_fill();
    EXPECT_GT(last, 0.75f) << "a blow drains the bar, it does not cut it";
    EXPECT_LT(last, 1.0f);
    for (int frame = 0; frame < 36; ++frame) {  // 0.6 s more
        engine().run_frames(1);
        EXPECT_LE(bar_fill(), last);
        EXPECT_GE(bar_trail(), bar_fill());
        last = bar_fill();
        if (frame < 18) {
            EXPECT_FLOAT_EQ(bar_trail(), 1) << "the trail waits a moment";
        }
    }
    EXPECT_FLOAT_EQ(bar_fill(), 0.7f);
    seconds(2.5);
    EXPECT_FLOAT_EQ(bar_trail(), 0.7f);

    // Blows every few frames: the trail waits once, then keeps closing in rather than standing
    // at the health the first blow left.
    for (int blow = 0; blow < 9; ++blow) {  // to 61, short of the next threshold
        boss().tak_damage(1);
        engine().run_frames(6);
    }
    EXPECT_LT(bar_trail(), 0.7f);

    // One phase has begun: its mark (the leftmost) is spent, the others still wait.
    marks = marks_on_track();
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[0].second, "hud/boss_mark_passed.svg");
    for (size_t i = 1; i < marks.size(); ++i) EXPECT_EQ(marks[i].second, "hud/boss_mark.svg");
}

// The enemies' page shows a boss once it has stood on the field: its coming is stored.
TEST_F(BossTest, ABossOnTheFieldIsStoredAsMet) {
    write_boss();
    LevelSpec level;
    level.start_delay = 3;
    level.waves = json::array({wave("enemy_boss_1", 1, 100, 0.5, 40)});
    start(level);
    seconds(1);
    EXPECT_EQ(store().get(progress::boss_met_key(1)), 0);
    seconds(3);
    ASSERT_EQ(scene().find_objects_of_type<enemy_boss>().size(), 1u);
    EXPECT_EQ(store().get(progress::boss_met_key(1)), 1);
}

// The game's own bosses: each names a text of the strings file, its phases from the highest
// share down, and only abilities the boss knows; the scene loader refuses any other.
TEST_F(BossTest, TheGamesBossesLoadAndEachHasMoreThanOnePhase) {
    const std::filesystem::path real = std::filesystem::path(GAME_SOURCE_ROOT) / "content";
    std::filesystem::copy_file(real / "templates/units.json", content_ / "templates/units.json",
                               std::filesystem::copy_options::overwrite_existing);
    for (int chapter = 1; chapter <= 10; ++chapter) {
        SCOPED_TRACE(chapter);
        engine_.reset();
        LevelSpec level;
        level.start_delay = 0.2;
        level.waves = json::array({wave("enemy_boss_" + std::to_string(chapter), 1, 300, 0.5)});
        start(level);
        seconds(0.5);
        ASSERT_EQ(scene().find_objects_of_type<enemy_boss>().size(), 1u);
        enemy_boss& b = phases();
        EXPECT_GE(b.thresholds.size(), 2u);
        EXPECT_TRUE(engine().strings().has(b.name_key));
        EXPECT_EQ(text_of("boss_name"), engine().strings().get(b.name_key));
        // The bar marks the roster's thresholds, and the meeting is stored under its number.
        const json* entry = nullptr;
        for (const json& kind : roster().at("enemy_kinds"))
            if (kind.value("boss", 0) == chapter) entry = &kind;
        ASSERT_NE(entry, nullptr);
        const auto shares = entry->at("unit").at("boss").at("thresholds").get<std::vector<float>>();
        const auto marks = marks_on_track();
        ASSERT_EQ(marks.size(), shares.size());
        for (size_t i = 0; i < shares.size(); ++i)  // left to right: the highest share first
            EXPECT_NEAR(marks[i].first, 1 - shares[i], 0.005) << i;
        EXPECT_EQ(store().get(progress::boss_met_key(chapter)), 1);
        boss().tak_damage(300 - static_cast<int>(300 * b.thresholds.back()));
        engine().run_frames(2);
        EXPECT_EQ(b.phase(), static_cast<int>(b.thresholds.size()));
    }
}

}  // namespace
}  // namespace battle::testing
