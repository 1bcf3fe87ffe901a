// The scene-format reference in docs/ is the one printed from the declared fields.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/game_setup.h"
#include "platform/scene_docs.h"
#include "platform/scene_loader.h"

TEST(SceneFormatDoc, TheReferenceListsExactlyTheDeclaredFields) {
    std::ifstream in(std::string(GAME_SOURCE_ROOT) + "/docs/scene-format.md", std::ios::binary);
    ASSERT_TRUE(in) << "docs/scene-format.md is missing";
    std::stringstream text;
    text << in.rdbuf();
    platform::SceneTypes types;
    app::register_game_types(types);
    const std::string fields = platform::describe_scene_fields(types);
    // Spot checks on the generated text, so that an empty or partial description cannot agree with
    // an equally poor document. The backslash before the bar keeps it from splitting a Markdown
    // table cell.
    for (const char* declared : {"`GameManager`", "`getIrons_user`", "`charecter_enemy`",
                                 "`layerfrinds`", "horizontal \\| vertical", "`on_click`"})
        EXPECT_NE(fields.find(declared), std::string::npos) << declared;
    // Putting the fresh field list into the document must change nothing; any difference means the
    // document is out of date.
    EXPECT_EQ(platform::with_scene_fields(text.str(), fields), text.str())
        << "run build/tools/scene_format/scene-format-doc docs/scene-format.md";
}
