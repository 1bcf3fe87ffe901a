#include "platform/scene_loader.h"

#include <fstream>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/renderers.h"
#include "platform/scene.h"
#include "platform/skeleton_animation.h"
#include "platform/store/log.h"
#include "platform/strings.h"
#include "platform/ui.h"

namespace platform {

using nlohmann::json;

namespace {

int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool read_vec2(const json& v, Vec2& out) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
    out = {v[0].get<float>(), v[1].get<float>()};
    return true;
}

bool read_vec3(const json& v, Vec3& out) {
    if (!v.is_array() || v.size() < 2 || v.size() > 3) return false;
    for (const auto& x : v)
        if (!x.is_number()) return false;
    out = {v[0].get<float>(), v[1].get<float>(), v.size() == 3 ? v[2].get<float>() : 0.0f};
    return true;
}

}  // namespace

bool parse_color(const json& value, Color& out) {
    if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
        for (const auto& x : value)
            if (!x.is_number()) return false;
        out = {value[0].get<float>(), value[1].get<float>(), value[2].get<float>(),
               value.size() == 4 ? value[3].get<float>() : 1.0f};
        return true;
    }
    if (!value.is_string()) return false;
    const std::string& s = value.get_ref<const std::string&>();
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
        if (hi < 0 || lo < 0) return false;
        c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

std::string SceneLoadResult::message() const {
    std::string out;
    for (const std::string& e : errors) out += e + "\n";
    return out;
}

// --- fields ---

FieldReader::FieldReader(SceneLoader& loader, const json& fields, std::string path,
                         GameObject* scope)
    : loader_(&loader), fields_(fields), path_(std::move(path)), scope_(scope) {}

void FieldReader::error(std::string_view key, std::string_view message) const {
    loader_->report(loader_->source() + ": " + path_ + "." + std::string(key) + ": " +
                    std::string(message));
}

#define FIELD_OR_RETURN(key) \
    if (!has(key)) return;   \
    const json& v = fields_.at(std::string(key))

void FieldReader::read(std::string_view key, int& out) const {
    FIELD_OR_RETURN(key);
    if (v.is_number_integer())
        out = v.get<int>();
    else
        error(key, "expected a whole number");
}
void FieldReader::read(std::string_view key, float& out) const {
    FIELD_OR_RETURN(key);
    if (v.is_number())
        out = v.get<float>();
    else
        error(key, "expected a number");
}
void FieldReader::read(std::string_view key, bool& out) const {
    FIELD_OR_RETURN(key);
    if (v.is_boolean())
        out = v.get<bool>();
    else
        error(key, "expected true or false");
}
void FieldReader::read(std::string_view key, std::string& out) const {
    FIELD_OR_RETURN(key);
    if (v.is_string())
        out = v.get<std::string>();
    else
        error(key, "expected a string");
}
void FieldReader::read(std::string_view key, Vec2& out) const {
    FIELD_OR_RETURN(key);
    if (!read_vec2(v, out)) error(key, "expected [x, y]");
}
void FieldReader::read(std::string_view key, Vec3& out) const {
    FIELD_OR_RETURN(key);
    if (!read_vec3(v, out)) error(key, "expected [x, y, z]");
}
void FieldReader::read(std::string_view key, Color& out) const {
    FIELD_OR_RETURN(key);
    if (!parse_color(v, out)) error(key, "expected a colour \"#rrggbb[aa]\" or [r, g, b, a]");
}
void FieldReader::read(std::string_view key, ObjectRef& out) const {
    FIELD_OR_RETURN(key);
    if (v.is_null()) {
        out.reset();
        return;
    }
    std::string why;
    ObjectRef r = loader_->resolve(v, scope_, &why);
    if (!r)
        error(key, why);
    else
        out = r;
}
void FieldReader::read_mask(std::string_view key, uint32_t& out) const {
    FIELD_OR_RETURN(key);
    if (!v.is_array()) {
        error(key, "expected a list of layer names");
        return;
    }
    uint32_t mask = 0;
    for (const auto& name : v) {
        if (!name.is_string()) {
            error(key, "expected layer names");
            return;
        }
        int i = loader_->scene().engine().physics_layers().index(name.get<std::string>());
        if (i >= 0) mask |= 1u << i;
    }
    out = mask;
}
#undef FIELD_OR_RETURN

