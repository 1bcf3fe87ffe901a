// The campaign's own saved progress and its chapters.
//
// Besides the game's fixed keys (keys.h) the campaign keeps two of its own: the highest level
// ever reached, which the map's locks follow (replaying an earlier level lowers "levelG" but
// never this), and the best stars of each won level. The chapters come from
// content/chapters.json, written by tools/campaign/make_levels.py.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/data/result.h"
#include "progress/keys.h"

namespace progress {

// The highest level the player has been allowed to play, 1 to 200.
inline constexpr std::string_view kHighestLevel = "levelReached";

// 1 once the guided first battle has shown all its steps; absent before.
inline constexpr std::string_view kGuideDone = "guideDone";

// "TutorialRead_1": 1 once the player has paged through the tutorial of level 1; a replay then
// offers to pass its pages at once.
inline std::string tutorial_read_key(int32_t level) {
    return "TutorialRead_" + std::to_string(level);
}

// "Stars_7": the best result of level 7, 1 to 3; absent while the level was never won.
inline std::string stars_key(int32_t level) {
    return "Stars_" + std::to_string(level);
}

// Stars of a victory: 3 for a well-played battle, the castle untouched and the level's challenge
// kept (a level without one asks only the castle); 2 when the castle kept at least half of the
// health it started with; 1 for any other win.
inline int32_t stars_for(int32_t castle_at_start, int32_t castle_left, bool challenge_kept) {
    if (castle_left >= castle_at_start && challenge_kept) return 3;
    if (2 * static_cast<int64_t>(castle_left) >= castle_at_start) return 2;
    return 1;
}

// The level after `level`, as far as the campaign goes.
inline int32_t level_after(int32_t level) {
    return std::min(level + 1, kLastLevelNumber);
}

struct Chapter {
    std::string name;   // key of the strings file
    std::string story;  // key of the strings file
    std::string art;    // picture of the map's chapter panel; empty keeps the scene's
    int32_t first_level = 1;
    int32_t last_level = 1;
    // Pictures of the level scene replaced by the chapter's own look: (scene's, chapter's).
    std::vector<std::pair<std::string, std::string>> sprites;
};

// The chapters, or an error naming the file and field when the file cannot be used.
using ChaptersResult = platform::Result<std::vector<Chapter>>;

// Reads the chapter list. Chapters must follow each other without gaps from level 1. Any
// malformed text (wrong types, numbers out of range, nesting past the content limit) gives an
// error naming `source` and the field.
ChaptersResult parse_chapters(std::string_view text, const std::string& source);

// Index of the chapter holding `level`, or -1.
inline int chapter_of(const std::vector<Chapter>& chapters, int32_t level) {
    for (size_t i = 0; i < chapters.size(); ++i)
        if (level >= chapters[i].first_level && level <= chapters[i].last_level)
            return static_cast<int>(i);
    return -1;
}

}  // namespace progress
