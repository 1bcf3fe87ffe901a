// The chapter list as the map and the level scene read it: good lists, and bad ones refused
// with the file and the field named.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "progress/campaign.h"

namespace {

// Feeds JSON text to parse_chapters and checks both ways out: a list that chapter_of can search,
// or an error text with an empty list. A good list starts at level 1, and each further chapter
// begins one past the end of the one before, so levels have neither gaps nor overlaps. chapter_of
// turns a level into the index of its chapter, or -1 when no chapter holds it.
TEST(Chapters, TheShippedListCoversEveryLevelOnce) {
    std::ifstream in(std::string(GAME_SOURCE_ROOT) + "/content/chapters.json");
    std::stringstream text;
    text << in.rdbuf();
    const progress::ChaptersResult r = progress::parse_chapters(text.str(), "chapters.json");
    // Stop here on a failure: the list would be empty, and front() and back() need an element.
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.value.front().first_level, 1);
    EXPECT_EQ(r.value.back().last_level, progress::kLastLevelNumber);
    for (int32_t level : {1, 20, 21, 137, 200})
        EXPECT_GE(progress::chapter_of(r.value, level), 0) << level;
    EXPECT_EQ(progress::chapter_of(r.value, 201), -1);
}

TEST(Chapters, ReadsNamesLevelsAndLooks) {
    const progress::ChaptersResult r = progress::parse_chapters(
        R"({"chapters": [{"name": "a", "first_level": 1, "last_level": 2,
                          "sprites": {"sky.svg": "looks/sky.svg"}},
                         {"name": "b", "story": "s", "art": "p.svg", "first_level": 3,
                          "last_level": 3}]})",
        "chapters.json");
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.value.size(), 2u);
    // The sprites come back as a sequence of pairs, the object's key first and its value second.
    EXPECT_EQ(r.value[0].sprites.at(0).second, "looks/sky.svg");
    EXPECT_EQ(r.value[1].art, "p.svg");
    EXPECT_EQ(progress::chapter_of(r.value, 3), 1);
}

TEST(Chapters, RefusesBadListsNamingTheField) {
    // Properly closed brackets, 100000 deep: parsing has to end in an error, not in a stack
    // overflow.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    struct Case {
        std::string text;
        std::string error;
    };
    // In the last case the first chapter ends at 2, so the next must start at 2 + 1 = 3; starting
    // at 4 would leave level 3 without a chapter.
    const Case cases[] = {
        {"not json", "chapters.json: "},
        {deep, "chapters.json: "},
        {R"([1, 2])", "chapters.json: (file): not a JSON object"},
        {R"({"chapters": []})", "chapters.json: chapters: expected a list"},
        {R"({"chapters": [{"first_level": 1, "last_level": 2}]})",
         "chapters.json: chapters[0].name: expected a text"},
        {R"({"chapters": [{"name": "a", "first_level": 1.5, "last_level": 2}]})",
         "chapters.json: chapters[0]: needs whole numbers"},
        // Past 32 bits a level number would otherwise wrap round to 1.
        {R"({"chapters": [{"name": "a", "first_level": 4294967297, "last_level": 2}]})",
         "chapters.json: chapters[0]: needs whole numbers"},
        {R"({"chapters": [{"name": "a", "first_level": 2, "last_level": 3}]})",
         "chapters.json: chapters[0].first_level: expected 1"},
        {R"({"chapters": [{"name": "a", "first_level": 1, "last_level": 201}]})",
         "chapters.json: chapters[0].last_level: out of range"},
        {R"({"chapters": [{"name": "a", "first_level": 1, "last_level": 2, "sprites": []}]})",
         "chapters.json: chapters[0].sprites: expected an object"},
        {R"({"chapters": [{"name": "a", "first_level": 1, "last_level": 2},
                          {"name": "b", "first_level": 4, "last_level": 5}]})",
         "chapters.json: chapters[1].first_level: expected 3"},
    };
    for (const Case& c : cases) {
        const progress::ChaptersResult r = progress::parse_chapters(c.text, "chapters.json");
        EXPECT_FALSE(r.ok()) << c.text.substr(0, 80);
        // rfind at position 0 is a prefix test, so the parser's own wording may follow the file
        // name.
        EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
        // Even where the first chapter was good, as in the last case, no part of the list comes
        // back.
        EXPECT_TRUE(r.value.empty());
    }
}

}  // namespace
