// What the battle shows and plays beyond its rules: the castle's picture as it wears down, and
// the battle music under the sound switches.
#include "battle_fixture.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/renderers.h"

namespace battle::testing {
namespace {

class LookAndSoundTest : public BattleTest {
  protected:
    // Something tagged "enemy" running into the castle's zone of lane 3.
    void hit_castle() {
        platform::GameObject& e = scene().create("runner");
        e.set_tag("enemy");
        e.set_position({-12.5f, tile("3", 1).position().y, 0});
        e.add_component<platform::BoxCollider>().size = {0.8f, 1.2f};
        e.add_component<platform::Rigidbody>().velocity = {-30, 0};
        seconds(0.3);
    }
    std::string castle_sprite() {
        return std::string(object("castle").get_component<platform::SpriteRenderer>()->sprite);
    }
    platform::AudioSource& music() {
        return *object("battle_music").get_component<platform::AudioSource>();
    }
};

TEST_F(LookAndSoundTest, CastlePictureFollowsHealthAgainstItsStartingHealth) {
    make_engine();
    store().set("castel", 6);  // an upgraded castle: the level's own default of 3 does not count
    LevelSpec level{.castle = 3};
    level.waves = json::array({wave("enemy_sword", 10)});
    GameManager& m = start(level);
    seconds(0.5);
    ASSERT_EQ(m.Health_Castle, 6);
    EXPECT_EQ(castle_sprite(), "battle/castle.svg");
    struct Step {
        int health;
        const char* sprite;
    };
    for (Step s : {Step{5, "battle/castle.svg"}, Step{4, "battle/castle_damaged.svg"},
                   Step{3, "battle/castle_damaged.svg"}, Step{2, "battle/castle_ruined.svg"},
                   Step{1, "battle/castle_ruined.svg"}, Step{0, "battle/castle_ruined.svg"}}) {
        hit_castle();
        ASSERT_EQ(m.Health_Castle, s.health);
        EXPECT_EQ(castle_sprite(), s.sprite) << "at health " << s.health << " of 6";
    }
    EXPECT_EQ(m.outcome(), Outcome::Lost);
}

TEST_F(LookAndSoundTest, BattleMusicLoopsFollowsTheMusicSwitchAndStopsAtTheOutcome) {
    for (int on : {0, 1}) {
        SCOPED_TRACE(on);
        engine_.reset();
        make_engine();
        store().set("Music", on);
        store().set("dialog", 1);
        LevelSpec level;
        level.waves = json::array({wave("enemy_sword", 1)});
        start(level);
        EXPECT_EQ(music().clip, "sounds/music/battle.ogg");
        EXPECT_TRUE(music().loop);
        EXPECT_EQ(music().play_count(), 1);
        EXPECT_EQ(music().mute(), on == 0);
        seconds(40);  // longer than the loop
        EXPECT_TRUE(music().is_playing());
        hit_castle();  // the only enemy: with the castle standing, a victory
        ASSERT_EQ(gm().outcome(), Outcome::Won);
        EXPECT_FALSE(music().is_playing());
    }
}

}  // namespace
}  // namespace battle::testing
