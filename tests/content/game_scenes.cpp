/*
 * Builds throwaway engines for the content tests, either with the full build list of the game or
 * with a single scene file prepared so that its templates can be reached. For the second case the
 * scene's JSON is edited in memory before loading: the template names are gathered, and an extra
 * object holding a reference to each is added. The normal scene loader then resolves those
 * references, and the results are read back from that object. Failures are gathered as text for
 * the caller to report.
 */
#include "game_scenes.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/game_setup.h"
#include "asset_checks.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/store/log.h"

namespace content_test {

using nlohmann::json;
using platform::Engine;

namespace {

platform::EngineConfig quiet_config() {
    platform::EngineConfig config;
    config.log_to_stderr = false;  // data_dir left empty: a fresh folder, removed with the engine
    return config;
}

bool read_json(const std::filesystem::path& file, json& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    // Parsing runs with exceptions off, so bad JSON comes back as a discarded value and turns into
    // false here.
    out = json::parse(in, nullptr, false);
    return !out.is_discarded();
}

// Holds references to templates by name, so a test can reach them after the scene is built.
class TemplateProbe : public platform::BehaviourOf<TemplateProbe> {
  public:
    std::vector<platform::ObjectRef> templates;
};

// Appends to names, so calls for several files build one list. Entries without a string name are
// skipped without an error.
void template_names(const json& doc, std::vector<std::string>& names) {
    if (!doc.contains("templates") || !doc["templates"].is_array()) return;
    for (const json& t : doc["templates"])
        if (t.is_object() && t.contains("name") && t["name"].is_string())
            names.push_back(t["name"]);
}

}  // namespace

std::unique_ptr<Engine> game_engine() {
    auto engine = std::make_unique<Engine>(quiet_config());
    app::build_game(*engine);
    return engine;
}

bool open_scene(Engine& engine, int index) {
    engine.load_scene(index);
    // The index is compared after this frame, so a scene that hands over to another one during its
    // first frame also counts as not opened.
    engine.run_frames(1);
    return engine.active_scene_index() == index;
}

std::vector<std::string> logged_problems(Engine& engine) {
    std::vector<std::string> out;
    for (const std::string& line : engine.log().recent())
        if (line.find("WARN") != std::string::npos || line.find("ERROR") != std::string::npos)
            out.push_back(line);
    return out;
}

TemplateScene load_templates(const std::string& scene_file) {
    TemplateScene result;
    json doc;
    if (!read_json(content_root() / scene_file, doc) || !doc.is_object()) {
        result.errors.push_back("content/" + scene_file + ": missing or not valid JSON");
        return result;
    }
    std::vector<std::string> names;
    template_names(doc, names);
    if (doc.contains("template_files"))
        for (const json& file : doc["template_files"]) {
            json shared;
            if (file.is_string() && read_json(content_root() / file.get<std::string>(), shared))
                template_names(shared, names);
            else
                result.errors.push_back("content/" + scene_file + ": template file " + file.dump() +
                                        " does not read");
        }
    // Starting from an explicit array keeps the field a list even when no template was named.
    json refs = json::array();
    for (const std::string& name : names) refs.push_back({{"template", name}});
    doc["objects"].push_back({{"name", "template_probe"},
                              {"behaviours", json::array({{{"type", "TemplateProbe"},
                                                           {"fields", {{"templates", refs}}}}})}});

    // Shared ownership, because the scene builder below is stored in the engine and can run after
    // this function has returned.
    auto types = std::make_shared<platform::SceneTypes>();
    app::register_game_types(*types);
    platform::Fields<TemplateProbe> probe_fields;
    SCENE_FIELD(probe_fields, templates);
    types->behaviour("TemplateProbe", std::move(probe_fields));

    result.engine = std::make_unique<Engine>(quiet_config());
    auto load_errors = std::make_shared<std::vector<std::string>>();
    result.engine->add_scene("templates of " + scene_file, [doc, load_errors, scene_file,
                                                            types](platform::Scene& scene) {
        platform::SceneLoader loader(scene, *types);
        const platform::SceneLoadResult loaded = loader.load_json(doc, "content/" + scene_file);
        load_errors->insert(load_errors->end(), loaded.errors.begin(), loaded.errors.end());
    });
    // Runs the builder, which fills load_errors, so the errors can be copied out only after this
    // call.
    result.engine->load_scene(0);
    std::vector<std::string>& errors = result.errors;
    errors.insert(errors.end(), load_errors->begin(), load_errors->end());
    platform::Scene* scene = result.engine->scene();
    platform::GameObject* probe = scene ? scene->find("template_probe") : nullptr;
    auto* held = probe ? probe->get_component<TemplateProbe>() : nullptr;
    if (!held) {
        errors.push_back("content/" + scene_file + ": the scene did not build");
        return result;
    }
    // The references were written in the order of names, so slot i here belongs to names[i]; that
    // is how an empty slot gets its name in the message.
    for (size_t i = 0; i < held->templates.size(); ++i) {
        if (const platform::GameObject* t = held->templates[i].get())
            result.templates.push_back(t);
        else
            errors.push_back("content/" + scene_file + ": template \"" + names[i] +
                             "\" was not built");
    }
    return result;
}

}  // namespace content_test
