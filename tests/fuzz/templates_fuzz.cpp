// Template files (content/templates/*.json), read as a scene reads them through
// "template_files": errors must name the template file, never the scene that lists it.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "battle/register.h"
#include "fuzz_support.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "units/register.h"

namespace {

// Feeds each input to the scene loader as a template file on disk. Initialization makes a scratch
// content folder and an engine whose scene builder loads a fixed document listing that one file.
// Each input then overwrites the file, reloads the scene and runs a frame; the builder itself
// checks the errors.
std::unique_ptr<platform::Engine> g_engine;
platform::SceneTypes g_types;
std::filesystem::path g_content;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The process id keeps fuzz processes running side by side from overwriting each other's file.
    g_content = std::filesystem::temp_directory_path() /
                ("dezhban_templates_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(g_content / "templates");
    platform::EngineConfig config;
    config.log_to_stderr = false;
    config.content_dir = g_content;
    g_engine = std::make_unique<platform::Engine>(config);
    battle::register_types(g_types);
    units::register_types(g_types);
    g_engine->add_scene("Fuzz", [](platform::Scene& scene) {
        platform::SceneLoader loader(scene, g_types);
        const nlohmann::json doc = {{"template_files", {"templates/fuzz.json"}}};
        for (const std::string& e : loader.load_json(doc, "scene.json").errors)
            if (e.rfind("content/templates/fuzz.json: ", 0) != 0) __builtin_trap();
        for (platform::GameObject* o : scene.roots()) o->set_active(false);
    });
    std::atexit([] { std::filesystem::remove_all(g_content); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        // The enclosing block closes the stream, so the bytes are on disk before load_scene reads
        // them.
        std::ofstream out(g_content / "templates" / "fuzz.json",
                          std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    g_engine->load_scene(0);
    g_engine->run_frames(1);
    return 0;
}
