// The command line, and the showcase scene drawn headless with every asset it names intact.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/front_end.h"
#include "app/game_data.h"
#include "app/game_setup.h"
#include "app/options.h"
#include "app/showcase.h"
#include "platform/engine.h"
#include "platform/present/presenter.h"
#include "platform/present/sdl_system.h"
#include "platform/renderers.h"
#include "platform/scene.h"
#include "platform/skeleton_animation.h"
#include "platform/store/log.h"
#include "platform/ui.h"

namespace {

using namespace platform;

// Checks the program from its command line to its window, with each test building what it needs so
// that nothing carries over. The option and data-folder tests feed tables of cases to plain
// functions. The drawing tests start SDL, register scenes with the engine, load one, create a
// headless device and put a presenter over both; each engine step is paired with a presenter step
// before the picture is captured and examined. The last tests ask how the game ends, first with
// bare engine frames, then through the real window loop.
TEST(Options, ReadsEveryOption) {
    const app::ParseResult r = app::parse_options(
        {"--headless", "--screenshot-at", "2.5=b.png", "--screenshot-at", "0.5=a.png", "--scene",
         "showcase", "--data-dir", "/tmp/d", "--size", "1280x720", "--software", "--seed", "42",
         "--seconds", "3", "--draw-every-frame", "--version"});
    ASSERT_EQ(r.error, "");
    const app::Options& o = r.value;
    EXPECT_TRUE(o.headless);
    ASSERT_EQ(o.screenshots.size(), 2u);
    // The arguments name 2.5 before 0.5, so a parser that kept command-line order would put b.png
    // here.
    EXPECT_EQ(o.screenshots[0].file, "a.png");  // in time order
    EXPECT_DOUBLE_EQ(o.screenshots[1].at, 2.5);
    EXPECT_EQ(o.scene, "showcase");
    EXPECT_EQ(o.data_dir, "/tmp/d");
    EXPECT_EQ(o.width, 1280);
    EXPECT_EQ(o.height, 720);
    EXPECT_TRUE(o.software);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.seconds, 3.0);
    EXPECT_TRUE(o.draw_every_frame);
    EXPECT_TRUE(o.version);
}

TEST(Options, NamesWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        const char* expected;
    };
    // Each row holds one faulty command line and a piece of text its error must contain, so
    // messages can be reworded as long as they still name the option or the expected form. "4x4"
    // is well formed and refused for its size; "nan" needs a check of its own, since a plain test
    // for less than zero lets it through.
    const Case cases[] = {
        {{"--screenshot-at"}, "--screenshot-at"},
        {{"--screenshot-at", "a.png"}, "SECONDS=FILE"},
        {{"--screenshot-at", "-1=a.png"}, "SECONDS=FILE"},
        {{"--screenshot-at", "1="}, "SECONDS=FILE"},
        {{"--screenshot-at", "nan=a.png"}, "SECONDS=FILE"},
        {{"--size", "big"}, "--size"},
        {{"--size", "4x4"}, "--size"},
        {{"--seconds", "-2"}, "--seconds"},
        {{"--seed", "x"}, "--seed"},
        {{"--scene"}, "--scene"},
        {{"--frobnicate"}, "--frobnicate"},
    };
    for (const Case& c : cases) {
        const app::ParseResult r = app::parse_options(c.args);
        EXPECT_NE(r.error.find(c.expected), std::string::npos) << c.args[0] << ": " << r.error;
    }
}

TEST(GameData, TheInstalledLayoutBesideTheExecutableWinsOverTheSourceTree) {
    namespace fs = std::filesystem;
    // The process number keeps test runs going on at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("game_data_" + std::to_string(::getpid()));
    const fs::path source = root / "source";
    const fs::path bin = root / "prefix" / "games";
    const fs::path share = root / "prefix" / "share" / "dezhban";
    struct Case {
        const char* name;
        bool assets, strings;  // what the share folder holds
        fs::path exe_dir;
        bool installed;
    };
    // Only the first row counts as installed: the assets folder, the strings file and a known
    // executable folder beside the share folder are all required, and each other row takes away
    // one of them.
    const Case cases[] = {
        {"whole layout", true, true, bin, true},
        {"no strings file", true, false, bin, false},
        {"no assets folder", false, true, bin, false},
        {"executable folder unknown", true, true, fs::path(), false},
        {"executable elsewhere", true, true, root / "elsewhere", false},
    };
    for (const Case& c : cases) {
        // Without a fresh start, the strings file of the first row would still be there for the
        // second, which is about its absence.
        fs::remove_all(root);
        fs::create_directories(bin);
        fs::create_directories(share / "content");
        if (c.assets) fs::create_directories(share / "assets");
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before the search runs.
        if (c.strings) std::ofstream(share / "content" / "strings.fa.txt") << "a = b\n";
        const app::GameData found = app::locate_game_data(c.exe_dir, source);
        EXPECT_EQ(found.installed, c.installed) << c.name;
        // The source folder is never created here, so the fallback must be returned without a
        // check that it exists.
        EXPECT_EQ(found.root, c.installed ? share : source) << c.name;
    }
    fs::remove_all(root);
}

