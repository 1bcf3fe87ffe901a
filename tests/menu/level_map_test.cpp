// The level map of the real menu scene over a build of 200 stand-in levels: a page per chapter,
// won levels with their best stars, the level to play next marked, locks past the highest
// level reached, the total stars, page buttons, and taps on the nodes.
#include <string>

#include "menu_fixture.h"

namespace menu_test {
namespace {

const std::string kNodes = "Canvas/map/map_nodes/";

std::string node(int slot) {
    return kNodes + "level (" + std::to_string(slot) + ")";
}

int lit_stars(MenuScene& m, int slot) {
    int lit = 0;
    for (int s = 1; s <= 3; ++s)
        if (m.sprite(node(slot) + "/stars/star (" + std::to_string(s) + ")") == "hud/star_on.svg")
            ++lit;
    return lit;
}

struct NodeCase {
    int slot;
    bool won, next, locked;
    int stars;
};

TEST(LevelMap, APagePerChapterWithStarsTheNextLevelAndLocks) {
    MenuScene m(200, [](platform::ProgressStore& s) {
        s.set("levelG", 25);  // replaying level 25
        s.set("levelReached", 30);
        s.set("Stars_1", 3);
        s.set("Stars_2", 1);
        s.set("Stars_21", 2);
        s.set("Stars_24", 3);
    });
    m.tap("btn_map");
    // The map opens on the chapter of the level to play next.
    EXPECT_EQ(m.text("Canvas/map/map_chapter_name"),
              m.e().strings().get("campaign.chapter.2.name"));
    EXPECT_EQ(m.text("Canvas/map/map_stars/map_stars_count"), "9 / 600");
    for (NodeCase c : {NodeCase{1, true, false, false, 2}, NodeCase{4, true, false, false, 3},
                       NodeCase{5, true, true, false, 0}, NodeCase{9, true, false, false, 0},
                       NodeCase{10, false, false, false, 0}, NodeCase{11, false, false, true, 0},
                       NodeCase{20, false, false, true, 0}}) {
        SCOPED_TRACE("slot " + std::to_string(c.slot));
        EXPECT_TRUE(m.shown(node(c.slot)));
        EXPECT_EQ(m.text(node(c.slot) + "/number"), std::to_string(20 + c.slot));
        EXPECT_EQ(m.must(node(c.slot) + "/won").active_self(), c.won);
        EXPECT_EQ(m.must(node(c.slot) + "/next").active_self(), c.next);
        EXPECT_EQ(m.must(node(c.slot) + "/locked").active_self(), c.locked);
        EXPECT_EQ(m.must(node(c.slot) + "/stars").active_self(), c.stars > 0);
        if (c.won) {
            EXPECT_EQ(lit_stars(m, c.slot), c.stars);
        }
    }
    // Back to the first chapter, where the previous-page button goes away.
    m.tap("btn_map_previous");
    EXPECT_EQ(m.text("Canvas/map/map_chapter_name"),
              m.e().strings().get("campaign.chapter.1.name"));
    EXPECT_EQ(m.text(node(1) + "/number"), "1");
    EXPECT_EQ(lit_stars(m, 1), 3);
    EXPECT_EQ(lit_stars(m, 2), 1);
    EXPECT_FALSE(m.shown("Canvas/map/btn_map_previous"));
    // Forward to the last chapter, where the next-page button goes away.
    for (int page = 1; page < 10; ++page) m.tap("btn_map_next");
    EXPECT_EQ(m.text("Canvas/map/map_chapter_name"),
              m.e().strings().get("campaign.chapter.10.name"));
    EXPECT_EQ(m.text(node(20) + "/number"), "200");
    EXPECT_TRUE(m.must(node(20) + "/locked").active_self());
    EXPECT_FALSE(m.shown("Canvas/map/btn_map_next"));
    EXPECT_TRUE(m.shown("Canvas/map/btn_map_previous"));
    // A swipe turns the page too: pulled to the right, back a chapter; a short or upward drag
    // does not.
    const auto swipe = [&](platform::Vec2 from, platform::Vec2 to) {
        m.e().drag(from, to, 20);
        m.e().run_frames(25);
    };
    swipe({1300, 560}, {600, 560});
    EXPECT_EQ(m.text(node(20) + "/number"), "200") << "no chapter after the last";
    swipe({600, 560}, {1300, 560});
    EXPECT_EQ(m.text(node(20) + "/number"), "180");
    swipe({600, 560}, {700, 560});
    swipe({600, 300}, {760, 900});
    EXPECT_EQ(m.text(node(20) + "/number"), "180");
    EXPECT_EQ(m.e().active_scene_index(), 0);
    // The chapter panel tells the story of the page shown.
    m.tap("btn_chapter");
    EXPECT_EQ(m.text("Canvas/chapcher1/chapcher1_body/chapter_text"),
              m.e().strings().get("campaign.chapter.9.story"));
    EXPECT_EQ(m.sprite("Canvas/chapcher1/chapcher1_body/chapter_art"), "menu/chapter_snow.svg");
}

TEST(LevelMap, TappingAnOpenNodeStartsItsLevelAndReplayKeepsTheLocks) {
    MenuScene m(200, [](platform::ProgressStore& s) {
        s.set("levelG", 6);
        s.set("levelReached", 6);
    });
    m.tap("btn_map");
    // A swipe that starts on an open node turns the page and does not start the level.
    const platform::Vec2 on_node =
        m.must(node(3)).get_component<platform::RectTransform>()->canvas_center();
    m.e().drag(on_node, {on_node.x - 700, on_node.y}, 20);
    m.e().run_frames(25);
    EXPECT_EQ(m.e().active_scene_index(), 0);
    EXPECT_EQ(m.text(node(1) + "/number"), "21");
    m.tap("btn_map_previous");
    m.tap("level (7)");
    EXPECT_EQ(m.e().active_scene_index(), 0) << "a locked level does not start";
    // It says why, in a line that goes again by itself.
    EXPECT_TRUE(m.shown("Canvas/map/map_locked_hint"));
    const std::string why = m.text("Canvas/map/map_locked_hint/map_locked_hint_text");
    EXPECT_NE(why.find(" 7 "), std::string::npos) << why;
    EXPECT_NE(why.find(" 6 "), std::string::npos) << "the level to win first: " << why;
    EXPECT_EQ(m.text(node(7) + "/number"), "7") << "a locked node keeps its number";
    m.seconds(3);
    EXPECT_FALSE(m.shown("Canvas/map/map_locked_hint"));
    m.tap("level (3)");
    ASSERT_EQ(m.e().active_scene_index(), 3) << "a won level starts again";
    m.seconds(0.2);
    EXPECT_EQ(m.store().get("levelG"), 3) << "the level being played";
    m.e().load_scene(0);
    m.seconds(1.0);
    m.tap("btn_map");
    EXPECT_EQ(m.store().get("levelReached"), 6) << "replaying never lowers the highest level";
    EXPECT_TRUE(m.must(node(3) + "/next").active_self());
    EXPECT_FALSE(m.must(node(6) + "/locked").active_self());
    EXPECT_TRUE(m.must(node(7) + "/locked").active_self());
    m.tap("level (6)");
    EXPECT_EQ(m.e().active_scene_index(), 6) << "the highest level reached starts too";
}

TEST(LevelMap, ClearedProgressLeavesOnlyTheFirstLevelOpen) {
    MenuScene m(200, [](platform::ProgressStore& s) {
        s.set("levelG", 40);
        s.set("levelReached", 40);
        s.set("Stars_7", 2);
    });
    m.manager().ClearCach();
    m.manager().ClearCach_yes();
    m.seconds(1.0);
    m.tap("btn_map");
    EXPECT_EQ(m.text(node(1) + "/number"), "1");
    EXPECT_FALSE(m.must(node(1) + "/locked").active_self());
    EXPECT_TRUE(m.must(node(2) + "/locked").active_self());
    EXPECT_FALSE(m.must(node(7) + "/won").active_self());
    EXPECT_EQ(m.text("Canvas/map/map_stars/map_stars_count"), "0 / 600");
    m.tap("level (1)");
    EXPECT_EQ(m.e().active_scene_index(), 1);
}

TEST(LevelMap, SavesFromBeforeTheHighestLevelKeyOpenUpToTheLevelOffered) {
    MenuScene m(200, [](platform::ProgressStore& s) { s.set("levelG", 8); });
    m.tap("btn_map");
    EXPECT_EQ(m.store().get("levelReached"), 8);
    EXPECT_TRUE(m.must(node(7) + "/won").active_self());
    EXPECT_TRUE(m.must(node(8) + "/next").active_self());
    EXPECT_FALSE(m.must(node(8) + "/locked").active_self());
    EXPECT_TRUE(m.must(node(9) + "/locked").active_self());
    EXPECT_EQ(m.text("Canvas/map/map_stars/map_stars_count"), "0 / 600");
}

}  // namespace
}  // namespace menu_test
