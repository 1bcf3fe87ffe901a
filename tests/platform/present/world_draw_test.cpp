// World drawing: sorting layers and orders, the camera, broken art, rigs mid-animation,
// particle effects and their data files.
#include <gtest/gtest.h>

#include "platform/renderers.h"
#include "platform/skeleton_animation.h"
#include "present_fixture.h"

namespace present_test {
namespace {

// Makes an object with a 4 x 4 world unit sprite centred at the given point, so it reaches 2 units
// to each side. The default white picture takes on the given colour; tests of the art itself pass
// white and their own file. The returned renderer lets callers change size or mirroring.
SpriteRenderer& square(Scene& s, const char* name, Vec3 at, Color color, const char* layer,
                       int order, const char* file = "white.svg") {
    auto& o = s.create(name);
    o.set_position(at);
    auto& r = o.add_component<SpriteRenderer>();
    r.sprite = file;
    r.size = {4, 4};
    r.color = color;
    r.sorting_layer = layer;
    r.sorting_order = order;
    return r;
}

// Adds a temporary assets folder and a way to sample the picture by world position, so the tests
// can state places in world units and leave the projection to the engine's own camera.
class WorldDrawTest : public PresentTest {
  protected:
    // Files must be written here before start is given the folder's root. Tests that use the
    // game's own art call start without it.
    TempAssets assets_;
    // The output pixel of a world point through the engine's camera (1920x1080 output).
    Vec2 pixel(Vec2 world) const {
        // The camera gives canvas coordinates with y upwards; picture rows count downwards from
        // the top, hence 1080 - y. This holds for the 1080-row output these tests use.
        const Vec2 c = engine_->camera().world_to_canvas(world);
        return {c.x, 1080 - c.y};
    }
    Pixel at(const PixelImage& img, Vec2 world) const {
        // Cuts the position down to whole pixels. The point has to be on the screen.
        const Vec2 p = pixel(world);
        return img.at(static_cast<int>(p.x), static_cast<int>(p.y));
    }
};

// Overlaps a red and a blue square and reads which one shows in the shared part, then checks that
// both are drawn where they stand alone.
TEST_F(WorldDrawTest, SortingLayerThenOrderDecidesWhatIsOnTop) {
    struct Case {
        const char* red_layer;
        int red_order;
        const char* blue_layer;
        int blue_order;
        bool red_on_top;
    };
    // The first two cases swap the orders within one layer, so the order decides and not the
    // creation sequence. In the layer cases the later layer wins even with order -5 against 9.
    const Case cases[] = {
        {"Default", 2, "Default", 1, true},
        {"Default", 1, "Default", 2, false},
        {"1", -5, "Default", 9, true},  // a later layer beats any order
        {"2", 0, "5", 0, false},
        {"nonsense", 3, "Default", 1, true},  // an unknown layer draws with "Default"
    };
    for (const Case& c : cases) {
        start(
            [&](Scene& s) {
                // Created red first, so creation order alone would put blue on top.
                square(s, "red", {0, 0, 0}, Color::red(), c.red_layer, c.red_order);
                // Blue is one unit to the right, so red covers x -2..2 and blue -1..3. They
                // overlap in -1..2, where 0.5 is sampled; -1.5 is red alone and 2.5 blue alone.
                square(s, "blue", {1, 0, 0}, {0, 0, 1, 1}, c.blue_layer, c.blue_order);
            },
            assets_.root());
        const PixelImage img = run_and_capture();
        const Pixel overlap = at(img, {0.5f, 0});
        EXPECT_TRUE(is_near(overlap, c.red_on_top ? 255 : 0, 0, c.red_on_top ? 0 : 255))
            << c.red_layer << "/" << c.red_order << " against " << c.blue_layer << "/"
            << c.blue_order;
        EXPECT_TRUE(is_near(at(img, {-1.5f, 0}), 255, 0, 0));  // red alone
        EXPECT_TRUE(is_near(at(img, {2.5f, 0}), 0, 0, 255));   // blue alone
    }
}

TEST_F(WorldDrawTest, TheCameraShowsTheFixedPlacesOfTheBattle) {
    start(
        [&](Scene& s) {
            // The squares are shrunk to 0.4 units, so finding red at the exact point shows that
            // the camera maps that point correctly and not just its neighbourhood.
            square(s, "iron_counter", {-14.26f, 9.48f, 0}, Color::red(), "Default", 0).size = {
                0.4f, 0.4f};
            square(s, "blacksmith", {-1.4f, 6.62f, 0}, Color::red(), "Default", 0).size = {0.4f,
                                                                                           0.4f};
            square(s, "house1", {6.35f, 10, 0}, Color::red(), "Default", 0).size = {0.4f, 0.4f};
        },
        assets_.root());
    const PixelImage img = run_and_capture();
    for (Vec2 p : {Vec2{-14.26f, 9.48f}, Vec2{-1.4f, 6.62f}, Vec2{6.35f, 10}}) {
        const Vec2 px = pixel(p);
        // These are assertions because the position is then used to read a pixel, which makes
        // sense only for a point on the screen.
        ASSERT_GT(px.x, 0);
        ASSERT_LT(px.x, 1920);
        ASSERT_GT(px.y, 0);
        ASSERT_LT(px.y, 1080);
        EXPECT_TRUE(is_near(at(img, p), 255, 0, 0)) << p.x << ", " << p.y;
    }
    // The iron counter is in the top-left eighth of the screen.
    EXPECT_LT(pixel({-14.26f, 9.48f}).x, 1920 / 4);
    EXPECT_LT(pixel({-14.26f, 9.48f}).y, 1080 / 4);
}

// Draws four sprites that fail in different ways: a file that is absent, one that does not parse,
// a path that leaves the assets folder, and a picture without dimensions. Each has to be reported
// by a message that fits its cause and still be visible on the screen.
TEST_F(WorldDrawTest, BrokenAndMissingArtIsNamedAndDrawnAsAChecker) {
    assets_.write("broken.svg", "<svg this is not xml");
    assets_.write(
        "sizeless.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"4\" height=\"4\"/></svg>");
    start(
        [&](Scene& s) {
            square(s, "missing", {-5, 0, 0}, Color::white(), "Default", 0, "nowhere/missing.svg");
            square(s, "broken", {5, 0, 0}, Color::white(), "Default", 0, "broken.svg");
            square(s, "escape", {0, -5, 0}, Color::white(), "Default", 0, "../../etc/passwd");
            square(s, "sizeless", {0, 5, 0}, Color::white(), "Default", 0, "sizeless.svg");
        },
        assets_.root());
    const PixelImage img = run_and_capture();
    const auto& problems = presenter_->textures().problems();
    // Stops the test on a wrong count, since the lines below index entries 0 to 3. The entries
    // come in the order in which the sprites were created.
    ASSERT_EQ(problems.size(), 4u);
    EXPECT_NE(problems[0].find("nowhere/missing.svg"), std::string::npos);
    EXPECT_NE(problems[1].find("broken.svg"), std::string::npos);
    EXPECT_NE(problems[2].find("not a path inside the assets folder"), std::string::npos);
    EXPECT_NE(problems[3].find("sizeless.svg"), std::string::npos);
    EXPECT_NE(problems[3].find("width and height or a viewBox"), std::string::npos);
    // Each draws the magenta placeholder where the sprite should be.
    for (Vec2 centre : {Vec2{-5, 0}, Vec2{5, 0}, Vec2{0, -5}, Vec2{0, 5}}) {
        const Vec2 p = pixel(centre);
        // Looks at 180 x 180 = 32400 pixels around each sprite's centre. Only part of a checker is
        // magenta, so the bar of 4000, about an eighth, asks for a clearly visible placeholder
        // without fixing its pattern.
        const int magenta = count_pixels(
            img, static_cast<int>(p.x) - 90, static_cast<int>(p.y) - 90, static_cast<int>(p.x) + 90,
            static_cast<int>(p.y) + 90, [](Pixel q) { return is_near(q, 255, 0, 255); });
        EXPECT_GT(magenta, 4000) << centre.x << ", " << centre.y;
    }
    // The next frame reports nothing new.
    run_and_capture();
    // The same four files are still in the scene, so an unchanged count shows that a failure is
    // recorded once and not on each drawing.
    EXPECT_EQ(presenter_->textures().problems().size(), 4u);
}

TEST_F(WorldDrawTest, PngSpritesAndMirroringDraw) {
    // Left half green, right half blue.
    PixelImage png{8, 8, std::vector<uint8_t>(8 * 8 * 4, 255)};
    // The buffer starts at 255 throughout and the loop overwrites red, green and blue only, which
    // leaves each pixel opaque.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Four bytes per pixel, row by row: x = 5, y = 1 is pixel 13 and starts at byte 52.
            uint8_t* p = &png.rgba[static_cast<size_t>(y * 8 + x) * 4];
            p[0] = 0;
            p[1] = x < 4 ? 255 : 0;
            p[2] = x < 4 ? 0 : 255;
        }
    // Written before start so the file exists when the sprites ask for it. A result that counts as
    // true ends the test here.
    ASSERT_FALSE(png.save_png((assets_.root() / "halves.png").string()));
    SpriteRenderer* mirrored = nullptr;
    start(
        [&](Scene& s) {
            square(s, "plain", {-5, 0, 0}, Color::white(), "Default", 0, "halves.png");
            mirrored =
                &square(s, "mirrored", {5, 0, 0}, Color::white(), "Default", 0, "halves.png");
            // The same file drawn twice, once mirrored, so the two sprites must show opposite
            // colours at matching offsets.
            mirrored->flip_x = true;
        },
        assets_.root());
    const PixelImage img = run_and_capture();
    // The plain sprite covers x -7..-3, so -6 is in its green left half and -4 in its blue right
    // half. The mirrored one covers 3..7 and has blue at 4 and green at 6.
    EXPECT_TRUE(is_near(at(img, {-6, 0}), 0, 255, 0));
    EXPECT_TRUE(is_near(at(img, {-4, 0}), 0, 0, 255));
    EXPECT_TRUE(is_near(at(img, {4, 0}), 0, 0, 255));
    EXPECT_TRUE(is_near(at(img, {6, 0}), 0, 255, 0));
    EXPECT_TRUE(presenter_->textures().problems().empty());
    // A negative scale mirrors as well, and so does turning it back.
    mirrored->object().set_local_scale({-1, 1, 1});
    const PixelImage twice = run_and_capture();
    // flip_x is still set, so the negative scale mirrors a second time and the two cancel: x = 4
    // is green again, as in the unmirrored picture.
    EXPECT_TRUE(is_near(at(twice, {4, 0}), 0, 255, 0));
    // Turned a quarter counter-clockwise (drawn as triangles, not copied): the left half is below.
    engine_->scene()->find("plain")->set_local_rotation(90);
    const PixelImage turned = run_and_capture();
    // A quarter turn counter-clockwise takes the offset (-1, 0) to (0, -1), so the green that was
    // left of the centre is now one unit below it.
    EXPECT_TRUE(is_near(at(turned, {-5, -1}), 0, 255, 0));
    EXPECT_TRUE(is_near(at(turned, {-5, 1}), 0, 0, 255));
}

// Draws a skeleton from the game's own art and compares two moments of its attack. It checks that
// a fair amount is drawn and that the outline moves, without pinning exact pixels that would
// change with the art.
TEST_F(WorldDrawTest, RigIsDrawnAndMovesMidAnimation) {
    start([&](Scene& s) {
        auto& o = s.create("swordman");
        o.set_local_scale({3, 3, 1});
        auto& anim = o.add_component<SkeletonAnimation>();
        anim.rig = "rigs/swordman.rig.json";
        anim.starting_animation = "attack1";
        o.add_component<MeshRenderer>().color = Color::white();
    });
    const PixelImage first = run_and_capture(1);
    const PixelImage later = run_and_capture(24);  // 0.4 s in, at the strike
    // The channel sum separates anything drawn from the black background, whatever its hue.
    const auto inked = [](Pixel p) { return p.r + p.g + p.b > 60; };
    const int drawn = count_pixels(first, 760, 300, 1160, 800, inked);
    EXPECT_GT(drawn, 5000);
    int changed = 0;
    // Counts pixels that change between drawn and empty. A mere change of shade inside the figure
    // does not count, so the number reflects movement of the outline.
    for (int y = 300; y < 800; ++y)
        for (int x = 760; x < 1160; ++x)
            if (inked(first.at(x, y)) != inked(later.at(x, y))) ++changed;
    // The bar grows with the figure: with 6000 pixels drawn, more than 300 must change.
    EXPECT_GT(changed, drawn / 20);
    EXPECT_TRUE(presenter_->textures().problems().empty());
}

// Follows one effect through running, paused and hidden, checking both the picture and the number
// of live particle systems.
TEST_F(WorldDrawTest, ParticleEffectsRunOnGameTime) {
    start([&](Scene& s) {
        auto& o = s.create("fire");
        o.add_component<ParticleRenderer>().effect = "effects/fire.json";
    });
    const auto lit = [](Pixel p) { return p.r > 120; };
    // 30 frames, about half a second, give the fire time to build up before it is measured.
    EXPECT_GT(count_pixels(run_and_capture(30), 760, 240, 1160, 640, lit), 500);
    EXPECT_EQ(presenter_->world().particle_systems(), 1u);
    // Paused: the picture holds still.
    engine_->clock().set_time_scale(0);
    const PixelImage a = run_and_capture(2);
    const PixelImage b = run_and_capture(10);
    // Compares every byte of the two pictures, taken 10 frames apart. Frames still run at time
    // scale 0, so a particle that moved by frame count and not by game time would show up here.
    EXPECT_EQ(a.rgba, b.rgba);
    // Hidden: the effect is gone.
    engine_->scene()->find("fire")->set_active(false);
    EXPECT_EQ(count_pixels(run_and_capture(1), 760, 240, 1160, 640, lit), 0);
    // Hiding the object also drops its particle system; it is not merely left undrawn.
    EXPECT_EQ(presenter_->world().particle_systems(), 0u);
}

// Walks the whole assets folder and has the texture store load each picture, so a bad file is
// found even if no scene in these tests uses it.
TEST_F(WorldDrawTest, EveryPictureUnderAssetsReads) {
    // An empty scene is enough: the test needs the presenter and its textures, not anything drawn.
    start([](Scene&) {});
    const std::filesystem::path root = std::filesystem::path(GAME_SOURCE_ROOT) / "assets";
    size_t pictures = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".svg" && ext != ".png") continue;
        // The store takes paths relative to the assets folder. generic_string uses forward slashes
        // on every platform, which the prefix test below depends on.
        const std::string relative = std::filesystem::relative(entry.path(), root).generic_string();
        // rfind with position 0 can match only at the start of the string, so this skips the
        // top-level source folder but not a deeper folder of the same name.
        if (relative.rfind("source/", 0) == 0) continue;  // the generator's own files
        EXPECT_FALSE(presenter_->textures().broken(relative)) << relative;
        ++pictures;
    }
    // Guards against a walk that finds little or nothing, in which case the loop above would pass
    // without having checked much.
    EXPECT_GT(pictures, 100u);
    for (const std::string& p : presenter_->textures().problems()) ADD_FAILURE() << p;
}