TEST(Showcase, DrawsEverythingWithNoBrokenAsset) {
    // SDL starts before there is an engine whose log it could use, so it gets one of its own.
    Log quiet;
    quiet.set_stderr(false);
    std::string error;
    auto sdl = SdlSystem::start({.headless = true, .audio = false}, error, quiet);
    ASSERT_TRUE(sdl) << error;
    EngineConfig config;
    config.log_to_stderr = false;
    Engine engine(config);
    app::add_showcase_scene(engine);
    engine.load_scene(app::kShowcaseScene);
    DeviceOptions options;
    options.headless = true;
    auto device = RenderDevice::create(options, error, engine.log());
    ASSERT_TRUE(device) << error;
    {
        Presenter presenter(engine, *device);
        for (int i = 0; i < 40; ++i) {
            engine.step();
            presenter.simulate();
        }
        const PixelImage image = presenter.capture();
        // The device options set no size, so this also fixes the default width of a headless
        // picture.
        ASSERT_EQ(image.width, 1920);
        Scene& s = *engine.scene();
        // One of everything.
        EXPECT_GE(s.find_objects_of_type<SpriteRenderer>().size(), 3u);
        EXPECT_GE(s.find_objects_of_type<MeshRenderer>().size(), 3u);
        EXPECT_GE(s.find_objects_of_type<ParticleRenderer>().size(), 5u);
        for (const char* widget :
             {"play_button", "locked_button", "bar_fill", "dial_fill", "name_field",
              "volume_slider", "scroll_view", "iron_notice", "paragraph_text"})
            EXPECT_NE(s.find(widget), nullptr) << widget;
        // An assertion that stops the test, because the next line goes through the pointer.
        ASSERT_TRUE(engine.ui().focused_field() != nullptr);
        EXPECT_EQ(engine.ui().focused_field()->object().name(), "name_field");
        EXPECT_EQ(s.find("iron_notice")->get_component<Animator>()->fired_triggers(),
                  std::vector<std::string>{"open"});
        // Every picture, rig, effect and text of the showcase exists and reads.
        EXPECT_TRUE(presenter.textures().problems().empty())
            << presenter.textures().problems().front();
        // The streamed text is evaluated only when the check fails, so front() is never called on
        // an empty list.
        EXPECT_TRUE(presenter.effects().problems().empty())
            << presenter.effects().problems().front();
        // Using the fallback font is accepted as long as it has a file; only the fallback with no
        // file fails.
        EXPECT_FALSE(presenter.fonts().using_fallback() && presenter.fonts().file({}).empty());
        for (const std::string& line : engine.log().recent())
            EXPECT_EQ(line.find("WARN"), std::string::npos) << line;
        // Lower bounds rather than exact counts, so the showcase can grow without breaking the
        // test.
        EXPECT_GT(presenter.world().drawn(), 10u);
        EXPECT_GT(presenter.ui().drawn(), 20u);
    }
}

