// The blacksmith on a real battlefield: timed deliveries of the stored amount, the label, the
// game-time clock (pause and raised speed), the tutorial hold, and its voice lines.
#include "units/blacksmith.h"

#include <gtest/gtest.h>

#include "battle/game_manager.h"
#include "battlefield.h"
#include "platform/audio.h"
#include "platform/scene.h"
#include "platform/ui.h"

using namespace units;
using namespace units::testing;
using platform::GameObject;

namespace {

// No wave comes during these tests.
BattlefieldSetup no_waves() {
    // The fight would start after 1000 s, while the longest test here stays under half a minute of
    // game time.
    return quiet_field(1000);
}

// The count is a static member that belongs to no single field, so tests compare it with a start
// value they read themselves.
int irons() {
    return battle::GameManager::irons;
}

std::string label(Battlefield& field) {
    return field.scene().find("Text_IronCreate")->get_component<platform::Text>()->text;
}

}  // namespace

TEST(Blacksmith, OnAFreshStoreStoresOneAndDeliversItEveryRateSpeedSeconds) {
    Battlefield field(no_waves());
    // The first frame runs the start-up, which writes the amount of 1 when the store has none.
    field.engine().run_frames(1);
    EXPECT_EQ(field.engine().store().get("LvL_Smith"), 1);
    const int start = irons();
    // Checks on both sides of the 6 s mark, at about 5.9 and 6.1 s, pin the delivery to it. The
    // third check, at 12.1 s, shows that the timer starts again.
    field.run(5.9);
    EXPECT_EQ(irons(), start);
    field.run(0.2);
    EXPECT_EQ(irons(), start + 1);
    EXPECT_EQ(label(field), "+1");
    field.run(6.0);
    EXPECT_EQ(irons(), start + 2);
}

TEST(Blacksmith, DeliversTheStoredAmountAndShowsIt) {
    Battlefield field(no_waves());
    // Set before the first frame, so that the start-up finds an amount and keeps it. The last
    // check makes sure it was not put back to 1.
    field.engine().store().set("LvL_Smith", 4);
    field.engine().run_frames(1);
    const int start = irons();
    field.run(6.1);
    EXPECT_EQ(irons(), start + 4);
    EXPECT_EQ(label(field), "+4");
    EXPECT_EQ(field.engine().store().get("LvL_Smith"), 4);
}

TEST(Blacksmith, FollowsGameTimeThroughPauseAndRaisedSpeed) {
    Battlefield field(no_waves());
    field.engine().run_frames(1);
    const int start = irons();
    field.engine().clock().set_time_scale(0);
    // run() counts seconds of frames, not game time. At scale 0 these 30 s add nothing to the
    // smith's clock; otherwise they would be worth five deliveries.
    field.run(30);
    EXPECT_EQ(irons(), start);
    field.engine().clock().set_time_scale(3);
    field.run(4.1);  // 12.3 s of game time: two deliveries
    EXPECT_EQ(irons(), start + 2);
}

TEST(Blacksmith, StandsItsPlaceAndStartsOnlyAfterTheTutorial) {
    BattlefieldSetup s = no_waves();
    s.manager = {{"Showtutorial", true}};
    Battlefield field(s);
    field.engine().run_frames(1);
    GameObject* smith = field.scene().find("blacksmith");
    EXPECT_FLOAT_EQ(smith->position().x, -1.4f);
    EXPECT_FLOAT_EQ(smith->position().y, 6.62f);
    EXPECT_FLOAT_EQ(field.scene().find("house1")->position().x, 6.35f);
    const int start = irons();
    // Time enough for three deliveries, at 6, 12 and 18 s, if the tutorial did not hold the clock.
    field.run(20);
    EXPECT_EQ(irons(), start);
    // The tutorial is stepped until its flag clears, so the test does not depend on how many steps
    // it has.
    auto* gm = field.scene().find_object_of_type<battle::GameManager>();
    while (gm->Showtutorial) gm->showtutrialmathed();
    // The wait begins when the tutorial ends: the 20 s spent in it do not count, and the first
    // delivery is a full 6 s away.
    field.run(5.9);
    EXPECT_EQ(irons(), start);
    field.run(0.2);
    EXPECT_EQ(irons(), start + 1);
}

TEST(Blacksmith, AlarmAndItsVoiceLineHalfAMomentApart) {
    Battlefield field(no_waves());
    field.engine().run_frames(1);
    GameObject* smith = field.scene().find("blacksmith");
    // The audio sources are found by child order: 0 is the alarm, 1 the voice, and 2 the power-up
    // lines in the test below. Reordering the children in the scene breaks these tests.
    auto* alarm = smith->child(0)->get_component<platform::AudioSource>();
    auto* voice = smith->child(1)->get_component<platform::AudioSource>();
    smith->get_component<blacksmith>()->SoundAttackEnemy();
    EXPECT_EQ(alarm->play_count(), 1);
    EXPECT_TRUE(alarm->clip == "sfx/alarm_a.wav" || alarm->clip == "sfx/alarm_b.wav");
    // Silent at 1.4 s and played at 1.6 s, so the voice follows the alarm by about 1.5 s.
    field.run(1.4);
    EXPECT_EQ(voice->play_count(), 0);
    field.run(0.2);
    EXPECT_EQ(voice->play_count(), 1);
    EXPECT_EQ(voice->clip.rfind("sfx/voice_", 0), 0u);

    // Hidden before the voice line, the line never plays.
    smith->get_component<blacksmith>()->SoundAttackEnemy();
    // Hidden in the same frame as the call, while the voice line is still pending. The 2 s that
    // follow would have been enough for it, and the count stays at the 1 of the first alarm.
    smith->set_active(false);
    field.run(2);
    EXPECT_EQ(voice->play_count(), 1);
}

TEST(Blacksmith, PowerUpLinesComeFromTheirLists) {
    struct Case {
        int num;
        const char* prefix;  // "" when nothing plays
    };
    Battlefield field(no_waves());
    field.engine().run_frames(1);
    GameObject* smith = field.scene().find("blacksmith");
    auto* line = smith->child(2)->get_component<platform::AudioSource>();
    int plays = 0;
    for (const Case c : {Case{0, "sfx/fire_"}, Case{1, "sfx/fire_"}, Case{2, "sfx/horse_"},
                         Case{3, ""}, Case{-1, ""}}) {
        smith->get_component<blacksmith>()->powerupselectsound(c.num);
        // One source serves all the cases, so its play count adds up: 1, 2, 3, and then still 3
        // for the numbers 3 and -1, which lie outside the lists.
        if (*c.prefix) ++plays;
        EXPECT_EQ(line->play_count(), plays) << c.num;
        if (*c.prefix) {
            EXPECT_EQ(line->clip.rfind(c.prefix, 0), 0u) << c.num;
        }
    }
}
