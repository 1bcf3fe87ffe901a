// The report's list of what every chapter introduces.
#include "chapter_firsts.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/engine.h"
#include "progress/keys.h"
#include "progress/power_up_defs.h"

namespace bot {

namespace {

// What a level lets the player use: its offer, or every card and power-up without one.
std::vector<std::string> offered(const units::LevelFile& level, bool cards) {
    // A given offer is taken as it stands, even when one of its lists is empty: a level that
    // offers soldiers and no power-ups adds no power-up here. The full catalogue stands in only
    // when no offer is given.
    if (level.offer.given) return cards ? level.offer.soldiers : level.offer.power_ups;
    std::vector<std::string> all;
    if (cards)
        for (const progress::SoldierKeys& s : progress::kSoldiers) all.emplace_back(s.type);
    else
        for (const progress::PowerUpDef& p : progress::kPowerUps) all.emplace_back(p.name);
    return all;
}

bool is_boss(const std::string& kind) {
    // rfind from position 0 can match only at the start, so "enemy_boss_3" is a boss while a kind
    // with the same words further in is not.
    return kind.rfind("enemy_boss", 0) == 0;
}

}  // namespace

// Walks the levels once in number order with a single set of names met across the whole campaign,
// so a name is credited to the lowest level that has it, and to that level's chapter alone.
std::vector<ChapterFirsts> chapter_firsts(const std::vector<progress::Chapter>& chapters,
                                          const std::vector<units::LevelFile>& levels) {
    std::vector<const units::LevelFile*> ordered;
    // Sorting pointers leaves the caller's list in its own order and copies no level; they hold
    // only while `levels` lives.
    for (const units::LevelFile& l : levels) ordered.push_back(&l);
    std::sort(ordered.begin(), ordered.end(),
              [](const auto* a, const auto* b) { return a->level < b->level; });
    std::vector<ChapterFirsts> list;
    // Entry i of the list matches chapters[i], so the index from chapter_of picks the entry
    // directly; the number shown is one higher.
    for (size_t i = 0; i < chapters.size(); ++i)
        list.push_back({static_cast<int>(i) + 1, chapters[i].first_level, chapters[i].last_level});
    std::set<std::string> met;
    for (const units::LevelFile* l : ordered) {
        const int index = progress::chapter_of(chapters, l->level);
        // Skipped before anything is met, so a name seen in such a level can still be new in a
        // later chapter.
        if (index < 0) continue;
        ChapterFirsts& c = list[static_cast<size_t>(index)];
        auto meet = [&](const std::string& what, const std::string& name) {
            // insert reports true only for a new key. The word in front is part of the key, so a
            // card and a power-up sharing a name are two firsts, and an enemy kind repeated over
            // several waves is listed once.
            if (met.insert(what + " " + name).second)
                c.firsts.push_back(what + " " + name + " (level " + std::to_string(l->level) + ")");
        };
        for (const std::string& card : offered(*l, true)) meet("card", card);
        for (const std::string& power_up : offered(*l, false)) meet("power-up", power_up);
        for (const units::WaveSpec& wave : l->enemy)
            meet(is_boss(wave.kind) ? "boss" : "enemy", wave.kind);
    }
    return list;
}

void write_chapter_firsts(std::ostream& out, const std::vector<ChapterFirsts>& list) {
    out << "what each chapter introduces (first offered card or power-up, first enemy kind, "
           "boss):\n";
    // With no chapters the loop never runs, so the verdict starts as "NO" for an empty list.
    bool every = !list.empty();
    for (const ChapterFirsts& c : list) {
        out << "  chapter " << c.chapter << " (levels " << c.first_level << "-" << c.last_level
            << "): ";
        if (c.firsts.empty()) {
            out << "NOTHING NEW\n";
            every = false;
            continue;
        }
        for (size_t i = 0; i < c.firsts.size(); ++i) out << (i ? ", " : "") << c.firsts[i];
        out << "\n";
    }
    out << "  every chapter introduces something new: " << (every ? "yes" : "NO") << "\n";
}

bool load_campaign(const std::filesystem::path& content_dir,
                   std::vector<progress::Chapter>& chapters, std::vector<units::LevelFile>& levels,
                   std::string& error) {
    const std::filesystem::path dir =
        content_dir.empty() ? platform::default_content_dir() : content_dir;
    const std::filesystem::path file = dir / "chapters.json";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": the file is missing or cannot be read";
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    progress::ChaptersResult read = progress::parse_chapters(text, file.string());
    if (!read.ok()) {
        error = read.error;
        return false;
    }
    // From here the outputs are being filled: a level that fails below leaves the chapters and the
    // levels read so far in place, so use them only when true comes back.
    chapters = std::move(read.value);
    levels.clear();
    // The last chapter's end sets how many files are read: if it ends at level 60, files 1 to 60
    // must all load, gaps between chapters included. No chapters means no levels, and still
    // success.
    const int32_t last = chapters.empty() ? 0 : chapters.back().last_level;
    for (int32_t n = 1; n <= last; ++n) {
        const std::string name = units::level_file_name("levels", n);
        units::LevelFileResult level = units::load_level_file(dir / name, name);
        if (!level.ok()) {
            error = level.error;
            return false;
        }
        levels.push_back(std::move(level.value));
    }
    return true;
}

}  // namespace bot