TEST(ParticleEffects, EveryEffectFileReads) {
    for (const char* name : {"fire", "blood_hit", "death", "spawn", "level_up", "iron_sparkle"}) {
        const std::string path =
            std::string(GAME_SOURCE_ROOT) + "/assets/effects/" + name + ".json";
        const ParticleEffectResult r = load_particle_effect(path, name);
        // The assertion leaves the test at the first file that fails, since its value could not be
        // inspected; the message carries the parser's error.
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_FALSE(r.value.emitters.empty()) << name;
    }
}

// Feeds the parser one fault at a time and expects the error to hold both the file name and the
// path of the faulty field, so that someone editing an effect can find the spot.
TEST(ParticleEffects, ErrorsNameTheFileAndTheField) {
    struct Case {
        const char* json;
        const char* expected;
    };
    // The values sit at different limits. A count of 3000000000 does not fit a signed 32-bit
    // integer, 1e39 exceeds float's maximum of about 3.4e38, and 1e400 exceeds even double and is
    // refused as JSON. 1e30 fits a float but breaks the limit on rate, and 4097 is one above the
    // highest particle cap.
    const Case cases[] = {
        {"{", "fx.json"},
        {R"({"duration": 1})", "emitters"},
        {R"({"duration": "long", "emitters": [{}]})", "effect.duration"},
        {R"({"emitters": [{"rate": "lots"}]})", "emitters[0].rate"},
        {R"({"emitters": [{"color": "#12"}]})", "emitters[0].color"},
        {R"({"emitters": [{"blend": "screen"}]})", "emitters[0].blend"},
        {R"({"emitters": [{"size": [{"t": 0}]}]})", "emitters[0].size"},
        {R"({"emitters": [{"bursts": [{"t": 0, "count": 3000000000}]}]})",
         "emitters[0].bursts[0].count"},
        {R"({"emitters": [{"lifetime": 0}]})", "emitters[0].lifetime"},
        {R"({"duration": 0, "emitters": [{}]})", "effect.duration"},
        // Numbers beyond float's range, and nesting too deep to walk.
        {R"({"emitters": [{"rate": 1e39}]})", "emitters[0].rate"},
        {R"({"emitters": [{"speed": [0, -1e300]}]})", "emitters[0].speed"},
        {R"({"emitters": [{"color": [1, 1, 1e300]}]})", "emitters[0].color"},
        {R"({"emitters": [{"rate": 1e400}]})", "not valid JSON"},
        // Beyond the declared limits: what one effect may cost is bounded before it runs.
        {R"({"emitters": [{"rate": 1e30}]})", "emitters[0].rate"},
        {R"({"emitters": [{"max_particles": 1e30}]})", "emitters[0].max_particles"},
        {R"({"emitters": [{"max_particles": 4097}]})", "emitters[0].max_particles"},
        {R"({"duration": 61, "emitters": [{}]})", "effect.duration"},
        {R"({"emitters": [{"lifetime": [1, 61]}]})", "emitters[0].lifetime"},
    };
    // One emitter here and 16 from the loop make 17, one more than allowed. The list is closed
    // where it is parsed.
    std::string many = R"({"emitters": [{})";
    for (int i = 0; i < 16; ++i) many += ", {}";
    EXPECT_NE(parse_particle_effect(many + "]}", "fx.json").error.find("at most 16 emitters"),
              std::string::npos);
    // 100000 nested arrays. The parser has to return an error at its depth limit; walking them
    // recursively could exhaust the stack.
    const std::string deep =
        R"({"emitters": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_NE(parse_particle_effect(deep, "fx.json").error.find("fx.json: nested deeper"),
              std::string::npos);
    for (const Case& c : cases) {
        const ParticleEffectResult r = parse_particle_effect(c.json, "fx.json");
        EXPECT_FALSE(r.ok()) << c.json;
        EXPECT_NE(r.error.find("fx.json"), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error;
    }
}

// Uses a rate and cap the parser accepts and checks that the cap holds while emission goes on.
TEST(ParticleEffects, TheHighestRateAndCapStayBounded) {
    const ParticleEffectResult r = parse_particle_effect(
        R"({"loop": true, "emitters": [{"rate": 10000, "max_particles": 4096}]})", "fx.json");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.value.emitters[0].max_particles, 4096);
    ParticleInstance fx(r.value, 1);
    fx.play();
    // 30 steps of 1/60 s at 10000 a second would emit about 5000 particles. The cap of 4096 is
    // reached after roughly 0.41 s, and the remaining steps must not add to it.
    for (int i = 0; i < 30; ++i) fx.update(1.0f / 60, {0, 0});
    EXPECT_EQ(fx.particle_count(), 4096u);
}

