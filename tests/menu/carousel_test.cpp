// Page carousels on a small interface of their own: page positions, quick swipes and slow
// drags, the glide, page-selection icons and their warnings, and the parts of `swapScroll`.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "menu/page_carousel.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/store/log.h"

using platform::Vec2;

namespace {

// Drives page carousels through simulated drags and checks where they come to rest. Carousel
// builds a canvas with a scroll view, a row of pages and optional icons from a CarouselSetup, then
// loads the scene and runs one frame. The tests drag across the view, run frames until the glide
// is over, and read the carousel's fields, the content position and the log. Pages and view share
// this width, so neighbouring page positions lie 400 units apart.
constexpr float kPage = 400;
// Drags start here, over the view, which is anchored to the middle of the canvas.
constexpr Vec2 kCentre{960, 540};

struct CarouselSetup {
    int pages = 5;
    int icons = -1;  // -1: no icons
    bool horizontal = true;
    bool vertical = false;
    bool swap = false;
    // Index of the icon built without an Image; -1 matches no icon, so all of them get one.
    int icon_without_image = -1;
};

class Carousel {
  public:
    explicit Carousel(CarouselSetup setup) {
        platform::EngineConfig config;
        config.log_to_stderr = false;
        engine = std::make_unique<platform::Engine>(config);
        // The setup is captured by value because the engine keeps the builder and runs it later,
        // in load_scene. build is static, so it does not depend on a half-constructed Carousel.
        engine->add_scene("Carousel", [setup](platform::Scene& s) { build(s, setup); });
        engine->load_scene(0);
        engine->step();
    }

    static void build(platform::Scene& s, const CarouselSetup& setup) {
        auto& root = s.create("Canvas");
        root.add_component<platform::Canvas>();
        root.add_component<platform::RectTransform>().stretch();
        auto& view = s.create("view", &root);
        view.add_component<platform::RectTransform>().place({0.5f, 0.5f}, {0, 0}, {kPage, 300});
        auto& scroll = view.add_component<platform::ScrollRect>();
        scroll.horizontal = setup.horizontal;
        scroll.vertical = setup.vertical;
        // Without inertia the content does not coast after a release, so what moves it then is the
        // carousel's own glide.
        scroll.inertia = false;
        auto& content = s.create("content", &view);
        auto& content_rect = content.add_component<platform::RectTransform>();
        // Anchored to the middle across and stretched from bottom to top, so the content takes its
        // height from the view while its width comes from size_delta.x.
        content_rect.anchor_min = {0.5f, 0};
        content_rect.anchor_max = {0.5f, 1};
        scroll.content = &content_rect;
        std::vector<platform::ObjectRef> parts;
        for (int i = 0; i < setup.pages; ++i) {
            auto& page = s.create("page " + std::to_string(i), &content);
            page.add_component<platform::RectTransform>().place({0.5f, 0.5f}, {0, 0}, {kPage, 300});
            page.add_component<platform::Image>();
            auto& part = s.create("part", &page);
            part.add_component<platform::RectTransform>().place({0.5f, 0.5f}, {0, 0}, {100, 100});
            parts.emplace_back(&part);
        }
        platform::GameObject* icons = nullptr;
        if (setup.icons >= 0) {
            icons = &s.create("icons", &root);
            icons->add_component<platform::RectTransform>().place({0.5f, 0}, {0, 60}, {400, 40});
            for (int i = 0; i < setup.icons; ++i) {
                auto& icon = s.create("icon", icons);
                icon.add_component<platform::RectTransform>();
                if (i != setup.icon_without_image) icon.add_component<platform::Image>();
            }
        }
        // Both carousel kinds are held through the base pointer, so the icon fields are filled in
        // one place below.
        menu::PageCarousel* c = nullptr;
        if (setup.swap) {
            auto& sw = view.add_component<menu::swapScroll>();
            sw.Parts = parts;
            sw.scale = {1.5f, 1.5f, 1};
            c = &sw;
        } else {
            c = &view.add_component<menu::ScrollSnapRect>();
        }
        if (icons) {
            c->pageSelectionIcons = icons;
            c->unselectedPage = "shop/dot_off.svg";
            c->selectedPage = "shop/dot_on.svg";
        }
    }

    menu::PageCarousel& carousel() {
        // Looked up by the base type, so it finds a ScrollSnapRect as well as a swapScroll.
        return *engine->scene()->find_object_of_type<menu::PageCarousel>();
    }
    float content_x() { return carousel()._container->anchored_position.x; }
    int warnings(std::string_view text) {
        int n = 0;
        for (const auto& line : engine->log().recent()) n += line.find(text) != std::string::npos;
        return n;
    }
    // A drag across the view that ends with the release; `frames` of movement.
    void swipe(float dx, int frames, int settle = 90) {
        // The drag plays out over the frames run next: frames + 2 reaches past the release, and
        // the settling frames leave time for the glide. The default of 90 is 1.5 s at 60 frames a
        // second.
        engine->drag(kCentre, {kCentre.x + dx, kCentre.y}, frames);
        engine->run_frames(frames + 2);
        engine->run_frames(settle);
    }

