// The ranges a level's numbers must lie in, and why: the scene fields of the units and the level
// files declare the same ones, and docs/scene-format.md prints them with their reasons.
#pragma once

namespace units::limits {

// Lane units per second; the campaign's enemies walk at 0.6 to 1.65.
inline constexpr double kMinSpeed = 0.05;
inline constexpr double kMaxSpeed = 20;
inline constexpr const char* kSpeedWhy =
    "slower never reaches the castle in a battle; faster crosses a lane in a few frames and "
    "skips every fight";
inline constexpr double kMaxHealth = 1'000'000;
inline constexpr const char* kHealthWhy = "more cannot be worn down within a battle";
inline constexpr double kMaxIron = 100'000;
inline constexpr const char* kIronWhy = "more overflows the battle's iron counter within a wave";
inline constexpr double kMaxDamage = 10'000;
inline constexpr const char* kDamageWhy = "more ends any fight with one blow";
inline constexpr double kMaxSeconds = 60;
inline constexpr const char* kSecondsWhy = "a blow or shot rarer than once a minute never lands";
inline constexpr double kMaxOffset = 10;
inline constexpr const char* kOffsetWhy = "an arrow further off than this starts off the lane";
inline constexpr double kMaxArrows = 10'000;
inline constexpr const char* kArrowsWhy = "more than a battle can shoot: 0 means endless";
inline constexpr double kMaxReach = 100;
inline constexpr const char* kReachWhy = "further than the whole field";
// Every enemy of a wave is a live object with its body and its animation.
inline constexpr double kMaxWaveEnemies = 10'000;
inline constexpr const char* kWaveEnemiesWhy = "each enemy is a live object; more stalls the frame";
// Seconds before the first wave and between waves.
inline constexpr double kMaxWaitSeconds = 600;
inline constexpr const char* kWaitWhy = "a wait of more than ten minutes leaves the field empty";
inline constexpr double kMaxWaves = 64;
inline constexpr const char* kWavesWhy = "a battle of more waves than this outlasts any player";
inline constexpr double kMaxCastleHealth = 1000;
inline constexpr const char* kCastleWhy = "a castle no wave can take ends no battle";
// Uses of the war chest in one battle, one price each.
inline constexpr double kMaxWarChestUses = 10;
inline constexpr double kMaxTextBytes = 200;
inline constexpr const char* kTextWhy = "longer does not fit the wave's banner";

}  // namespace units::limits