FieldReader FieldReader::sub(std::string_view key) const {
    static const json empty = json::object();
    const json& v = has(key) ? fields_.at(std::string(key)) : empty;
    if (!v.is_object()) error(key, "expected an object");
    return FieldReader(*loader_, v.is_object() ? v : empty, path_ + "." + std::string(key), scope_);
}

// --- types ---

const SceneTypes::Factory* SceneTypes::factory(const std::string& name) const {
    auto it = factories_.find(name);
    return it == factories_.end() ? nullptr : &it->second;
}

const SceneTypes::Operation* SceneTypes::find_operation(const std::string& type,
                                                        const std::string& name) const {
    auto it = operations_.find(type + "." + name);
    return it == operations_.end() ? nullptr : &it->second;
}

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

Component* SceneTypes::find_component(const std::string& type, GameObject& object) const {
    auto it = finders_.find(type);
    return it == finders_.end() ? nullptr : it->second(object);
}

// --- references ---

ObjectRef SceneLoader::resolve(const json& ref, GameObject* scope, std::string* error) const {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return ObjectRef();
    };
    if (ref.is_object() && ref.contains("template")) {
        std::string name = ref["template"].is_string() ? ref["template"].get<std::string>() : "";
        auto it = templates_.find(name);
        if (it == templates_.end()) return fail("no template named \"" + name + "\"");
        return it->second;
    }
    if (ref.is_object() && ref.contains("find")) {
        std::string name = ref["find"].is_string() ? ref["find"].get<std::string>() : "";
        for (GameObject* o : scene_->objects())
            if (o->name() == name) return ObjectRef(o);
        return fail("no object named \"" + name + "\"");
    }
    if (!ref.is_string()) return fail("expected a path, {\"find\": name} or {\"template\": name}");
    std::string path = ref.get<std::string>();
    if (path == ".") {
        if (!scope) return fail("\".\" outside a template");
        return ObjectRef(scope);
    }
    if (path.rfind("./", 0) == 0) {
        if (!scope) return fail("\"./\" paths work inside templates and object trees only");
        GameObject* o = scope->find_path(path.substr(2));
        return o ? ObjectRef(o) : fail("no object at \"" + path + "\"");
    }
    size_t slash = path.find('/');
    std::string root_name = path.substr(0, slash);
    for (GameObject* root : scene_->roots()) {
        if (root->name() != root_name) continue;
        GameObject* o = slash == std::string::npos ? root : root->find_path(path.substr(slash + 1));
        if (o) return ObjectRef(o);
    }
    return fail("no object at \"" + path + "\"");
}

// --- building ---

SceneLoadResult SceneLoader::load_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {{file.string() + ": the file could not be read"}};
    json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded()) return {{file.string() + ": not valid JSON"}};
    return load_json(doc, file.string());
}

void SceneLoader::load_templates_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string saved = source_;
    source_ = file.string();
    if (!in) {
        report(source_ + ": the file could not be read");
        source_ = saved;
        return;
    }
    documents_.push_back(std::make_unique<json>(json::parse(in, nullptr, false)));
    const json& doc = *documents_.back();
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("templates") ||
        !doc["templates"].is_array()) {
        report(source_ + ": expected {\"templates\": [...]}");
    } else {
        for (size_t i = 0; i < doc["templates"].size(); ++i)
            build_object(doc["templates"][i], nullptr, true, "templates[" + std::to_string(i) + "]",
                         nullptr);
    }
    source_ = saved;
}