    std::unique_ptr<platform::Engine> engine;
};

}  // namespace

TEST(PageCarousel, PagesSitSideBySideAndStartOnTheStartingPage) {
    Carousel c({.pages = 5});
    auto& k = c.carousel();
    ASSERT_EQ(k._pageCount, 5);
    EXPECT_EQ(k._fastSwipeThresholdMaxLimit, 400);
    EXPECT_EQ(k._container->size_delta.x, 2000);
    for (int i = 0; i < 5; ++i) {
        // Five pages make a content 2000 wide with its left edge at -1000, and half a page is 200,
        // so page 0 sits at -800 and page 4 at 800. Showing a page means moving the content the
        // opposite way, hence the minus sign in the page positions: 800 for page 0, -800 for page
        // 4.
        const float page_x = 200.0f - 1000.0f + static_cast<float>(i) * 400.0f;
        EXPECT_EQ(k._container->object()
                      .child(static_cast<size_t>(i))
                      ->get_component<platform::RectTransform>()
                      ->anchored_position.x,
                  page_x);
        EXPECT_EQ(k._pagePositions[static_cast<size_t>(i)].x, -page_x);
    }
    EXPECT_EQ(c.content_x(), 800) << "page 0 shown";
    EXPECT_EQ(k.current_page(), 0);
}

TEST(PageCarousel, AmbiguousDirectionWarnsOnceAndIsHorizontal) {
    // Both directions on and both off are equally ambiguous, so each must give the warning.
    for (auto [h, v] : {std::pair{true, true}, std::pair{false, false}}) {
        Carousel c({.pages = 3, .horizontal = h, .vertical = v});
        EXPECT_EQ(
            c.warnings(
                "Confusing setting of horizontal/vertical direction. Default set to horizontal."),
            1);
        EXPECT_TRUE(c.carousel()._horizontal);
    }
    Carousel vertical({.pages = 3, .horizontal = false, .vertical = true});
    EXPECT_FALSE(vertical.carousel()._horizontal);
    // The limit follows the view's size along the scroll direction: its height of 300 here, its
    // width of 400 when horizontal.
    EXPECT_EQ(vertical.carousel()._fastSwipeThresholdMaxLimit, 300);
    EXPECT_EQ(vertical.warnings("Confusing"), 0);
}

TEST(PageCarousel, DragEndsSnapToThePageTheSwipeOrTheNearestPageGives) {
    struct Case {
        const char* what;
        float dx;
        int frames;
        int page;
    };
    // The content starts at 800, with page 1 at 400 and page 2 at 0. Dragging by -700 leaves it at
    // 100, nearest to page 2. Dragging by -200 leaves it at 600, as far from page 0 as from page
    // 1, and the lower page wins. The quick -150 stops at 650, still nearest to page 0, yet turns
    // the page because it counts as a swipe.
    for (Case c : {
             Case{"quick swipe of 150 units in 0.2 s", -150, 12, 1},
             Case{"the same swipe backwards on the first page", 150, 12, 0},
             Case{"a swipe longer than a page snaps to the nearest", -700, 12, 2},
             Case{"a swipe lasting 0.3 s or more snaps to the nearest", -150, 24, 0},
             Case{"a slow drag ending halfway goes to the lower page", -200, 40, 0},
             Case{"a short quick flick under the distance threshold", -60, 6, 0},
         }) {
        // A fresh carousel for each case, so that each starts on page 0.
        Carousel k({.pages = 5});
        k.swipe(c.dx, c.frames);
        EXPECT_EQ(k.carousel().current_page(), c.page) << c.what;
        EXPECT_EQ(k.content_x(), k.carousel()._pagePositions[static_cast<size_t>(c.page)].x)
            << c.what;
        EXPECT_FALSE(k.carousel()._lerp) << c.what;
    }
}

TEST(PageCarousel, GlideCoversASixthOfTheWayPerFrameAndEndsExactly) {
    Carousel k({.pages = 5});
    k.engine->drag(kCentre, {kCentre.x - 150, kCentre.y}, 12);
    k.engine->run_frames(14);  // through the release
    auto& c = k.carousel();
    ASSERT_TRUE(c._lerp);
    const float target = c._lerpTo.x;
    const float before = target - k.content_x();
    k.engine->step();
    const float after = target - k.content_x();
    // Each frame leaves five sixths of the distance, so 60 units become 50. Measuring the ratio
    // keeps the test independent of how far the glide had come at the release.
    EXPECT_NEAR(after / before, 5.0f / 6.0f, 1e-3);
    // From about 250 units, some 35 frames of this shrinking bring the rest below half a unit, so
    // 120 are ample.
    k.engine->run_frames(120);
    EXPECT_EQ(k.content_x(), target);
    EXPECT_FALSE(c._lerp);
}

