// A lane held by melee soldiers alone against an enemy archer: the archer shoots from far up the
// lane, where no blade reaches, until its quiver is empty; then it comes on and the battle ends.
#include <string>

#include "battle_fixture.h"
#include "platform/ui.h"

namespace battle::testing {
namespace {

class StandOffTest : public BattleTest {
  protected:
    void SetUp() override {
        BattleTest::SetUp();
        use_game_templates();  // their archers carry the quivers the campaign plays with
    }
    bool shown(const std::string& path) {
        return object("HUD").find_path(path)->active_in_hierarchy();
    }
};

// The longest battle the campaign allows, in game seconds.
constexpr double kBattleLimit = 6 * 60;

TEST_F(StandOffTest, MeleeSoldiersAloneEndABattleAgainstAnEnemyArcherWithinTheLimit) {
    struct Case {
        const char* kind;
        int health;
        int damage;
    };
    // Values of the campaign's middle chapters; the swordsman of a player who upgraded it.
    for (const Case& c : {Case{"enemy_archer", 8, 2}, Case{"enemy_longbow", 10, 4}}) {
        SCOPED_TRACE(c.kind);
        make_engine();
        store().set("Health_swordman", 8);
        store().set("power_swordman", 3);
        LevelSpec level{.iron = 2000, .start_delay = 2, .lanes = {"3"}};
        level.waves = json::array({wave(c.kind, 1, c.health, 0.97)});
        level.waves[0]["PowerDamage"] = c.damage;
        GameManager& m = start(level);
        stop_blacksmith();
        const int castle = m.Health_Castle;
        // The player keeps two swordsmen on the lane's front tiles, so that the lane is never
        // open, and uses nothing else.
        double t = 0;
        int placed = 0;
        while (!shown("PanelVictory") && !shown("PanelGameOver") && t < kBattleLimit) {
            for (int column : {7, 6})
                if (tile("3", column).child_count() == 0) {
                    select(1);
                    tap_tile("3", column);
                    placed += static_cast<int>(tile("3", column).child_count());
                }
            seconds(0.5);
            t += 0.5;
        }
        EXPECT_TRUE(shown("PanelVictory")) << "no outcome after " << t << " s";
        EXPECT_LT(t, kBattleLimit);
        EXPECT_EQ(m.Health_Castle, castle) << "the archer fell to a blade, not at the castle";
        EXPECT_GE(placed, 2) << "its arrows felled the first swordsman";
        engine_.reset();
    }
}

}  // namespace
}  // namespace battle::testing