SceneLoadResult SceneLoader::load_json(const json& document, const std::string& source) {
    source_ = source;
    result_ = {};
    pending_.clear();
    documents_.push_back(std::make_unique<json>(document));
    const json& doc = *documents_.back();
    if (!doc.is_object()) {
        report(source_ + ": expected an object at the top");
        return result_;
    }
    for (const auto& [key, _] : doc.items())
        if (key != "template_files" && key != "templates" && key != "objects" && key != "comment")
            report(source_ + ": unknown key \"" + key + "\"");
    if (doc.contains("template_files"))
        for (const auto& f : doc["template_files"])
            if (f.is_string())
                load_templates_file(scene_->engine().content_path(f.get<std::string>()));
    if (doc.contains("templates"))
        for (size_t i = 0; i < doc["templates"].size(); ++i)
            build_object(doc["templates"][i], nullptr, true, "templates[" + std::to_string(i) + "]",
                         nullptr);
    if (doc.contains("objects"))
        for (size_t i = 0; i < doc["objects"].size(); ++i)
            build_object(doc["objects"][i], nullptr, false, "objects[" + std::to_string(i) + "]",
                         nullptr);
    // Second pass: every object exists now, so references resolve.
    for (const Pending& p : pending_) add_references(p);
    for (const Pending& p : pending_) add_behaviours(p);
    pending_.clear();
    return result_;
}

GameObject* SceneLoader::build_object(const json& data, GameObject* parent, bool as_template,
                                      const std::string& path, GameObject* scope) {
    if (!data.is_object() || !data.contains("name") || !data["name"].is_string()) {
        report(source_ + ": " + path + ": an object needs a \"name\"");
        return nullptr;
    }
    std::string name = data["name"].get<std::string>();
    GameObject& o =
        as_template ? scene_->create_template(name, parent) : scene_->create(name, parent);
    if (!scope) scope = &o;
    if (as_template && !parent) templates_[name] = ObjectRef(&o);
    if (data.contains("tag") && data["tag"].is_string()) o.set_tag(data["tag"].get<std::string>());
    if (data.contains("layer") && data["layer"].is_string()) {
        int layer = scene_->engine().physics_layers().index(data["layer"].get<std::string>());
        if (layer < 0)
            report(source_ + ": " + path + ".layer: no room for another physics layer");
        else
            o.set_layer(layer);
    }
    Vec3 v;
    if (data.contains("position")) {
        if (read_vec3(data["position"], v))
            o.set_local_position(v);
        else
            report(source_ + ": " + path + ".position: expected [x, y, z]");
    }
    if (data.contains("scale")) {
        if (read_vec3(data["scale"], v))
            o.set_local_scale({v.x, v.y, data["scale"].size() == 3 ? v.z : 1.0f});
        else
            report(source_ + ": " + path + ".scale: expected [x, y, z]");
    }
    if (data.contains("rotation") && data["rotation"].is_number())
        o.set_local_rotation(data["rotation"].get<float>());
    add_components(o, data, path, scope);
    if (data.contains("children")) {
        const json& children = data["children"];
        for (size_t i = 0; i < children.size(); ++i)
            build_object(children[i], &o, as_template,
                         path + ".children[" + std::to_string(i) + "]", scope);
    }
    // Shown state last, so a hidden parent does not hide the building of its children.
    if (data.contains("active") && data["active"].is_boolean())
        o.set_active(data["active"].get<bool>());
    pending_.push_back({&o, &data, path, scope});
    return &o;
}

namespace {

const std::vector<std::string> kKnownKeys{
    "name",   "tag",       "layer",        "active",     "position",  "scale",    "rotation",
    "rect",   "canvas",    "canvas_group", "image",      "text",      "button",   "slider",
    "input",  "scroll",    "animator",     "sprite",     "particles", "skeleton", "box",
    "circle", "rigidbody", "audio",        "behaviours", "children",  "comment"};

template <class T>
void opt(const json& j, const char* key, T& out) {
    if (j.contains(key) && !j[key].is_null()) out = j[key].get<T>();
}

}  // namespace

