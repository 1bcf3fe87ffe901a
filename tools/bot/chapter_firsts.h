// What each chapter of the campaign brings that the player has not met before: the soldier
// cards and power-ups its levels offer first, the enemy kinds its waves bring first and its
// bosses. Read from the level files, not from battles, for the balance report's summary.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "progress/campaign.h"
#include "units/level_file.h"

namespace bot {

struct ChapterFirsts {
    int chapter = 0;  // 1 for the first
    int first_level = 0, last_level = 0;
    // "card spearman (level 41)", "boss enemy_boss_3 (level 60)", in the order they come.
    std::vector<std::string> firsts;
};

// Levels in any order; a level outside every chapter counts for none.
std::vector<ChapterFirsts> chapter_firsts(const std::vector<progress::Chapter>& chapters,
                                          const std::vector<units::LevelFile>& levels);

// One line per chapter, then whether every chapter brings something new.
void write_chapter_firsts(std::ostream& out, const std::vector<ChapterFirsts>& list);

// The chapters and level files of `content_dir` (empty: the source tree's), or false with
// `error` naming the file that could not be read.
bool load_campaign(const std::filesystem::path& content_dir,
                   std::vector<progress::Chapter>& chapters, std::vector<units::LevelFile>& levels,
                   std::string& error);

}  // namespace bot