TEST(ParticleEffects, SameSeedSameParticles) {
    const ParticleEffectResult r =
        load_particle_effect(std::string(GAME_SOURCE_ROOT) + "/assets/effects/fire.json", "fire");
    ASSERT_TRUE(r.ok());
    // The second argument is the random seed: a and b share 7, and c has another.
    ParticleInstance a(r.value, 7), b(r.value, 7), c(r.value, 8);
    for (ParticleInstance* p : {&a, &b, &c}) {
        p->play();
        // Fixed steps, not a real clock, so each instance goes through the same half second.
        for (int i = 0; i < 30; ++i) p->update(1.0f / 60, {0, 0});
    }
    EXPECT_GT(a.particle_count(), 10u);
    EXPECT_EQ(a.particle_count(), b.particle_count());
    EXPECT_TRUE(a.alive());
    // A one-shot effect ends.
    const ParticleEffectResult hit = load_particle_effect(
        std::string(GAME_SOURCE_ROOT) + "/assets/effects/blood_hit.json", "blood_hit");
    ASSERT_TRUE(hit.ok());
    ParticleInstance once(hit.value, 1);
    once.play();
    // 10 steps, a sixth of a second, are early enough to see the burst. The 120 after them add two
    // seconds, by which time the effect must have finished and report itself no longer alive.
    for (int i = 0; i < 10; ++i) once.update(1.0f / 60, {0, 0});
    EXPECT_GT(once.particle_count(), 0u);
    for (int i = 0; i < 120; ++i) once.update(1.0f / 60, {0, 0});
    EXPECT_FALSE(once.alive());
}

