// scene-format-doc FILE: rewrites the declared-fields reference in FILE (docs/scene-format.md)
// from the game's registered types, so the documentation follows the code.
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/game_setup.h"
#include "platform/scene_docs.h"
#include "platform/scene_loader.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: scene-format-doc docs/scene-format.md\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    platform::SceneTypes types;
    app::register_game_types(types);
    const std::string updated =
        platform::with_scene_fields(text.str(), platform::describe_scene_fields(types));
    if (!in || updated.empty()) {
        std::cerr << argv[1] << ": no declared-fields markers\n";
        return 1;
    }
    std::ofstream(argv[1], std::ios::binary) << updated;
    return 0;
}
