// The same seed and the same taps give the same battle, frame by frame; and every shipped level
// loads and plays with the real templates.
#include <sstream>

#include "battle_fixture.h"
#include "platform/renderers.h"
#include "units/charecter_enemy.h"

namespace battle::testing {
namespace {

// One line per frame: iron, castle, count, outcome, then every unit's position and health.
std::string frame_line(platform::Scene& scene, GameManager& m) {
    // Numbers are printed with the stream's default six significant digits, so smaller differences
    // don't show. Units are listed in the order the scene returns them, so a changed order counts
    // as a difference too.
    std::ostringstream out;
    out << GameManager::irons << ' ' << m.Health_Castle << ' ' << static_cast<int>(m.outcome());
    if (auto* lm = scene.find_object_of_type<units::LevelManager>()) out << ' ' << lm->SumSoldiers;
    for (auto* e : scene.find_objects_of_type<units::charecter_enemy>()) {
        platform::Vec3 p = e->object().position();
        out << " e" << p.x << ',' << p.y << ':' << e->Healths;
    }
    // Archers carry a tag of their own, so both tags are needed to cover all soldiers. They add
    // their position only.
    for (const char* tag : {"frinds", "frinds_arrow"})
        for (auto* f : scene.find_all_with_tag(tag))
            out << " f" << f->position().x << ',' << f->position().y;
    return out.str();
}

class DeterminismTest : public BattleTest {
  protected:
    // Plays one fixed script and returns its trace. Nothing but `seed` may vary between calls, or
    // the comparison means nothing.
    std::vector<std::string> play(uint64_t seed) {
        // Without this, start() would keep the old engine and ignore the seed.
        engine_.reset();
        // The five soldiers below cost 3 x 25 + 2 x 30 = 135, so iron can't run short and turn a
        // placement into a refusal.
        LevelSpec level{.iron = 400};
        level.waves = json::array({wave("enemy_sword", 6, 4, 3), wave("enemy_archer", 4, 3, 2),
                                   wave("enemy_axe", 4, 6, 2.5)});
        level.start_delay = 1;
        level.wavs = {0.7, 1.1};
        GameManager& m = start(level, seed);
        std::vector<std::string> trace;
        // Records each frame it runs. The frames spent inside the tap helpers are played but not
        // recorded.
        auto run = [&](int frames) {
            for (int i = 0; i < frames; ++i) {
                engine().run_frames(1);
                trace.push_back(frame_line(scene(), m));
            }
        };
        run(60 * 5);
        const char* lanes[] = {"1", "2", "3", "4", "5"};
        // Types alternate and 3 seconds pass between placements, so the same type comes up about 6
        // seconds later, beyond its cool-down of 3 or 4. Tiles go diagonally from column 2 in lane
        // 1 to column 6 in lane 5.
        for (int k = 0; k < 5; ++k) {
            tap_ui(k % 2 ? "Soldier_arrowman" : "Soldier_swordman");
            tap_tile(lanes[k], 2 + k);
            run(60 * 3);
        }
        tap_ui("PowerUp_FireBtn");
        tap_tile("3", 6);
        run(60 * 20);
        return trace;
    }
};

TEST_F(DeterminismTest, SameSeedAndTapsGiveTheSameBattleFrameByFrame) {
    std::vector<std::string> first = play(77);
    std::vector<std::string> second = play(77);
    ASSERT_EQ(first.size(), second.size());
    // Stops at the first frame that differs, which is the useful one; later frames would differ
    // only as a consequence.
    for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "frame " << i;
    // The battle did happen: enemies came and the field changed.
    EXPECT_NE(first.front(), first.back());
}

// Leaves the fixture aside and keeps the configuration's default content folder, so the files
// under test are the real ones.
TEST(ShippedLevels, EveryLevelLoadsAndPlaysWithTheRealContent) {
    platform::EngineConfig config;
    config.log_to_stderr = false;
    platform::Engine engine(config);
    auto types = std::make_shared<platform::SceneTypes>();
    battle::register_types(*types);
    units::register_types(*types);
    engine.add_scene("Menu", [](platform::Scene& s) { s.create("menu_stand_in"); });
    battle::add_level_scenes(engine, types, 20);
    for (int level = 1; level <= 20; ++level) {
        SCOPED_TRACE(level);
        engine.load_scene(level);
        // Twenty seconds for each level, all on the same engine.
        engine.run_frames(60 * 20);
        ASSERT_TRUE(engine.notices().empty()) << engine.notices().back();
        // A level that was refused would have fallen back to the menu at index 0.
        ASSERT_EQ(engine.active_scene_index(), level);
        EXPECT_NE(engine.scene()->find_object_of_type<GameManager>(), nullptr);
    }
}

}  // namespace
}  // namespace battle::testing
