// A menu scene file with faults is refused as a whole: nothing of it runs, the log lists every
// fault, and the player is told, with the first fault and the count of the others.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "menu/menu_manager.h"
#include "menu/menu_scene.h"
#include "menu/register.h"
#include "online/register.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/store/log.h"
#include "platform/strings.h"
#include "shop/register.h"

TEST(MenuFile, AMenuFileWithTyposIsRefusedAndThePlayerIsTold) {
    const std::filesystem::path source = std::string(GAME_SOURCE_ROOT) + "/content";
    // The process id keeps parallel runs apart, and working on a copy keeps the faults out of the
    // real content.
    const std::filesystem::path content =
        std::filesystem::temp_directory_path() / ("menu_file_test_" + std::to_string(::getpid()));
    std::filesystem::copy(source, content, std::filesystem::copy_options::recursive);
    std::stringstream text;
    text << std::ifstream(content / "scenes" / "menu.json").rdbuf();
    std::string menu = text.str();
    // Two typos: a component field and an alignment name.
    menu.replace(menu.find("\"sprite\""), 8, "\"spirte\"");
    menu.replace(menu.find("\"align\": \"right\""), 16, "\"align\": \"rigth\"");
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the engine reads the file.
    std::ofstream(content / "scenes" / "menu.json", std::ios::binary) << menu;

    platform::EngineConfig config;
    config.log_to_stderr = false;
    config.content_dir = content;
    platform::Engine engine(config);
    auto types = std::make_shared<platform::SceneTypes>();
    menu::register_types(*types);
    shop::register_types(*types);
    online::register_types(*types);
    menu::add_menu_scene(engine, types);
    engine.load_scene(0);
    engine.run_frames(3);
    // Removed before the checks, because a failing ASSERT returns at once and would leave the copy
    // behind.
    std::filesystem::remove_all(content);

    EXPECT_EQ(engine.scene()->find_object_of_type<menu::menu_manager>(), nullptr)
        << "nothing of a refused file runs";
    ASSERT_EQ(engine.notices().size(), 1u);
    const std::string& notice = engine.notices().front();
    // rfind with position 0 can match at the start only, so a result of 0 means the notice begins
    // with this text.
    EXPECT_EQ(notice.rfind(engine.strings().get("engine.scene_broken"), 0), 0u) << notice;
    EXPECT_NE(notice.find("content/scenes/menu.json: "), std::string::npos) << notice;
    EXPECT_NE(notice.find("(+1 in the log)"), std::string::npos) << notice;
    // Each line adds at most 1, even with both typos in it, so a total of 2 needs two separate
    // lines.
    int logged = 0;
    for (const std::string& line : engine.log().recent())
        logged += line.find("unknown field \"spirte\"") != std::string::npos ||
                  line.find("unknown name \"rigth\"") != std::string::npos;
    EXPECT_EQ(logged, 2) << "each fault has its own line in the log";
}
