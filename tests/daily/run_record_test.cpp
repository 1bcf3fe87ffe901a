// The record's text form: what is written reads back the same, and damaged text is refused
// with a reason, never read as another record.
#include "daily/run_record.h"

#include <gtest/gtest.h>

namespace daily {
namespace {

RunRecord sample() {
    RunRecord r{.day = 20821, .content_version = 0xC0FFEE11u, .score = 14'321, .frames = 5000};
    r.events = {{.frame = 0, .kind = EventKind::press, .x8 = 8000, .y8 = 4000},
                {.frame = 2, .kind = EventKind::move, .x8 = 8010, .y8 = 3990},
                {.frame = 3, .kind = EventKind::release, .x8 = 8010, .y8 = 3990},
                {.frame = 900, .kind = EventKind::back},
                {.frame = 4999, .kind = EventKind::press, .x8 = -40, .y8 = 17000}};
    return r;
}

TEST(RunRecord, ReadsBackWhatWasWritten) {
    const RunRecord r = sample();
    std::string error;
    const auto back = decode(encode(r), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, r);
    // A tap costs a few bytes, not a line of text.
    EXPECT_LT(encode(r).size(), 64u);
}

TEST(RunRecord, ScreensReadBack) {
    // Played on a wide phone that was turned to a tall shape and back.
    RunRecord r = sample();
    r.screen = {.x8 = -2336, .y8 = 0, .w8 = 20032, .h8 = 8640};
    r.events.insert(r.events.begin() + 3,
                    {.frame = 40,
                     .kind = EventKind::screen,
                     .screen = {.x8 = 0, .y8 = -1440, .w8 = 15360, .h8 = 11520}});
    r.events.insert(r.events.begin() + 4,
                    {.frame = 41, .kind = EventKind::screen, .screen = r.screen});
    std::string error;
    const auto back = decode(encode(r), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, r);
    // The canvas's own shape, which most battles are played on, costs one byte.
    RunRecord plain = sample();
    EXPECT_LT(encode(plain).size() + 16, encode(r).size());
}

// Records kept or sent before screens were recorded: played on the canvas.
TEST(RunRecord, RecordsOfTheFirstFormStillRead) {
    std::string error;
    const auto old = decode("RFpSMarFAhHu_8Di3wGIJwUAgH3APgmUfaw-BpR9rD6HHIyAAU_QiQJHCa4C", error);
    ASSERT_TRUE(old) << error;
    EXPECT_EQ(*old, sample());
    EXPECT_EQ(old->screen, ScreenRect{});
}

TEST(RunRecord, ScreensThatAreNoScreensAreRefused) {
    const ScreenRect bad[] = {
        {.x8 = 0, .y8 = 0, .w8 = 0, .h8 = 8640},           // no width
        {.x8 = 0, .y8 = 0, .w8 = 15360, .h8 = -8},         // negative height
        {.x8 = -40000, .y8 = 0, .w8 = 15360, .h8 = 8640},  // far off the canvas
        {.x8 = 0, .y8 = 60000, .w8 = 15360, .h8 = 8640},   // reaching past the event span
    };
    for (const ScreenRect& s : bad) {
        RunRecord at_start = sample();
        at_start.screen = s;
        RunRecord midway = sample();
        midway.events.insert(midway.events.begin() + 1,
                             {.frame = 1, .kind = EventKind::screen, .screen = s});
        for (const RunRecord& r : {at_start, midway}) {
            std::string error;
            EXPECT_FALSE(decode(encode(r), error)) << s.x8 << " " << s.y8 << " " << s.w8;
            EXPECT_NE(error.find("screen"), std::string::npos) << error;
        }
    }
}

TEST(RunRecord, DamagedTextIsRefused) {
    const std::string good = encode(sample());
    std::string flipped = good;
    flipped[good.size() / 2] = flipped[good.size() / 2] == 'A' ? 'B' : 'A';
    const std::string cases[] = {
        "",
        "not base64!",
        good.substr(0, good.size() - 3),
        good.substr(0, 10),
        flipped,
        to_base64url("DZR0 an old magic word"),
        std::string(kMaxRecordText + 4, 'A'),
    };
    for (const std::string& text : cases) {
        std::string error;
        EXPECT_FALSE(decode(text, error)) << text;
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace daily