TEST_F(WorldDrawTest, BrokenEffectFileShowsAPlaceholderAndIsNamed) {
    assets_.write("effects/bad.json", R"({"emitters": [{"rate": "lots"}]})");
    start(
        [&](Scene& s) {
            s.create("fx").add_component<ParticleRenderer>().effect = "effects/bad.json";
        },
        assets_.root());
    run_and_capture(20);
    const auto& problems = presenter_->effects().problems();
    // One entry after 20 frames: the failure is recorded once, though the renderer stays in the
    // scene throughout. Effects keep their own list of problems, apart from that of the textures.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("effects/bad.json"), std::string::npos);
    EXPECT_NE(problems[0].find("rate"), std::string::npos);
}

// A unit's health bar: a world slider drawn only while its value lies between its bounds, its
// fill as long as the share of health left; and the white flash of a hit that fades away.
TEST_F(WorldDrawTest, HealthBarsShowOnlyWhileHurtAndAHitFlashFades) {
    struct Case {
        float value;
        bool drawn;
    };
    // The maximum is 10, so the outer cases are full and empty health, where no bar is drawn. The
    // two between them test a half and a tenth.
    const Case cases[] = {{10, false}, {5, true}, {1, true}, {0, false}};
    for (const Case& c : cases) {
        start(
            [&](Scene& s) {
                auto& bar = s.create("health_bar");
                bar.set_position({0, 0, 0});
                auto& slider = bar.add_component<Slider>();
                slider.set_max(10);
                slider.set_value(c.value);
                slider.bar_color = Color::red();
                // In world units: the bar spans x -2..2 and y -0.25..0.25, which the sample points
                // below rely on.
                slider.bar_size = {4, 0.5f};
            },
            assets_.root());
        const PixelImage img = run_and_capture();
        EXPECT_EQ(presenter_->world().bars_drawn(), c.drawn ? 1u : 0u) << c.value;
        // Red from the bar's left end to the share of health left, never beyond it.
        const int red = count_pixels(img, 0, 0, img.width, img.height,
                                     [](Pixel p) { return is_near(p, 255, 0, 0); });
        const Vec2 left = pixel({-2, 0}), right = pixel({2, 0});
        // The length of a full bar in pixels, taken through the camera so that the check does not
        // depend on its zoom.
        const float full = right.x - left.x;
        if (!c.drawn) {
            EXPECT_EQ(red, 0) << c.value;
            // Nothing is left to measure for a hidden bar once it is known that no red was drawn.
            continue;
        }
        EXPECT_TRUE(is_near(at(img, {-1.9f, 0}), 255, 0, 0)) << c.value;
        // The fill ends at -2 + 4 x value / 10, and the probe is 0.2 units beyond. For 5 the end
        // is 0 and the probe 0.2; for 1 the end is -1.6 and the probe -1.4.
        EXPECT_FALSE(is_near(at(img, {-2 + 4 * c.value / 10 + 0.2f, 0}), 255, 0, 0)) << c.value;
        // Dividing the red area by the bar's height in pixels gives the average length of the
        // fill. The lower edge comes first in the subtraction because its row number is the larger
        // one.
        const float row = static_cast<float>(red) / (pixel({0, -0.25f}).y - pixel({0, 0.25f}).y);
        EXPECT_NEAR(row, full * c.value / 10, full * 0.05f) << c.value;
    }

    start(
        [&](Scene& s) {
            // A dark red without green: any green seen later must come from the white flash, and
            // once it has faded the colour should be 0.5 x 255, about 128.
            square(s, "castle", {0, 0, 0}, {0.5f, 0, 0, 1}, "Default", 0);
        },
        assets_.root());
    auto* sprite = engine_->scene()->find("castle")->get_component<SpriteRenderer>();
    // The flash starts at the given game time and lasts 0.25 s, so it has to be given the engine's
    // clock for the start to match the frames that follow.
    sprite->flash(engine_->clock().time(), 0.25f);
    const Pixel lit = at(run_and_capture(), {0, 0});
    EXPECT_GT(lit.g, 100) << "the flash lightens the picture";
    // 30 more frames are about half a second, twice the length of the flash.
    const Pixel after = at(run_and_capture(30), {0, 0});
    EXPECT_TRUE(is_near(after, 128, 0, 0)) << "and is gone a quarter second later";
}

}  // namespace
}  // namespace present_test
