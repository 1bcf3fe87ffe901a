// What a fight shows and sounds like on a real battlefield: health bars that fall with every
// hit in the colour of each side, the flash of a hit, and the sounds of blows, arrows and falls.
#include <gtest/gtest.h>

#include <algorithm>

#include "battlefield.h"
#include "platform/audio.h"
#include "platform/renderers.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "units/charecter_enemy.h"
#include "units/swordman.h"

using namespace units::testing;
using platform::GameObject;

namespace {

platform::Slider& bar_of(GameObject& unit) {
    auto* bar = unit.get_component_in_children<platform::Slider>(true);
    EXPECT_NE(bar, nullptr) << unit.name() << " has no health bar";
    return *bar;
}

// Matches on a part of the clip's path, so "sounds/sfx/sword" counts any clip whose path contains
// it. The history is read whole, which makes the count a total since the engine started. The
// reference cast throws if the engine plays through anything but SilentAudio.
int count_played(platform::Engine& engine, const std::string& part) {
    const auto& played = dynamic_cast<platform::SilentAudio&>(engine.audio()).history();
    return static_cast<int>(std::count_if(played.begin(), played.end(), [&](const std::string& c) {
        return c.find(part) != std::string::npos;
    }));
}

TEST(HurtFeedback, BarsFallWithEveryHitAndBlowsFlashAndSound) {
    Battlefield field(quiet_field());
    GameObject& soldier = field.place("swordman", "3", 0, 20, 1);
    GameObject& foe = field.enemy("enemy_axe", "3", 2.5f, 40, 1, 2);
    field.engine().run_frames(1);
    auto& enemy = *foe.get_component<units::charecter_enemy>();
    platform::Slider& foe_bar = bar_of(foe);
    EXPECT_EQ(foe_bar.max_value(), 40) << "an enemy's bar is full at its health";
    EXPECT_FLOAT_EQ(foe_bar.value(), static_cast<float>(enemy.Healths));
    EXPECT_LT(foe_bar.value(), foe_bar.max_value()) << "the first blow has landed";
    auto* mesh = foe.get_component<platform::MeshRenderer>();
    // The strength is asked for a moment in time, so it must be read with the clock as it stands
    // right after the frame of the hit.
    EXPECT_GT(mesh->flash_strength(field.engine().clock().time()), 0) << "a hit flashes";
    // Half a second ends well inside the soldier's cool-down of 2 s, so no new blow can light the
    // flash again before it is read.
    field.run(0.5);
    EXPECT_EQ(mesh->flash_strength(field.engine().clock().time()), 0) << "and the flash is short";

    field.run(4);  // the enemy has struck back by now
    auto& blade = *soldier.get_component<units::swordman>();
    platform::Slider& own_bar = bar_of(soldier);
    EXPECT_EQ(own_bar.max_value(), 20);
    EXPECT_FLOAT_EQ(own_bar.value(), static_cast<float>(blade.health));
    EXPECT_LT(own_bar.value(), 20);
    // Comparing channels instead of exact colours lets the shade change as long as the side stays
    // recognisable.
    EXPECT_GT(own_bar.bar_color.g, own_bar.bar_color.r) << "friends' bars are green";
    EXPECT_GT(foe_bar.bar_color.r, foe_bar.bar_color.g) << "enemies' bars are red";
    EXPECT_FLOAT_EQ(foe_bar.value(), static_cast<float>(enemy.Healths));
    // About 4.5 s have run, which leaves room for the soldier's blows near 0, 2 and 4 s besides
    // the enemy's.
    EXPECT_GE(count_played(field.engine(), "sounds/sfx/sword"), 3)
        << "the soldier's blows and the enemy's blow sound";
}

TEST(HurtFeedback, ArrowHitsAndFallsSound) {
    Battlefield field(quiet_field());
    field.engine().store().set("power_Arrowman", 3);
    field.place("arrowman", "3", -6, 20, 1);
    // A reference that can be tested is kept here, because the enemy is destroyed during the run
    // and a plain C++ reference would dangle.
    const platform::ObjectRef foe = &field.enemy("enemy_sword", "3", 6, 5);
    field.run(6);
    EXPECT_GE(count_played(field.engine(), "sounds/sfx/arrow_hit"), 1);
    EXPECT_FALSE(foe) << "it has fallen and been removed";
    // Exactly one, while arrow hits may be several: a fall must not sound again for later hits or
    // frames.
    EXPECT_EQ(count_played(field.engine(), "sounds/sfx/enemy_death.ogg"), 1);
}

}  // namespace
