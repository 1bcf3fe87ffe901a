// The log's line format, its memory of recent lines, its file and its standard error switch.
#include "platform/store/log.h"

#include <gtest/gtest.h>

#include <regex>

#include "temp_folder.h"

namespace platform {
namespace {

using testing::TempFolder;

// The pattern must match the whole line: date, time with milliseconds, level, then the text.
// Remembered lines therefore have no line end.
TEST(Log, EachLevelWritesOneTimestampedLevelledLine) {
    struct Case {
        LogLevel level;
        const char* name;
    };
    for (const Case c : {Case{LogLevel::info, "INFO"}, Case{LogLevel::warn, "WARN"},
                         Case{LogLevel::error, "ERROR"}}) {
        // A new log per level, so exactly one line is expected each time.
        Log log;
        log.set_stderr(false);
        log.write(c.level, "store opened");
        const auto lines = log.recent();
        ASSERT_EQ(lines.size(), 1u);
        const std::regex form(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} )" +
                              std::string(c.name) + " store opened");
        EXPECT_TRUE(std::regex_match(lines[0], form)) << lines[0];
    }
}

TEST(Log, ShorthandsUseTheirLevel) {
    Log log;
    log.set_stderr(false);
    log.info("a");
    log.warn("b");
    log.error("c");
    const auto lines = log.recent();
    ASSERT_EQ(lines.size(), 3u);
    // The space in front of the level ties the match to the level field that follows the
    // timestamp.
    EXPECT_NE(lines[0].find(" INFO a"), std::string::npos);
    EXPECT_NE(lines[1].find(" WARN b"), std::string::npos);
    EXPECT_NE(lines[2].find(" ERROR c"), std::string::npos);
}

TEST(Log, KeepsOnlyTheLatestLinesOldestFirst) {
    Log log(3);
    log.set_stderr(false);
    for (int i = 1; i <= 5; ++i) log.info("line " + std::to_string(i));
    const auto lines = log.recent();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].ends_with("line 3"));
    EXPECT_TRUE(lines[1].ends_with("line 4"));
    EXPECT_TRUE(lines[2].ends_with("line 5"));
}

// Control characters are written out as visible escapes, so text from outside cannot make a second
// line that looks like a real entry.
TEST(Log, ControlCharactersCannotStartAnotherLine) {
    Log log;
    log.set_stderr(false);
    // The space after \x01 matters in the source: a hex escape runs on for as long as hex digits
    // follow, and the "e" of "end" is one.
    log.warn("key \"a\nERROR forged\"\x01 end");
    const auto lines = log.recent();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find('\n'), std::string::npos);
    // In the raw string the backslashes are literal: the line break has become two characters and
    // the byte 1 has become four.
    EXPECT_TRUE(lines[0].ends_with(R"(key "a\nERROR forged"\x01 end)")) << lines[0];
}

// Opening a file does not copy earlier remembered lines into it. The first log is destroyed before
// the second opens the same file, and the second adds to the end.
TEST(Log, FileGetsLinesWrittenAfterOpeningAndIsAppendedTo) {
    TempFolder dir;
    const auto file = dir / "game.log";
    {
        Log log;
        log.set_stderr(false);
        log.info("before the file");
        ASSERT_TRUE(log.open_file(file));
        log.info("first run");
    }
    {
        Log log;
        log.set_stderr(false);
        ASSERT_TRUE(log.open_file(file));
        log.error("second run");
    }
    const std::string text = testing::read_bytes(file);
    EXPECT_EQ(text.find("before the file"), std::string::npos);
    const auto first = text.find("INFO first run\n");
    const auto second = text.find("ERROR second run\n");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    // The first run's line is still there and stands before the second's, so reopening neither
    // emptied the file nor wrote over its start.
    EXPECT_LT(first, second);
}

TEST(Log, FileThatCannotBeOpenedIsReportedAndLoggingGoesOn) {
    TempFolder dir;
    Log log;
    log.set_stderr(false);
    // The parent folder is not made on demand. The call returns false, and the log records the
    // failure as its own warning, which is why two lines are expected below.
    EXPECT_FALSE(log.open_file(dir / "missing-folder" / "game.log"));
    log.info("still logging");
    const auto lines = log.recent();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(" WARN cannot open log file"), std::string::npos);
    EXPECT_TRUE(lines[1].ends_with("still logging"));
}

// A new log writes to standard error until told not to. The switch affects that output only; both
// lines stay in memory.
TEST(Log, StandardErrorCanBeSilenced) {
    Log log;
    ::testing::internal::CaptureStderr();
    log.info("loud");
    log.set_stderr(false);
    log.info("quiet");
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("INFO loud\n"), std::string::npos);
    EXPECT_EQ(out.find("quiet"), std::string::npos);
    EXPECT_EQ(log.recent().size(), 2u);
}

}  // namespace
}  // namespace platform
