// The build list: blocking loads, background loads held at 0.9, and what ends with a scene.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/behaviour.h"
#include "platform/store/progress_store.h"
#include "test_support.h"

using namespace platform;

namespace {

// Runs an Engine through its scene list and checks when one scene replaces another, what ends with
// the old one, and how overlays, links, quitting and the progress store behave. Marker adds to
// counters owned by the TwoScenes fixture when it wakes and when it is destroyed, so a test can
// see which scene began or ended. Once a scene is active, a requested load takes effect only when
// the engine steps, so those tests ask first, then step, then look.
struct Marker : BehaviourOf<Marker> {
    int* awakes = nullptr;
    int* destroys = nullptr;
    void awake() override { ++*awakes; }
    void on_destroy() override { ++*destroys; }
};

struct TwoScenes : ::testing::Test {
    int awakes[2] = {0, 0};
    int destroys[2] = {0, 0};
    // Declared after the counters on purpose: members are destroyed in reverse order, so a Marker
    // destroyed along with the engine still writes to live arrays.
    Engine engine{platform::testing::quiet_config()};
    void SetUp() override {
        // The order of adding sets the index, Menu 0 and Level1 1. The callback runs after this
        // loop has ended, so it copies i rather than referring to it.
        for (int i = 0; i < 2; ++i)
            engine.add_scene(i == 0 ? "Menu" : "Level1", [this, i](Scene& s) {
                // The counter pointers are set only after add_component returns, so awake has to
                // run later than that; called from inside add_component it would dereference null.
                auto& m = s.create("marker").add_component<Marker>();
                m.awakes = &awakes[i];
                m.destroys = &destroys[i];
            });
        // No scene is active yet, so this load takes effect at once and the tests start with index
        // 0 without a step.
        engine.load_scene(0);
    }
};

}  // namespace

TEST_F(TwoScenes, BlockingLoadReplacesTheSceneAtTheEndOfTheFrame) {
    ASSERT_EQ(engine.active_scene_index(), 0);
    engine.load_scene("Level1");
    EXPECT_EQ(engine.active_scene_index(), 0) << "the current frame finishes first";
    engine.step();
    EXPECT_EQ(engine.active_scene_index(), 1);
    EXPECT_EQ(engine.scene()->name(), "Level1");
    // One destroy for the old marker and one awake for the new one show that the swap happened
    // exactly once.
    EXPECT_EQ(destroys[0], 1);
    EXPECT_EQ(awakes[1], 1);
}

TEST_F(TwoScenes, BackgroundLoadHoldsAtNineTenthsUntilActivationIsAllowed) {
    auto load = engine.load_scene_async(1);
    // Set before a frame runs, otherwise the load could activate before the hold is in place.
    load->allow_scene_activation = false;
    engine.run_frames(30);
    EXPECT_FLOAT_EQ(load->progress, 0.9f);
    EXPECT_FALSE(load->is_done);
    EXPECT_EQ(engine.active_scene_index(), 0);
    EXPECT_EQ(awakes[1], 0) << "the new scene's creation steps wait for activation";
    load->allow_scene_activation = true;
    // A single step is enough to finish a held load once activation is allowed.
    engine.step();
    EXPECT_TRUE(load->is_done);
    EXPECT_FLOAT_EQ(load->progress, 1.0f);
    EXPECT_EQ(engine.active_scene_index(), 1);
    EXPECT_EQ(awakes[1], 1);
    EXPECT_EQ(destroys[0], 1);
}

// The fixture has only indices 0 and 1, so 5, 9 and "Nowhere" match nothing, whether asked for by
// index, by name or in the background.
TEST_F(TwoScenes, UnknownScenesAreRefusedWithoutLeavingTheCurrentOne) {
    engine.load_scene(5);
    engine.load_scene("Nowhere");
    auto load = engine.load_scene_async(9);
    engine.step();
    EXPECT_EQ(engine.active_scene_index(), 0);
    // A refused background load still returns a handle, already marked done, so code that waits on
    // is_done does not wait forever.
    EXPECT_TRUE(load->is_done);
}

TEST_F(TwoScenes, HandlesIntoAnEndedSceneGoStale) {
    // The handle outlives its object and can still be asked whether it exists, which a raw pointer
    // would not allow.
    ObjectRef marker = engine.scene()->find("marker");
    ASSERT_TRUE(marker.exists());
    engine.load_scene(1);
    engine.step();
    EXPECT_FALSE(marker.exists());
}

TEST(EngineApp, OverlaysAreBuiltIntoEverySceneAfterItsOwnObjects) {
    Engine engine(platform::testing::quiet_config());
    // Registered before either scene, yet "overlay" must come last among the roots, so the order
    // depends on when it is built and not on when it is added.
    engine.add_overlay([](Scene& s) { s.create("overlay"); });
    engine.add_scene("A", [](Scene& s) { s.create("a"); });
    engine.add_scene("B", [](Scene& s) { s.create("b"); });
    const auto names = [&] {
        std::vector<std::string> out;
        for (GameObject* o : engine.scene()->roots()) out.push_back(o->name());
        return out;
    };
    engine.load_scene(0);
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "overlay"}));
    auto load = engine.load_scene_async(1);  // a background load gets it too
    // The limit of ten frames turns a load that never finishes into a failed assertion instead of
    // a hang.
    for (int frame = 0; frame < 10 && !load->is_done; ++frame) engine.step();
    ASSERT_TRUE(load->is_done);
    EXPECT_EQ(names(), (std::vector<std::string>{"b", "overlay"}));
}