TEST(PageCarousel, TheGlideSnapsOnlyOnceItComesWithinHalfAUnit) {
    Carousel k({.pages = 5});
    k.engine->drag(kCentre, {kCentre.x - 150, kCentre.y}, 12);
    k.engine->run_frames(14);
    auto& c = k.carousel();
    ASSERT_TRUE(c._lerp);
    const float target = c._lerpTo.x;
    int snapped_at = -1;
    // The frame limit ends the loop if the glide never stops; snapped_at then stays -1 and the
    // last check fails.
    for (int frame = 0; frame < 240 && c._lerp; ++frame) {
        const float before = std::abs(target - k.content_x());
        k.engine->step();
        // With 0.66 left, a sixth less is 0.55 and the glide goes on; from 0.55 it would be 0.46,
        // so that frame snaps. The 1e-3 in the checks allows for float rounding.
        const float unsnapped = before * 5.0f / 6.0f;  // where this frame's sixth would leave it
        if (c._lerp) {
            EXPECT_GE(unsnapped, 0.5f - 1e-3f) << "still gliding only while half a unit or more";
            EXPECT_NEAR(std::abs(target - k.content_x()), unsnapped, 1e-3);
        } else {
            snapped_at = frame;
            EXPECT_LT(unsnapped, 0.5f + 1e-3f) << "snapped from farther than half a unit";
            EXPECT_EQ(k.content_x(), target);
        }
    }
    EXPECT_GT(snapped_at, 10) << "a glide of some units takes many frames";
}

TEST(PageCarousel, PageSelectionIconsFollowThePage) {
    Carousel k({.pages = 5, .icons = 5});
    auto& c = k.carousel();
    ASSERT_TRUE(c._showPageSelection);
    auto icon = [&](int i) { return c._pageSelectionImages[static_cast<size_t>(i)]->sprite; };
    EXPECT_EQ(icon(0), "shop/dot_on.svg");
    k.swipe(-150, 12);
    EXPECT_EQ(icon(0), "shop/dot_off.svg");
    EXPECT_EQ(icon(1), "shop/dot_on.svg");
    EXPECT_EQ(c._previousPageSelectionIndex, 1);
}

TEST(PageCarousel, IconWarningsTurnSelectionOffOrSkipTheIcon) {
    Carousel wrong_count({.pages = 5, .icons = 4});
    EXPECT_EQ(wrong_count.warnings(
                  "Different count of pages and selection icons - will not show page selection"),
              1);
    EXPECT_FALSE(wrong_count.carousel()._showPageSelection);
    wrong_count.swipe(-150, 12);
    EXPECT_EQ(wrong_count.carousel().current_page(), 1) << "the carousel works on without icons";

    // The gap is in the middle on purpose: the swipes pass through page 1 to page 2, and the icon
    // without an image must keep its slot so that index 2 still belongs to page 2.
    Carousel missing({.pages = 3, .icons = 3, .icon_without_image = 1});
    EXPECT_EQ(missing.warnings("Page selection icon at position 1 is missing Image component"), 1);
    missing.swipe(-150, 12);
    EXPECT_EQ(missing.carousel().current_page(), 1);
    missing.swipe(-150, 12);
    EXPECT_EQ(missing.carousel()._pageSelectionImages[2]->sprite, "shop/dot_on.svg");
}

TEST(PageCarousel, FocusFreezesHorizontalScrollingUntilReleased) {
    Carousel k({.pages = 5});
    auto& c = k.carousel();
    c.btn_upgreade(3);
    k.engine->run_frames(90);
    EXPECT_EQ(c.current_page(), 3);
    EXPECT_FALSE(c._scrollRectComponent->horizontal);
    // Taken after the glide to page 3 has ended, so any later difference would come from the drag.
    const float x = k.content_x();
    k.swipe(-150, 12);
    EXPECT_EQ(k.content_x(), x) << "a drag moves nothing while focused";
    c.btn_back(3);
    EXPECT_TRUE(c._scrollRectComponent->horizontal);
    k.swipe(-150, 12);
    EXPECT_EQ(c.current_page(), 4);
}

TEST(SwapScroll, TheCurrentPagesPartIsLargeAndTheOthersSmall) {
    Carousel k({.pages = 3, .swap = true});
    // The cast holds because swap = true made build add a swapScroll.
    auto& sw = static_cast<menu::swapScroll&>(k.carousel());
    k.engine->run_seconds(0.5);
    EXPECT_EQ(sw.Parts[0]->local_scale(), (platform::Vec3{1.5f, 1.5f, 1}));
    k.swipe(-150, 12, 30);
    // Compared exactly, so the scales must land on these values within the 30 settling frames and
    // not merely come close.
    const platform::Vec3 small{0.2998354f, 0.1739611f, 0};
    EXPECT_EQ(sw.Parts[0]->local_scale(), small);
    EXPECT_EQ(sw.Parts[2]->local_scale(), small);
    EXPECT_EQ(sw.Parts[1]->local_scale(), (platform::Vec3{1.5f, 1.5f, 1}));
}
