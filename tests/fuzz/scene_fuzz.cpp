// Scene files (content/scenes/*.json) read by the strict loader with the battle's types: any
// text builds a scene or is refused with errors that name the file. The scene is hidden after
// loading, as a refused one is, so this covers the loader and not the behaviours' steps.
#include <memory>
#include <string>

#include "battle/register.h"
#include "fuzz_support.h"
#include "platform/data/json_read.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "units/register.h"

namespace {

std::unique_ptr<platform::Engine> g_engine;
platform::SceneTypes g_types;
std::string_view g_input;

void check(const platform::SceneLoadResult& result) {
    for (const std::string& e : result.errors)
        if (e.rfind("fuzz.json: ", 0) != 0 && e.rfind("content/", 0) != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::EngineConfig config;
    config.log_to_stderr = false;
    g_engine = std::make_unique<platform::Engine>(config);
    battle::register_types(g_types);
    units::register_types(g_types);
    g_engine->add_scene("Fuzz", [](platform::Scene& scene) {
        platform::JsonRead read = platform::parse_json(g_input, "fuzz.json");
        if (!read.ok()) return;
        platform::SceneLoader loader(scene, g_types);
        check(loader.load_json(read.value, "fuzz.json"));
        for (platform::GameObject* o : scene.roots()) o->set_active(false);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_input = fuzz::text_of(data, size);
    g_engine->load_scene(0);
    g_engine->run_frames(1);
    return 0;
}
