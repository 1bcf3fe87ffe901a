// The strict scene loader: objects, components, behaviours, references, every fault reported.
#include "platform/scene_loader.h"

#include <algorithm>

#include "platform/data/json_read.h"
#include "platform/engine.h"
#include "platform/physics_layers.h"
#include "platform/scene.h"
#include "platform/scene_components.h"
#include "platform/store/log.h"
#include "platform/ui.h"

namespace platform {

using nlohmann::json;

namespace {

// Returns -1 for anything that is not a hex digit, which parse_color tests before it combines two
// digits.
int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Accepts three or four numbers, or "#rrggbb" with an optional alpha pair. `out` is written only
// on success. Numbers from a list are taken as they are, while hex pairs are scaled to 0..1.
bool parse_color(const json& value, Color& out) {
    if (value.is_array()) {
        float c[4] = {1, 1, 1, 1};
        if (!read_floats(value, 3, 4, c)) return false;
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    if (!value.is_string()) return false;
    const std::string& s = value.get_ref<const std::string&>();
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    float c[4] = {1, 1, 1, 1};
    // Each step reads the pair after the "#" at i + 1 and i + 2 and stores it at i / 2. "#ff8000"
    // runs for i = 0, 2, 4 and gives 1, 128 / 255 (about 0.5) and 0; alpha keeps its default of 1
    // because there is no fourth pair.
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
        if (hi < 0 || lo < 0) return false;
        c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

// One error per line, each line ended by a newline; empty when the load reported nothing.
std::string SceneLoadResult::message() const {
    std::string out;
    for (const std::string& e : errors) out += e + "\n";
    return out;
}

// --- types ---

const SceneTypes::Factory* SceneTypes::factory(const std::string& name) const {
    auto it = factories_.find(name);
    return it == factories_.end() ? nullptr : &it->second;
}

// Operations are stored under "Type.operation", so the key is rebuilt here from its two parts.
const SceneTypes::Operation* SceneTypes::find_operation(const std::string& type,
                                                        const std::string& name) const {
    auto it = operations_.find(type + "." + name);
    return it == operations_.end() ? nullptr : &it->second;
}

// Finds the types by the end of the stored key: for "Open" the suffix is ".Open", so "Door.Open"
// yields "Door". Including the dot keeps an operation such as "ReOpen" from matching.
std::vector<std::string> SceneTypes::types_with_operation(const std::string& name) const {
    std::vector<std::string> out;
    const std::string suffix = "." + name;
    for (const auto& [key, op] : operations_)
        if (key.size() > suffix.size() && key.ends_with(suffix))
            out.push_back(key.substr(0, key.size() - suffix.size()));
    return out;
}

const SceneTypes::Finder* SceneTypes::finder(const std::string& type) const {
    auto it = finders_.find(type);
    return it == finders_.end() ? nullptr : &it->second;
}

// Null when the type has no finder, and otherwise whatever the finder returns for the object.
Component* SceneTypes::find_component(const std::string& type, GameObject& object) const {
    auto it = finders_.find(type);
    return it == finders_.end() ? nullptr : it->second(object);
}

std::vector<std::string> SceneTypes::names() const {
    std::vector<std::string> out;
    for (const auto& [name, factory] : factories_) out.push_back(name);
    return out;
}

// --- references ---

ObjectRef SceneLoader::resolve(const json& ref, GameObject* scope, std::string* error) const {
    // Gives every failing branch the same result, an empty reference, and fills `error` only if
    // the caller asked for the reason.
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return ObjectRef();
    };
    if (ref.is_object() && ref.contains("template")) {
        // A name that is not a text becomes an empty one and then goes through the ordinary
        // lookup, so no separate type check is needed.
        std::string name = ref["template"].is_string() ? ref["template"].get<std::string>() : "";
        auto it = templates_.find(name);
        if (it == templates_.end()) return fail("no template named " + quote_excerpt(name));
        return it->second;
    }
    if (ref.is_object() && ref.contains("find")) {
        std::string name = ref["find"].is_string() ? ref["find"].get<std::string>() : "";
        // The first object with this name wins, so a name shared by several objects depends on the
        // order of objects().
        for (GameObject* o : scene_->objects())
            if (o->name() == name) return ObjectRef(o);
        return fail("no object named " + quote_excerpt(name));
    }
    if (!ref.is_string()) return fail("expected a path, {\"find\": name} or {\"template\": name}");
    std::string path = ref.get<std::string>();
    // The scope is the topmost object of the tree being read, not the object that holds the
    // reference, so "." means that root from any child.
    if (path == ".") {
        if (!scope) return fail("\".\" outside a template");
        return ObjectRef(scope);
    }
    if (path.rfind("./", 0) == 0) {
        if (!scope) return fail("\"./\" paths work inside templates and object trees only");
        GameObject* o = scope->find_path(path.substr(2));
        return o ? ObjectRef(o) : fail("no object at " + quote_excerpt(path));
    }
    size_t slash = path.find('/');
    std::string root_name = path.substr(0, slash);
    // Root names need not be unique: if a root matches but the rest of the path does not exist
    // below it, the search moves on to the next root of that name. "Menu/Play" looks for "Play"
    // under each root called "Menu"; a path without a slash names the root itself.
    for (GameObject* root : scene_->roots()) {
        if (root->name() != root_name) continue;
        GameObject* o = slash == std::string::npos ? root : root->find_path(path.substr(slash + 1));
        if (o) return ObjectRef(o);
    }
    return fail("no object at " + quote_excerpt(path));
}

// Returns -1 for a value that is not a text or a layer nobody knows. A layer that the registered
// types declare but the engine does not find is looked up through index() instead, so scene data
// may use it.
int SceneLoader::layer_index(const json& name) const {
    if (!name.is_string()) return -1;
    PhysicsLayers& layers = scene_->engine().physics_layers();
    const std::string& text = name.get_ref<const std::string&>();
    int index = layers.find(text);
    if (index < 0 && types_->declares_layer(text)) index = layers.index(text);
    return index;
}

std::string SceneLoader::unknown_layer_message(const json& name) const {
    const PhysicsLayers& layers = scene_->engine().physics_layers();
    std::vector<std::string> known;
    for (int i = 0; i < layers.count(); ++i) known.push_back(layers.name(i));
    // Declared layers are valid in scene data as well, so they join the list of known names; those
    // the engine already has are skipped to avoid listing them twice.
    for (const std::string& declared : types_->declared_layers())
        if (std::find(known.begin(), known.end(), declared) == known.end())
            known.push_back(declared);
    if (!name.is_string()) return "expected a physics layer name";
    std::string list;
    for (const std::string& k : known) list += (list.empty() ? "" : ", ") + k;
    std::string hint = closest_name(name.get<std::string>(), known);
    return "unknown physics layer " + quote_excerpt(name.get<std::string>()) + " (known: " + list +
           ")" + (hint.empty() ? std::string() : "; did you mean \"" + hint + "\"?");
}

// --- building ---

SceneLoadResult SceneLoader::load_file(const std::filesystem::path& file,
                                       const std::string& source) {
    const std::string shown = source.empty() ? file.string() : source;
    JsonRead read = read_json_file(file, shown);
    // A file that cannot be read or parsed returns its error alone, before load_json touches the
    // scene or the loader's state.
    if (!read.ok()) return {{read.error}};
    return load_json(read.value, shown);
}

// Templates built here land in the same scene and the same pending list as those of the main
// document. `source_` is switched for the duration so that errors name this file, and each way out
// has to put the old name back.
void SceneLoader::load_templates_file(const std::string& relative) {
    const std::string saved = source_;
    source_ = "content/" + relative;
    JsonRead read = read_json_file(scene_->engine().content_path(relative), source_);
    if (!read.ok()) {
        report(read.error);
        source_ = saved;
        return;
    }
    // The document must stay alive after this function returns, because build_object keeps
    // pointers into it for the second pass.
    documents_.push_back(std::make_unique<json>(std::move(read.value)));
    const json& doc = *documents_.back();
    const json* list = doc.is_object() && doc.contains("templates") ? &doc["templates"] : nullptr;
    if (!list || !list->is_array()) {
        report(source_ + ": expected {\"templates\": [...]}");
    } else {
        // "template_files" counts as unknown here, so a templates file cannot pull in further
        // files and there is no cycle to guard against.
        for (const auto& [key, value] : doc.items())
            if (key != "templates" && key != "comment")
                report(source_ + ": unknown key " + quote_excerpt(key));
        for (size_t i = 0; i < list->size(); ++i)
            build_object((*list)[i], nullptr, true, indexed("templates", i), nullptr, 0);
    }
    source_ = saved;
}

// Building takes three rounds: all objects with their plain values, then the references of engine
// components, then the behaviours. Errors are collected instead of stopping the load, so the scene
// may be partly built when the result holds errors.
SceneLoadResult SceneLoader::load_json(const json& document, const std::string& source) {
    source_ = source;
    // Errors and pending objects start afresh with each call, but `templates_` is kept, so
    // templates listed by an earlier load on the same loader still count.
    result_ = {};
    pending_.clear();
    // The copy makes the pointers in `pending_` independent of the caller's value. Each document
    // sits behind its own unique_ptr, so `doc` stays valid when load_templates_file adds another
    // and the vector reallocates.
    documents_.push_back(std::make_unique<json>(document));
    const json& doc = *documents_.back();
    if (!doc.is_object()) {
        report(source_ + ": expected an object at the top");
        return result_;
    }
    for (const auto& [key, _] : doc.items())
        if (key != "template_files" && key != "templates" && key != "objects" && key != "comment")
            report(source_ + ": unknown key " + quote_excerpt(key));
    // An absent list is fine and gives null silently; a value of another type gives null too, but
    // with a report.
    auto list = [&](const char* key) -> const json* {
        if (!doc.contains(key)) return nullptr;
        if (doc[key].is_array()) return &doc[key];
        report(source_ + ": " + key + ": expected a list");
        return nullptr;
    };
    if (const json* files = list("template_files"))
        for (size_t i = 0; i < files->size(); ++i) {
            if ((*files)[i].is_string())
                load_templates_file((*files)[i].get<std::string>());
            else
                report(source_ + ": " + indexed("template_files", i) + ": expected a file name");
        }
    if (const json* templates = list("templates"))
        for (size_t i = 0; i < templates->size(); ++i)
            build_object((*templates)[i], nullptr, true, indexed("templates", i), nullptr, 0);
    if (const json* objects = list("objects"))
        for (size_t i = 0; i < objects->size(); ++i)
            build_object((*objects)[i], nullptr, false, indexed("objects", i), nullptr, 0);
    // Second pass: every object exists now, so references resolve.
    for (const Pending& p : pending_) {
        // Objects from template files wait in the same list, so the source is set for each one to
        // make its errors name the right file.
        source_ = p.source;
        add_references(p);
    }
    // A separate loop, so that the references of all objects are linked before the first behaviour
    // is attached and reads its fields.
    for (const Pending& p : pending_) {
        source_ = p.source;
        add_behaviours(p);
    }
    // The last pending object may have come from a templates file, so the name of the main
    // document is put back.
    source_ = source;
    pending_.clear();
    return result_;
}

// Creates the object and its children recursively, reads their plain values and queues each for
// the later passes. Returns null after a report if the data is nested too deep or has no name; the
// children of such data are not built either.
GameObject* SceneLoader::build_object(const json& data, GameObject* parent, bool as_template,
                                      const std::string& path, GameObject* scope, int depth) {
    if (depth > kMaxJsonDepth) {
        report(source_ + ": " + path + ": objects nested too deep");
        return nullptr;
    }
    if (!data.is_object() || !data.contains("name") || !data["name"].is_string()) {
        report(source_ + ": " + path + ": an object needs a \"name\"");
        return nullptr;
    }
    check_object_keys(data, path);
    std::string name = data["name"].get<std::string>();
    GameObject& o =
        as_template ? scene_->create_template(name, parent) : scene_->create(name, parent);
    // Only the top call gets a null scope, so the root of each tree becomes the scope and is
    // passed down unchanged to all its descendants.
    if (!scope) scope = &o;
    // Only top-level templates can be named by a reference. emplace keeps the first entry on a
    // duplicate name; the second object still exists in the scene, but {"template": name} does not
    // reach it.
    if (as_template && !parent) {
        // {"template": name} must name one template, not whichever came last.
        if (!templates_.emplace(name, ObjectRef(&o)).second)
            report(source_ + ": " + path + ".name: a template named " + quote_excerpt(name) +
                   " is already listed");
    }
    FieldReader f(*this, data, path, scope);
    std::string text;
    if (f.read("tag", text)) o.set_tag(text);
    // Read by hand because a layer name has to be turned into an index first; with an unknown name
    // the object keeps the layer it was created with.
    if (const json* layer = data.contains("layer") ? &data["layer"] : nullptr) {
        int index = layer_index(*layer);
        if (index < 0)
            f.error("layer", unknown_layer_message(*layer));
        else
            o.set_layer(index);
    }
    Vec3 v;
    if (f.read("position", v)) o.set_local_position(v);
    // A two-number scale would come back with z = 0 and flatten the object, so z falls back to 1:
    // [2, 3] gives (2, 3, 1).
    if (f.read("scale", v)) o.set_local_scale({v.x, v.y, data["scale"].size() == 3 ? v.z : 1.0f});
    float degrees = 0;
    if (f.read("rotation", degrees)) o.set_local_rotation(degrees);
    // Components are attached in the order of the type list, not in the order of the keys in the
    // data.
    for (const ComponentType& type : engine_component_types())
        if (data.contains(type.key)) type.attach(o, f.entry(type.key, data[type.key]));
    if (data.contains("children")) {
        const json& children = data["children"];
        if (!children.is_array()) f.error("children", "expected a list of objects");
        // The array test belongs in the loop condition because size() of a JSON object counts its
        // members, and a wrong type has only been reported above, not returned on.
        for (size_t i = 0; children.is_array() && i < children.size(); ++i)
            build_object(children[i], &o, as_template, indexed(path + ".children", i), scope,
                         depth + 1);
    }
    // Shown state last, so a hidden parent does not hide the building of its children.
    bool active = true;
    if (f.read("active", active)) o.set_active(active);
    // `data` lies inside a document held by `documents_`, so its address stays good until the
    // second pass. Children queue themselves during the recursion, so they are linked and get
    // their behaviours before their parent.
    pending_.push_back({&o, &data, path, scope, source_});
    return &o;
}

// A key is valid if it belongs to the object itself or names an engine component. Unknown keys are
// reported and otherwise ignored, so the object is still built.
void SceneLoader::check_object_keys(const json& data, const std::string& path) {
    std::vector<std::string> known;
    for (const FieldDoc& k : object_keys()) known.push_back(k.key);
    for (const ComponentType& type : engine_component_types()) known.push_back(type.key);
    for (const auto& [key, _] : data.items())
        if (std::find(known.begin(), known.end(), key) == known.end())
            report(source_ + ": " + path + ": " + unknown_field_message(key, known));
}

// Component types without a link function have nothing to resolve and are skipped. The reader is
// built with the same path and scope as in the first pass, so both passes report the same location
// and resolve "./" alike.
void SceneLoader::add_references(const Pending& p) {
    const json& data = *p.data;
    FieldReader f(*this, data, p.path, p.scope);
    for (const ComponentType& type : engine_component_types())
        if (type.link && data.contains(type.key))
            type.link(*p.object, f.entry(type.key, data[type.key]));
}

// Turns each entry of the list into a click listener. A faulty action is reported and left out
// while the others are still added.
void SceneLoader::wire_button(Button& button, const FieldReader& f, std::string_view key) {
    std::string list_key(key);
    // The key must be present in an object: operator[] on a const JSON value does not insert a
    // missing key, and its behaviour is then undefined. The caller has to check that first.
    const json& actions = f.raw()[list_key];
    if (!actions.is_array()) {
        f.error(key, "expected a list of actions");
        return;
    }
    GameObject& o = button.object();
    for (size_t i = 0; i < actions.size(); ++i) {
        FieldReader a = f.entry(indexed(list_key, i), actions[i]);
        if (!actions[i].is_object()) {
            a.fail("", "expected an action object");
            continue;
        }
        if (auto listener = action_listener(o, a))
            button.on_click.add_listener(std::move(listener));
    }
}

// Checks as much as possible at load time and returns an empty function after a report. When
// several action keys are present, show wins over hide, then comes load_scene, then call.
std::function<void()> SceneLoader::action_listener(GameObject& o, const FieldReader& a) {
    const json& action = a.raw();
    static const std::vector<std::string> keys{"show",   "hide", "load_scene", "call",
                                               "target", "arg",  "comment"};
    for (const auto& [key, _] : action.items())
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            a.error(key, unknown_field_message(key, keys));
    if (a.has("show") || a.has("hide")) {
        bool show = a.has("show");
        ObjectRef target;
        if (!a.read(show ? "show" : "hide", target)) return nullptr;
        return [target, show] {
            // The reference is looked up at each click, so an object that no longer exists is
            // passed over quietly.
            if (GameObject* t = target.get()) t->set_active(show);
        };
    }
    if (a.has("load_scene")) {
        std::string name;
        if (!a.read("load_scene", name)) return nullptr;
        // The listener holds the engine and the scene name, not this loader, which may be gone by
        // the time the button is used.
        Engine* engine = &scene_->engine();
        if (!engine->scene_index(name)) {
            a.error("load_scene", "no scene named " + quote_excerpt(name));
            return nullptr;
        }
        return [engine, name] { engine->load_scene(name); };
    }
    if (!a.has("call")) {
        a.fail("", "expected call, show, hide or load_scene");
        return nullptr;
    }
    std::string call;
    if (!a.read("call", call)) return nullptr;
    // Without "target" the action works on the button's own object. An explicit null reads as
    // success and clears the reference, hence the test below.
    ObjectRef target(&o);
    if (a.has("target") && !a.read("target", target)) return nullptr;
    if (!target) {
        a.error("target", "expected an object");
        return nullptr;
    }
    // "Type.operation", or just "operation" on whichever registered behaviour has it.
    std::vector<std::string> candidates;
    std::string op = call;
    // The text is split at the first dot: "Door.Open" gives the single candidate "Door" and the
    // operation "Open". If that type lacks the operation, clearing the list leads to the same
    // error as an unknown bare name.
    if (size_t dot = call.find('.'); dot != std::string::npos) {
        candidates.push_back(call.substr(0, dot));
        op = call.substr(dot + 1);
        if (!types_->find_operation(candidates[0], op)) candidates.clear();
    } else {
        candidates = types_->types_with_operation(op);
    }
    if (candidates.empty()) {
        a.error("call", "no behaviour type has an operation " + call);
        return nullptr;
    }
    // An action without "arg" passes a JSON null, so accepts() also decides whether the argument
    // may be left out.
    json arg = a.has("arg") ? a.raw()["arg"] : json();
    // The button keeps its own copies: the type registry need not outlive the scene.
    std::vector<std::pair<SceneTypes::Finder, SceneTypes::Operation>> bound;
    for (const std::string& type : candidates) {
        const SceneTypes::Operation* operation = types_->find_operation(type, op);
        // Every candidate must accept the argument, since it is not known yet which of them the
        // target will have. A bare operation name that two types share with different arguments is
        // therefore refused; "Type.operation" settles it.
        if (!operation->accepts(arg)) {
            a.error(a.has("arg") ? "arg" : "call",
                    type + "." + op + " takes " + operation->argument);
            return nullptr;
        }
        // The finder is dereferenced without a test, so a type registered with an operation must
        // have a finder too.
        bound.emplace_back(*types_->finder(type), *operation);
    }
    Log* log = &scene_->engine().log();
    // Behaviours are attached after buttons are wired, so the target's behaviour is looked up
    // when the button is used.
    return [target, bound, arg, log, call] {
        GameObject* t = target.get();
        // The first candidate found on the target handles the click and ends the search, so at
        // most one behaviour is called even if the object has several that fit.
        for (const auto& [find, operation] : bound) {
            Component* c = t ? find(*t) : nullptr;
            if (!c) continue;
            operation.call(*c, arg);
            return;
        }
        log->error("button action " + call + ": its target is gone or has no such behaviour");
    };
}

// Attaches the listed behaviours in order. An entry that is not an object or names an unknown type
// is reported and skipped, and the rest are still attached.
void SceneLoader::add_behaviours(const Pending& p) {
    const json& data = *p.data;
    if (!data.contains("behaviours")) return;
    FieldReader object(*this, data, p.path, p.scope);
    const json& list = data["behaviours"];
    if (!list.is_array()) {
        object.error("behaviours", "expected a list");
        return;
    }
    static const std::vector<std::string> keys{"type", "fields", "comment"};
    for (size_t i = 0; i < list.size(); ++i) {
        FieldReader b = object.entry(indexed("behaviours", i), list[i]);
        if (!list[i].is_object()) {
            b.fail("", "expected {\"type\": name, \"fields\": {...}}");
            continue;
        }
        for (const auto& [key, _] : list[i].items())
            if (std::find(keys.begin(), keys.end(), key) == keys.end())
                b.error(key, unknown_field_message(key, keys));
        std::string type;
        // The result is not tested: a missing or wrong "type" leaves the text empty, which then
        // goes through the same lookup as a misspelt name.
        b.read("type", type);
        const SceneTypes::Factory* factory = types_->factory(type);
        if (!factory) {
            b.fail(
                "", "unknown behaviour type " + quote_excerpt(type) + [&] {
                    std::string hint = closest_name(type, types_->names());
                    return hint.empty() ? std::string() : " (did you mean \"" + hint + "\"?)";
                }());
            continue;
        }
        // The factory runs even without "fields", so it gets an empty object to read from. It is
        // static because the reader keeps only a pointer to its JSON value.
        static const json empty = json::object();
        (*factory)(*p.object, b.entry("fields", b.has("fields") ? list[i]["fields"] : empty));
    }
}

}  // namespace platform