// The real menu and a real battle on a tall phone, a taller one and an old tablet: the
// scenery reaches every edge of the screen, with no bar of the empty background left.
TEST(ScreenShapes, MenuAndBattleFillEveryEdge) {
    Log quiet;
    quiet.set_stderr(false);
    std::string error;
    auto sdl = SdlSystem::start({.headless = true, .audio = false}, error, quiet);
    ASSERT_TRUE(sdl) << error;
    struct Shape {
        int width, height;
    };
    // Width over height is about 2.17, 2.22 and 1.33, so the scenery is tried on screens both
    // wider and narrower than the usual 16 to 9 (1.78).
    for (const Shape shape : {Shape{2340, 1080}, Shape{2400, 1080}, Shape{1600, 1200}}) {
        EngineConfig config;
        config.log_to_stderr = false;
        Engine engine(config);
        app::build_game(engine);
        DeviceOptions options;
        options.headless = true;
        options.width = shape.width;
        options.height = shape.height;
        auto device = RenderDevice::create(options, error, engine.log());
        ASSERT_TRUE(device) << error;
        Presenter presenter(engine, *device);
        presenter.background = {1, 0, 1, 1};  // a colour no scenery uses
        for (int scene : {0, 3}) {
            engine.load_scene(scene);
            for (int i = 0; i < 90; ++i) {
                engine.step();
                presenter.simulate();
            }
            const PixelImage image = presenter.capture();
            const int w = image.width, h = image.height;
            int bare = 0, edge = 0;
            // Counts each pixel looked at and those still showing the background. The limits leave
            // some room around 255, 0, 255 for rounding, while a pixel half covered by dark
            // scenery, near 128, 0, 128, is not counted as bare.
            auto look = [&](int x, int y) {
                const Pixel p = image.at(x, y);
                ++edge;
                if (p.r > 240 && p.g < 15 && p.b > 240) ++bare;
            };
            // An uncovered bar would touch the border, so the outermost rows and columns are
            // enough. Every fourth pixel keeps it quick: a picture of 2340 by 1080 takes 540 looks
            // down the sides and 1170 along the top and bottom.
            for (int y = 0; y < h; y += 4) {
                look(0, y);
                look(w - 1, y);
            }
            for (int x = 0; x < w; x += 4) {
                look(x, 0);
                look(x, h - 1);
            }
            EXPECT_EQ(bare, 0) << shape.width << "x" << shape.height << " scene " << scene << ": "
                               << bare << " of " << edge << " edge pixels show no scenery";
        }
    }
}

TEST(Showcase, BackKeyQuits) {
    EngineConfig config;
    config.log_to_stderr = false;
    Engine engine(config);
    app::add_showcase_scene(engine);
    engine.load_scene(app::kShowcaseScene);
    engine.run_frames(3);
    // Shows that the scene does not quit by itself, so the request found below comes from the back
    // key.
    EXPECT_FALSE(engine.quit_requested());
    engine.press_back();
    engine.run_frames(2);
    EXPECT_TRUE(engine.quit_requested());
}

// The window front end on SDL's dummy video driver: a real window loop without a display.
void push_key(SDL_Keycode key) {
    // Zeroed first, so every field but the type and the key symbol is 0; the loop has to recognise
    // the key by its symbol.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    // SDL copies the event into its queue, so the local variable may end with this function.
    SDL_PushEvent(&e);
}

TEST(WindowFrontEnd, BackKeyAndWindowCloseEndTheLoop) {
    struct Case {
        const char* what;
        std::function<void()> push;
        // Tells the two ways out apart: a back key makes the engine ask to quit, while closing the
        // window ends the loop without such a request.
        bool quit_requested;
    };
    const Case cases[] = {
        {"escape", [] { push_key(SDLK_ESCAPE); }, true},
        {"phone back key", [] { push_key(SDLK_AC_BACK); }, true},
        {"window closed",
         [] {
             SDL_Event e{};
             e.type = SDL_QUIT;
             SDL_PushEvent(&e);
         },
         false},
    };
    for (const Case& c : cases) {
        // A new engine for each case, so a quit request left by one key cannot pass for the next.
        EngineConfig config;
        config.log_to_stderr = false;
        Engine engine(config);
        app::add_showcase_scene(engine);
        engine.load_scene(app::kShowcaseScene);
        // Pushed from inside the loop, once SDL runs: the loop's next poll finds it.
        engine.schedule_input(3, [&c](Input&) { c.push(); });
        app::Options options;
        options.width = 640;
        options.height = 360;
        options.software = true;
        options.seconds = 10;  // a guard: the event must end the loop long before
        ASSERT_EQ(app::run_window(engine, options), 0) << c.what;
        EXPECT_EQ(engine.quit_requested(), c.quit_requested) << c.what;
        // Separates an end by the event from an end by the guard: ten seconds at 60 frames a
        // second would be about 600 frames.
        EXPECT_LT(engine.clock().frame(), 60u) << c.what;
    }
}

}  // namespace