void SceneLoader::add_components(GameObject& o, const json& data, const std::string& path,
                                 GameObject*) {
    auto where = [&](const char* key) { return source_ + ": " + path + "." + key + ": "; };
    for (const auto& [key, _] : data.items())
        if (std::find(kKnownKeys.begin(), kKnownKeys.end(), key) == kKnownKeys.end())
            report(source_ + ": " + path + ": unknown key \"" + key + "\"");
    std::string current;  // the component being read, for error messages
    try {
        auto color = [&](const json& j, Color& out, const char* key) {
            if (j.contains("color") && !parse_color(j["color"], out))
                report(where(key) + "bad colour");
        };
        if (data.contains("rect")) {
            current = "rect";
            const json& r = data["rect"];
            auto& rt = o.add_component<RectTransform>();
            Vec2 p;
            if (r.contains("stretch")) rt.stretch(r["stretch"].get<float>());
            if (r.contains("anchor") && read_vec2(r["anchor"], p))
                rt.anchor_min = rt.anchor_max = p;
            if (r.contains("anchor_min") && read_vec2(r["anchor_min"], p)) rt.anchor_min = p;
            if (r.contains("anchor_max") && read_vec2(r["anchor_max"], p)) rt.anchor_max = p;
            if (r.contains("pivot") && read_vec2(r["pivot"], p)) rt.pivot = p;
            if (r.contains("pos") && read_vec2(r["pos"], p)) rt.anchored_position = p;
            if (r.contains("size") && read_vec2(r["size"], p)) rt.size_delta = p;
        }
        if (data.contains("canvas"))
            opt(data["canvas"], "sort", o.add_component<Canvas>().sort_order);
        if (data.contains("canvas_group")) {
            current = "canvas_group";
            auto& g = o.add_component<CanvasGroup>();
            opt(data["canvas_group"], "alpha", g.alpha);
            opt(data["canvas_group"], "blocks", g.blocks_presses);
        }
        if (data.contains("image")) {
            current = "image";
            const json& j = data["image"];
            auto& img = o.add_component<Image>();
            opt(j, "sprite", img.sprite);
            color(j, img.color, "image");
            opt(j, "raycast", img.raycast_target);
            opt(j, "preserve_aspect", img.preserve_aspect);
            opt(j, "cover", img.cover);
            opt(j, "fill_origin", img.fill_origin);
            std::string fill = j.value("fill", "none");
            img.fill_method = fill == "horizontal" ? FillMethod::Horizontal
                              : fill == "vertical" ? FillMethod::Vertical
                              : fill == "radial"   ? FillMethod::Radial360
                                                   : FillMethod::None;
            if (j.contains("fill_amount")) img.set_fill_amount(j["fill_amount"].get<float>());
        }
        if (data.contains("text")) {
            current = "text";
            const json& j = data["text"];
            auto& t = o.add_component<Text>();
            if (j.contains("key"))
                t.text = scene_->engine().strings().get(j["key"].get<std::string>());
            opt(j, "text", t.text);
            opt(j, "size", t.font_size);
            color(j, t.color, "text");
            opt(j, "wrap", t.wrap);
            opt(j, "bold", t.bold);
            opt(j, "raycast", t.raycast_target);
            std::string align = j.value("align", "center");
            t.align = align == "right"  ? TextAlign::Right
                      : align == "left" ? TextAlign::Left
                                        : TextAlign::Center;
            std::string valign = j.value("valign", "middle");
            t.valign = valign == "top"      ? TextVAlign::Top
                       : valign == "bottom" ? TextVAlign::Bottom
                                            : TextVAlign::Middle;
        }
        if (data.contains("animator")) {
            current = "animator";
            auto& a = o.add_component<Animator>();
            for (const json& c : data["animator"].value("clips", json::array())) {
                AnimatorClip clip;
                clip.trigger = c.value("trigger", "");
                clip.hide_at_end = c.value("hide_at_end", false);
                for (const json& k : c.value("keys", json::array()))
                    clip.keys.push_back({k.at(0).get<float>(),
                                         {k.at(1).get<float>(), k.at(2).get<float>(), 1},
                                         k.size() > 3 ? k.at(3).get<float>() : 1.0f});
                a.clips.push_back(std::move(clip));
            }
        }
        auto renderer = [&](Renderer& r, const json& j, const char* key) {
            opt(j, "layer", r.sorting_layer);
            opt(j, "order", r.sorting_order);
            color(j, r.color, key);
        };
        if (data.contains("sprite")) {
            current = "sprite";
            const json& j = data["sprite"];
            auto& s = o.add_component<SpriteRenderer>();
            opt(j, "sprite", s.sprite);
            Vec2 p;
            if (j.contains("size") && read_vec2(j["size"], p)) s.size = p;
            if (j.contains("pivot") && read_vec2(j["pivot"], p)) s.pivot = p;
            opt(j, "flip_x", s.flip_x);
            renderer(s, j, "sprite");
        }
        if (data.contains("particles")) {
            current = "particles";
            const json& j = data["particles"];
            auto& p = o.add_component<ParticleRenderer>();
            opt(j, "effect", p.effect);
            opt(j, "play_on_awake", p.play_on_awake);
            renderer(p, j, "particles");
        }
        if (data.contains("skeleton")) {
            current = "skeleton";
            const json& j = data["skeleton"];
            auto& mesh = o.add_component<MeshRenderer>();
            renderer(mesh, j, "skeleton");
            auto& sk = o.add_component<SkeletonAnimation>();
            opt(j, "rig", sk.rig);
            opt(j, "animation", sk.starting_animation);
            opt(j, "loop", sk.starting_loop);
        }
        if (data.contains("box")) {
            current = "box";
            const json& j = data["box"];
            auto& b = o.add_component<BoxCollider>();
            Vec2 p;
            if (j.contains("size") && read_vec2(j["size"], p)) b.size = p;
            if (j.contains("offset") && read_vec2(j["offset"], p)) b.offset = p;
            if (j.contains("enabled")) b.set_enabled(j["enabled"].get<bool>());
        }
        if (data.contains("circle")) {
            current = "circle";
            const json& j = data["circle"];
            auto& c = o.add_component<CircleCollider>();
            opt(j, "radius", c.radius);
            Vec2 p;
            if (j.contains("offset") && read_vec2(j["offset"], p)) c.offset = p;
            if (j.contains("enabled")) c.set_enabled(j["enabled"].get<bool>());
        }
        if (data.contains("rigidbody")) {
            current = "rigidbody";
            auto& rb = o.add_component<Rigidbody>();
            Vec2 p;
            if (data["rigidbody"].contains("velocity") &&
                read_vec2(data["rigidbody"]["velocity"], p))
                rb.velocity = p;
        }
        if (data.contains("audio")) {
            current = "audio";
            const json& j = data["audio"];
            AudioSource proto;
            opt(j, "clip", proto.clip);
            opt(j, "volume", proto.volume);
            opt(j, "loop", proto.loop);
            opt(j, "play_on_awake", proto.play_on_awake);
            o.add_component<AudioSource>(
                proto);  // fields set before attaching, so play-on-awake sees the clip
        }
        if (data.contains("button")) {
            current = "button";
            auto& b = o.add_component<Button>();
            opt(data["button"], "interactable", b.interactable);
        }
        if (data.contains("slider")) {
            current = "slider";
            const json& j = data["slider"];
            auto& s = o.add_component<Slider>();
            s.set_min(j.value("min", 0.0f));
            s.set_max(j.value("max", 1.0f));
            opt(j, "whole", s.whole_numbers);
            opt(j, "interactable", s.interactable);
        }
        if (data.contains("input")) {
            current = "input";
            auto& f = o.add_component<InputField>();
            opt(data["input"], "limit", f.character_limit);
        }
        if (data.contains("scroll")) {
            current = "scroll";
            const json& j = data["scroll"];
            auto& s = o.add_component<ScrollRect>();
            opt(j, "horizontal", s.horizontal);
            opt(j, "vertical", s.vertical);
            opt(j, "inertia", s.inertia);
            opt(j, "deceleration", s.deceleration_rate);
        }
    } catch (const json::exception& e) {
        report(source_ + ": " + path + (current.empty() ? "" : "." + current) + ": " + e.what());
    }
}

