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
