// The campaign's rewards beyond a victory's payout: the chests of the map's star milestones and
// the shop's currency packs 0 to 5, which are shown only once earned (by a chest or by the
// victory of a chapter's last level) and granted once. Their stored keys are in keys.h.
#pragma once

#include <array>
#include <cstdint>

namespace progress {

// A chest of the map: it opens once the player holds `stars` stars and pays `gems`; `pack` is
// the shop's pack it earns (-1: none). Gems, not coins: coins are what a player runs short of
// least. The milestones follow a mixed plan's stars: most wins earn two, a third star asks for
// the castle untouched and the level's challenge kept, so the last chest opens near 72 % of the
// 600 stars.
struct StarChest {
    int32_t stars;
    int32_t gems;
    int32_t pack;
};
inline constexpr std::array<StarChest, 6> kStarChests{{
    {25, 40, -1},
    {70, 0, 3},
    {140, 150, -1},
    {230, 0, 4},
    {330, 300, -1},
    {430, 0, 5},
}};

// The pack a victory of a chapter's last level earns.
struct ChapterEndPack {
    int32_t level;
    int32_t pack;
};
inline constexpr std::array<ChapterEndPack, 3> kChapterEndPacks{{{60, 0}, {120, 1}, {200, 2}}};

// The shop's packs that must be earned: 0 to 5 (the special offers follow the backend's
// switches instead).
inline constexpr int32_t kEarnedPacks = 6;

// The pack a victory of `level` earns, or -1.
constexpr int32_t pack_of_victory(int32_t level) {
    for (const ChapterEndPack& p : kChapterEndPacks)
        if (p.level == level) return p.pack;
    return -1;
}

}  // namespace progress