TEST(EngineApp, QuitAndLinksAreRecorded) {
    Engine engine(platform::testing::quiet_config());
    std::string opened;
    // Replacing the opener keeps the test from starting a real browser and captures the address
    // handed over.
    engine.url_opener = [&](const std::string& url, std::string&) {
        opened = url;
        return true;
    };
    EXPECT_TRUE(engine.open_url("https://example.org/game"));
    EXPECT_EQ(opened, "https://example.org/game");
    ASSERT_EQ(engine.opened_urls().size(), 1u);
    engine.quit();
    EXPECT_TRUE(engine.quit_requested());
}

struct LinkCase {
    const char* url;
    // Stands both for the expected return value of open_url and for whether the opener is called
    // at all.
    bool opened;
};

TEST(EngineApp, OnlyLinksOfTheAllowedSchemesReachTheOpenerAndFailuresAreLogged) {
    Engine engine(platform::testing::quiet_config());
    engine.set_link_schemes({"https", "market"});
    std::vector<std::string> handed;
    engine.url_opener = [&](const std::string& url, std::string& error) {
        handed.push_back(url);
        // Written on every call, but the opener reports failure only for addresses containing
        // "broken", so the text should matter only there.
        error = "no browser";
        return url.find("broken") == std::string::npos;
    };
    // The upper-case HTTPS entry passes, so schemes are compared without regard to case.
    for (const LinkCase& c :
         {LinkCase{"https://example.org/a", true}, LinkCase{"HTTPS://example.org/b", true},
          LinkCase{"market://details?id=x", true}, LinkCase{"http://example.org/c", false},
          LinkCase{"file:///etc/passwd", false}, LinkCase{"javascript:alert(1)", false},
          LinkCase{"no-scheme-at-all", false}, LinkCase{":https://x", false}}) {
        SCOPED_TRACE(c.url);
        const size_t before = handed.size();
        EXPECT_EQ(engine.open_url(c.url), c.opened);
        // Three links are accepted first, so for the http one before is 3 and the list must stay
        // at 3: a refused link never reaches the opener.
        EXPECT_EQ(handed.size(), before + (c.opened ? 1 : 0));
    }
    // Its scheme is allowed, so this one does reach the opener, and the opener's failure becomes
    // the return value.
    EXPECT_FALSE(engine.open_url("https://broken.example.org"));
    // The engine is still alive here, so log lines must reach the disk as they are written and not
    // at shutdown.
    std::ifstream in(engine.config().data_dir / "dezhban.log");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("could not open link https://broken.example.org: no browser"),
              std::string::npos);
    EXPECT_NE(log.find("link refused"), std::string::npos);
}

TEST(EngineApp, ACorruptSaveIsKeptAsideAndThePlayerIsToldInPersian) {
    auto dir =
        std::filesystem::temp_directory_path() / ("engine_app_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "progress.db") << "this is not a progress store" << std::string(300, '#');
    {
        // The inner scope destroys this engine, and with it its store, before a second engine
        // opens the same folder.
        EngineConfig config = platform::testing::quiet_config();
        config.data_dir = dir;
        Engine engine(config);
        ASSERT_EQ(engine.notices().size(), 1u);
        EXPECT_EQ(engine.notices()[0], engine.strings().get("engine.store_recovered"));
        engine.store().set("levelG", 2);
    }
    int kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().find("corrupt") != std::string::npos) ++kept;
    EXPECT_GE(kept, 1) << "the bad file is kept";
    EngineConfig config = platform::testing::quiet_config();
    config.data_dir = dir;
    Engine again(config);
    // The first run left a readable store in place, so the recovery notice must not come back.
    EXPECT_TRUE(again.notices().empty());
    EXPECT_EQ(again.store().get("levelG"), 2) << "the fresh store keeps what was played since";
    std::filesystem::remove_all(dir);
}

TEST(EngineApp, AStoreThatStopsTakingWritesIsToldToThePlayerOnce) {
    EngineConfig config = platform::testing::quiet_config();
    Engine engine(config);
    // This write has to succeed without a notice, so that the notice checked later can only come
    // from removing the files.
    engine.store().set("Coin", 1);
    ASSERT_TRUE(engine.notices().empty());
    // Removes the files from under the open store. A side file that does not exist is no problem,
    // as remove then just returns false.
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(engine.config().data_dir / (std::string("progress.db") + suffix));
    engine.store().set("Coin", 2);
    engine.store().set("Gem", 3);
    // Two writes follow the removal, but one notice is expected, so the player is not told again
    // for each failure.
    ASSERT_EQ(engine.notices().size(), 1u);
    EXPECT_EQ(engine.notices()[0], engine.strings().get("engine.store_write_failed"));
    EXPECT_EQ(engine.store().get("Coin"), 2) << "the value stays in memory";
}