void SceneLoader::add_references(const Pending& p) {
    const json& data = *p.data;
    GameObject& o = *p.object;
    auto ref_of = [&](const json& j, const char* what) -> GameObject* {
        std::string why;
        ObjectRef r = resolve(j, p.scope, &why);
        if (!r) report(source_ + ": " + p.path + "." + what + ": " + why);
        return r.get();
    };
    try {
        if (data.contains("button") && data["button"].contains("on_click"))
            wire_button(o, data["button"]["on_click"], p.path, p.scope);
        if (data.contains("slider")) {
            const json& j = data["slider"];
            auto* s = o.get_component<Slider>();
            if (j.contains("fill"))
                if (GameObject* f = ref_of(j["fill"], "slider.fill")) s->fill_rect = ObjectRef(f);
            s->set_value(j.value("value", s->max_value()));
        }
        if (data.contains("input")) {
            const json& j = data["input"];
            auto* f = o.get_component<InputField>();
            if (j.contains("text"))
                if (GameObject* t = ref_of(j["text"], "input.text"))
                    f->text_component = t->get_component<Text>();
            if (j.contains("placeholder"))
                if (GameObject* t = ref_of(j["placeholder"], "input.placeholder"))
                    f->placeholder = t->get_component<Text>();
        }
        if (data.contains("scroll") && data["scroll"].contains("content"))
            if (GameObject* c = ref_of(data["scroll"]["content"], "scroll.content"))
                o.get_component<ScrollRect>()->content = c->get_component<RectTransform>();
    } catch (const json::exception& e) {
        report(source_ + ": " + p.path + ": " + e.what());
    }
}

