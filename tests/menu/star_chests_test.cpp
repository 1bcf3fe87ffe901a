// The map's star chests in the real menu scene: shut until the stars reach their mark, opened
// once by a tap, their gift stored with the mark that they were opened; a chest's pack waits in
// the shop.
#include "menu/star_chests.h"

#include <string>

#include "menu_fixture.h"
#include "platform/strings.h"
#include "platform/ui.h"
#include "progress/rewards.h"

namespace menu_test {
namespace {

const std::string kChests = "Canvas/map/map_chests/";

std::string chest(int i) {
    return kChests + "chest (" + std::to_string(i) + ")";
}

// Three stars on each of the first `levels` levels.
std::function<void(platform::ProgressStore&)> stars_on(int levels) {
    return [levels](platform::ProgressStore& s) {
        s.set("levelReached", levels + 1);
        for (int l = 1; l <= levels; ++l) s.set("Stars_" + std::to_string(l), 3);
    };
}

TEST(StarChests, AChestOpensOnceItsStarsAreReachedAndPaysOnce) {
    MenuScene m(200, stars_on(10));  // 30 stars: past the first mark, short of the second
    m.tap("btn_map");
    const auto& strings = m.e().strings();
    const auto button = [&](int i) { return m.must(chest(i)).get_component<platform::Button>(); };
    EXPECT_TRUE(button(0)->interactable);
    EXPECT_EQ(m.text(chest(0) + "/label"), strings.get("campaign.chest_ready"));
    ASSERT_LT(30, progress::kStarChests[1].stars);
    EXPECT_FALSE(button(1)->interactable) << "the second mark not reached";
    EXPECT_EQ(m.text(chest(1) + "/label"),
              platform::fill_in(strings.get("campaign.chest_mark"), "{stars}",
                                std::to_string(progress::kStarChests[1].stars)));
    m.tap("chest (1)");
    EXPECT_EQ(m.store().get("StarChest_1"), 0) << "a chest not reached does not open";

    m.tap("chest (0)");
    EXPECT_EQ(m.store().get("Gem"), 40);
    EXPECT_EQ(m.store().get("StarChest_0"), 1);
    ASSERT_FALSE(m.e().notices().empty()) << "the player is told what the chest gave";
    EXPECT_EQ(m.e().notices().back(),
              platform::fill_in(strings.get("campaign.chest_gems"), "{gems}", "40"));
    EXPECT_FALSE(button(0)->interactable);
    EXPECT_EQ(m.text(chest(0) + "/label"), strings.get("campaign.chest_opened"));
    m.e().scene()->find_object_of_type<menu::star_chests>()->open_chest(0);
    EXPECT_EQ(m.store().get("Gem"), 40) << "a chest pays once";
}

TEST(StarChests, AnOpenedChestStaysOpenAndAPackChestEarnsItsPack) {
    MenuScene m(200, [](platform::ProgressStore& s) {
        stars_on(30)(s);  // 90 stars: past the second mark
        s.set("StarChest_0", 1);
    });
    m.tap("btn_map");
    EXPECT_FALSE(m.must(chest(0)).get_component<platform::Button>()->interactable)
        << "opened in an earlier visit";
    m.tap("chest (1)");
    EXPECT_EQ(m.store().get("Gem"), 0);
    EXPECT_EQ(m.store().get("PackEarned_3"), 1) << "the 500 gems wait in the shop";
    EXPECT_EQ(m.e().notices().back(),
              platform::fill_in(m.e().strings().get("campaign.chest_pack"), "{pack}",
                                m.e().strings().get("campaign.pack_name.3")));
}

}  // namespace
}  // namespace menu_test
