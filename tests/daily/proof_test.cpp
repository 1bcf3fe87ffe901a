// A daily battle played by the bot through taps is recorded, and its record replays to the same
// score on a fresh engine; every forged record is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "daily/replay.h"
#include "daily_run.h"
#include "recorded_battle.h"

namespace daily {
namespace {

using testing::kDay;
using testing::recorded_battle;

std::filesystem::path source(const char* folder) {
    return std::filesystem::path(GAME_SOURCE_ROOT) / folder;
}

// Room for a slow machine and the sanitizers; the time limit has a test of its own.
constexpr daily::ReplayLimits kRoomy{.cpu_seconds = 120};

class Proof : public ::testing::Test {
  protected:
    static Replayer& replayer() {
        static Replayer r(source("content"), source("assets"));
        return r;
    }
};

TEST_F(Proof, ARecordedBattleReplaysToItsScore) {
    const DailyResult& run = recorded_battle();
    ASSERT_GT(run.record.frames, 0u);
    ASSERT_GT(run.record.events.size(), 4u);
    EXPECT_EQ(run.record.day, kDay);
    EXPECT_EQ(run.record.score, score_of(run.end));
    std::printf("recorded: %u frames, %zu events, score %d, won %d, %zu bytes\n", run.record.frames,
                run.record.events.size(), run.record.score, run.end.won, encode(run.record).size());
    const daily::Proof proof = replayer().prove(run.record, kRoomy);
    EXPECT_TRUE(proof.ok()) << proof.reason << " (replayed " << proof.replayed_score << ", claimed "
                            << run.record.score << ")";
    // Through the text form as the service receives it, and a second time on the same engine.
    std::string error;
    const auto read = decode(encode(run.record), error);
    ASSERT_TRUE(read) << error;
    EXPECT_TRUE(replayer().prove(*read, kRoomy).ok());
}

// The interface reaches the screen's edges, so a card's place on the canvas depends on the
// shape of the window or phone the battle was played on; the replay must lay it out alike.
TEST_F(Proof, RunsOnScreensOfOtherShapesReplayToTheirScores) {
    const platform::Rect wide{-292, 0, 2504, 1080}, tall{0, -180, 1920, 1440};
    const struct {
        const char* shape;
        std::optional<platform::Rect> screen, turned_to;
    } screens[] = {
        {"a tall tablet", tall, {}},
        {"a phone turned mid-battle", wide, tall},
        {"a window made the canvas's shape mid-battle", tall, platform::Rect{0, 0, 1920, 1080}},
    };
    for (const auto& s : screens) {
        const auto run =
            bot::play_daily({.day = kDay, .seed = 7, .screen = s.screen, .turned_to = s.turned_to});
        ASSERT_TRUE(run && run->record.score >= 0) << s.shape;
        const bool turned =
            std::any_of(run->record.events.begin(), run->record.events.end(),
                        [](const InputEvent& e) { return e.kind == EventKind::screen; });
        EXPECT_EQ(turned, s.turned_to.has_value()) << s.shape;
        const daily::Proof proof = replayer().prove(run->record, kRoomy);
        EXPECT_TRUE(proof.ok()) << s.shape << ": replayed " << proof.replayed_score << ", claimed "
                                << run->record.score;
    }
}

TEST_F(Proof, ForgedRecordsAreRefused) {
    const RunRecord good = recorded_battle().record;
    ASSERT_FALSE(good.events.empty());
    // The first press that the battle took (a card or a tile), moved well away.
    auto moved = good;
    for (InputEvent& e : moved.events)
        if (e.kind == EventKind::press) {
            e.y8 -= 8 * 300;
            break;
        }
    for (size_t i = 0; i + 1 < moved.events.size(); ++i)
        if (moved.events[i].kind == EventKind::release) {
            moved.events[i].y8 -= 8 * 300;
            break;
        }
    // One more tap: the first one (the speed button) again, ten seconds later.
    auto added = good;
    for (size_t i = 0; i < 2; ++i) {
        InputEvent copy = good.events[i];
        copy.frame += 600;
        added.events.push_back(copy);
    }
    std::stable_sort(added.events.begin(), added.events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
    struct Case {
        const char* name;
        RunRecord record;
        Verdict verdict;
    };
    auto with = [&good](auto change) {
        RunRecord r = good;
        change(r);
        return r;
    };
    const Case cases[] = {
        {"score raised", with([](RunRecord& r) { r.score += 1; }), Verdict::other_score},
        {"score lowered", with([](RunRecord& r) { r.score -= 1; }), Verdict::other_score},
        {"a tap moved", moved, Verdict::other_score},
        {"a tap added", added, Verdict::other_score},
        {"taps dropped", with([](RunRecord& r) { r.events.resize(r.events.size() / 2); }),
         Verdict::other_score},
        {"another day's level", with([](RunRecord& r) { r.day += 1; }), Verdict::other_score},
        {"ended earlier than it did", with([](RunRecord& r) { r.frames -= 30; }),
         Verdict::other_score},
        {"other content", with([](RunRecord& r) { r.content_version ^= 1; }),
         Verdict::other_content},
    };
    for (const Case& c : cases) {
        const daily::Proof proof = replayer().prove(c.record, kRoomy);
        EXPECT_EQ(proof.verdict, c.verdict) << c.name << ": " << proof.reason;
        EXPECT_FALSE(proof.ok()) << c.name;
    }
    // A replay past its limit of processor time stops there.
    EXPECT_EQ(replayer().prove(good, {.cpu_seconds = 0}).verdict, Verdict::over_time);
    // Truncated and random bytes never become a record to replay.
    std::string error;
    const std::string text = encode(good);
    EXPECT_FALSE(decode(text.substr(0, text.size() * 2 / 3), error));
    std::mt19937 random(7);
    for (int i = 0; i < 20; ++i) {
        std::string bytes(32 + random() % 200, '\0');
        for (char& b : bytes) b = static_cast<char>(random());
        EXPECT_FALSE(decode(to_base64url(bytes), error));
    }
}

}  // namespace
}  // namespace daily
