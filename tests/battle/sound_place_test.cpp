// Where the battle's sounds sit: by position along the lane (left to right) and by lane (the far
// lane deeper than the near one); the music and the manager's voice stay in the centre.
#include "battle_fixture.h"

namespace battle::testing {
namespace {

platform::SoundPlace place_of_last(const platform::SilentAudio& audio, const std::string& clip) {
    for (size_t i = audio.history().size(); i-- > 0;)
        if (audio.history()[i] == clip) return audio.places()[i];
    ADD_FAILURE() << "never played: " << clip;
    return {};
}

TEST_F(BattleTest, PlacementSoundsSitByTheirTileAndTheMusicInTheCentre) {
    start({.iron = 500});
    stop_blacksmith();
    auto& audio = dynamic_cast<platform::SilentAudio&>(engine().audio());
    struct Case {
        std::string lane;
        int column;
    };
    std::vector<platform::SoundPlace> places;
    seconds(kCoolDown[1] + 0.5);  // every card starts on its cool-down
    for (Case c : {Case{"1", 1}, Case{"5", 1}, Case{"3", 9}}) {
        select(1);
        tap_tile(c.lane, c.column);
        ASSERT_EQ(tile(c.lane, c.column).child_count(), 1u) << c.lane;
        places.push_back(place_of_last(audio, "sounds/sfx/place.ogg"));
        seconds(kCoolDown[1] + 0.5);  // the swordsman's cool-down
    }
    EXPECT_LT(places[0].pan, -0.4f) << "the first column is at the left";
    EXPECT_EQ(places[0].pan, places[1].pan) << "one column, one pan";
    EXPECT_GT(places[0].depth, places[1].depth) << "the far lane is deeper than the near one";
    EXPECT_EQ(places[1].depth, 0) << "the near lane is at the front";
    EXPECT_GT(places[2].pan, 0.2f) << "the last column is right of the centre";
    EXPECT_EQ(place_of_last(audio, "sounds/music/battle.ogg"), platform::SoundPlace{});
}

}  // namespace
}  // namespace battle::testing