void SceneLoader::wire_button(GameObject& o, const json& actions, const std::string& path,
                              GameObject* scope) {
    auto* button = o.get_component<Button>();
    for (size_t i = 0; i < actions.size(); ++i) {
        const json& a = actions[i];
        std::string where = source_ + ": " + path + ".button.on_click[" + std::to_string(i) + "]: ";
        std::string why;
        if (a.contains("show") || a.contains("hide")) {
            bool show = a.contains("show");
            ObjectRef target = resolve(show ? a["show"] : a["hide"], scope, &why);
            if (!target) {
                report(where + why);
                continue;
            }
            button->on_click.add_listener([target, show] {
                if (GameObject* t = target.get()) t->set_active(show);
            });
        } else if (a.contains("load_scene")) {
            std::string name = a["load_scene"].get<std::string>();
            Engine* engine = &scene_->engine();
            button->on_click.add_listener([engine, name] { engine->load_scene(name); });
        } else if (a.contains("call")) {
            std::string call = a["call"].get<std::string>();
            size_t dot = call.find('.');
            ObjectRef target =
                a.contains("target") ? resolve(a["target"], scope, &why) : ObjectRef(&o);
            if (!target) {
                report(where + why);
                continue;
            }
            // "Type.operation", or just "operation" on whichever registered behaviour has it.
            std::vector<std::string> candidates;
            std::string op = call;
            if (dot != std::string::npos) {
                candidates.push_back(call.substr(0, dot));
                op = call.substr(dot + 1);
                if (!types_->find_operation(candidates[0], op)) candidates.clear();
            } else {
                candidates = types_->types_with_operation(op);
            }
            if (candidates.empty()) {
                report(where + "no behaviour type has an operation " + call);
                continue;
            }
            json arg = a.contains("arg") ? a["arg"] : json();
            // The button keeps its own copies: the type registry need not outlive the scene.
            std::vector<std::pair<SceneTypes::Finder, SceneTypes::Operation>> bound;
            for (const std::string& type : candidates)
                bound.emplace_back(*types_->finder(type), *types_->find_operation(type, op));
            Log* log = &scene_->engine().log();
            // Behaviours are attached after buttons are wired, so the target's behaviour is
            // looked up when the button is used.
            button->on_click.add_listener([target, bound, arg, log, call] {
                GameObject* t = target.get();
                for (const auto& [find, operation] : bound) {
                    Component* c = t ? find(*t) : nullptr;
                    if (!c) continue;
                    operation(*c, arg);
                    return;
                }
                log->error("button action " + call +
                           ": its target is gone or has no such behaviour");
            });
        } else {
            report(where + "expected call, show, hide or load_scene");
        }
    }
}

void SceneLoader::add_behaviours(const Pending& p) {
    const json& data = *p.data;
    if (!data.contains("behaviours")) return;
    const json& list = data["behaviours"];
    for (size_t i = 0; i < list.size(); ++i) {
        const json& b = list[i];
        std::string path = p.path + ".behaviours[" + std::to_string(i) + "]";
        std::string type = b.value("type", "");
        const SceneTypes::Factory* factory = types_->factory(type);
        if (!factory) {
            report(source_ + ": " + path + ": unknown behaviour type \"" + type + "\"");
            continue;
        }
        FieldReader fields(*this, b.contains("fields") ? b["fields"] : json::object(),
                           path + ".fields", p.scope);
        (*factory)(*p.object, fields);
    }
}

}  // namespace platform
