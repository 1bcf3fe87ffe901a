/*
 * Turns asset paths, and the objects that name them, into text saying what does not open.
 * check_components picks the paths out of an object's components and hands them to an
 * AssetChecker, whose checks go from a plain file test to the real loader and, for rigs and
 * effects, on to the pictures these name. An empty string means no problem at every level, so an
 * inner answer can be wrapped into a longer message. The checks use the device, textures and mixer
 * without testing them, so setup_error() must be empty before the first one.
 */
#include "asset_checks.h"

#include <functional>

#include "platform/anim/rig.h"
#include "platform/audio.h"
#include "platform/game_object.h"
#include "platform/present/audio_mixer.h"
#include "platform/present/particles.h"
#include "platform/present/render_device.h"
#include "platform/present/sdl_system.h"
#include "platform/present/texture_cache.h"
#include "platform/renderers.h"
#include "platform/skeleton_animation.h"
#include "platform/ui.h"

namespace content_test {

using platform::GameObject;

std::filesystem::path source_root() {
    return GAME_SOURCE_ROOT;
}
std::filesystem::path assets_root() {
    return source_root() / "assets";
}
std::filesystem::path content_root() {
    return source_root() / "content";
}

namespace {

// The last line the log took, for the reason a loader gave up.
std::string last_line(const platform::Log& log) {
    // The reason is simply the newest line, so this must be called straight after the failure,
    // before anything else logs.
    const std::vector<std::string> lines = log.recent();
    return lines.empty() ? std::string("(no message)") : lines.back();
}

// effect() passes over emitters with these texture names without looking for a file.
bool is_builtin_texture(const std::string& name) {
    return name == "soft_dot" || name == "spark" || name == "square";
}

}  // namespace

// Each stage needs the one before it, so the first failure returns with the later pointers still
// null and the reason in setup_error_.
AssetChecker::AssetChecker() {
    log_.set_stderr(false);
    sdl_ = platform::SdlSystem::start({.headless = true, .audio = true}, setup_error_, log_);
    if (!sdl_) return;
    platform::DeviceOptions options;
    options.headless = true;
    options.width = 64;
    options.height = 64;
    device_ = platform::RenderDevice::create(options, setup_error_, log_);
    if (!device_) return;
    textures_ =
        std::make_unique<platform::TextureCache>(device_->sdl(), assets_root().string(), log_);
    audio_ = platform::MixerAudio::open(assets_root().string(), log_, {.force_dummy = true});
    if (!audio_) setup_error_ = "the mixer did not open on the dummy driver: " + last_line(log_);
}

AssetChecker::~AssetChecker() {
    // The mixer and the textures must go before SDL itself.
    audio_.reset();
    // The cache was built on device_->sdl(), so it is released while the device still exists.
    textures_.reset();
    device_.reset();
    sdl_.reset();
}

// Failures are kept as well as successes. A check may call back in here for another key, as rig()
// does through sprite(); its own answer is stored only once it returns, so a check must never ask
// for its own key.
std::string AssetChecker::remembered(const std::string& key,
                                     const std::function<std::string()>& check) {
    auto found = answers_.find(key);
    if (found != answers_.end()) return found->second;
    std::string answer = check();
    answers_.emplace(key, answer);
    return answer;
}

std::string AssetChecker::missing(const std::string& path) const {
    if (path.empty()) return "an empty path";
    if (!std::filesystem::is_regular_file(assets_root() / path)) return "no file assets/" + path;
    return "";
}

std::string AssetChecker::sprite(const std::string& path) {
    return remembered("sprite " + path, [&]() -> std::string {
        if (std::string why = missing(path); !why.empty()) return why;
        // The count tells whether this load added a problem: going from 2 to 3, the last one is
        // ours; staying at 2, the last belongs to an earlier picture and the general message is
        // used.
        const size_t before = textures_->problems().size();
        const platform::TextureInfo& info = textures_->get(path, 64, 64);
        // A texture marked as a fallback counts as a failure, even though there is something to
        // draw.
        if (!info.fallback && info.texture) return "";
        return textures_->problems().size() > before
                   ? textures_->problems().back()
                   : "assets/" + path + " does not load as a picture";
    });
}

std::string AssetChecker::rig(const std::string& path, const std::string& animation) {
    // The animation is part of the key, so one rig asked for with two animations is loaded twice,
    // while its pictures are still opened once.
    return remembered("rig " + path + " " + animation, [&]() -> std::string {
        if (std::string why = missing(path); !why.empty()) return why;
        const platform::RigLoadResult loaded = platform::load_rig(assets_root() / path);
        if (!loaded.ok()) return loaded.error;
        const platform::Rig& rig = loaded.value;
        if (rig.parts.empty()) return "assets/" + path + " has no parts to draw";
        if (!animation.empty() && !rig.find_animation(animation))
            return "assets/" + path + " has no animation \"" + animation + "\"";
        std::vector<std::string> bad;
        for (const platform::RigPart& part : rig.parts)
            if (std::string why = sprite(part.image); !why.empty())
                bad.push_back("part \"" + part.name + "\": " + why);
        // Timelines can name further pictures by key; an empty value names none and is skipped.
        for (const platform::Animation& a : rig.animations)
            for (const platform::PartTimeline& timeline : a.parts)
                for (const auto& key : timeline.image)
                    if (!key.value.empty())
                        if (std::string why = sprite(key.value); !why.empty())
                            bad.push_back("animation \"" + a.name + "\": " + why);
        // Parts come before animations in the list, and only the first complaint is returned.
        return bad.empty() ? "" : "assets/" + path + ": " + bad.front();
    });
}

std::string AssetChecker::effect(const std::string& path) {
    return remembered("effect " + path, [&]() -> std::string {
        if (std::string why = missing(path); !why.empty()) return why;
        const platform::ParticleEffectResult loaded =
            platform::load_particle_effect((assets_root() / path).string(), "assets/" + path);
        if (!loaded.ok()) return loaded.error;
        if (loaded.value.emitters.empty()) return "assets/" + path + " has no emitter";
        for (const platform::ParticleEmitterDef& emitter : loaded.value.emitters) {
            if (is_builtin_texture(emitter.texture)) continue;
            if (std::string why = sprite(emitter.texture); !why.empty())
                return "assets/" + path + ": " + why;
        }
        return "";
    });
}

std::string AssetChecker::clip(const std::string& path) {
    return remembered("clip " + path, [&]() -> std::string {
        if (std::string why = missing(path); !why.empty()) return why;
        const std::string ext = std::filesystem::path(path).extension().string();
        // The comparison is case-sensitive, so "a.OGG" is refused before the mixer sees it.
        if (ext != ".ogg" && ext != ".wav") return "assets/" + path + " is neither OGG nor WAV";
        if (!audio_->preload(path)) return "assets/" + path + " does not load: " + last_line(log_);
        return "";
    });
}

std::string object_path(const GameObject& object) {
    std::string path = object.name();
    // Climbs to the root, putting each parent in front: "button", "panel/button",
    // "Canvas/panel/button".
    for (const GameObject* p = object.parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

void check_components(const GameObject& object, const std::string& where, AssetChecker& assets,
                      std::vector<std::string>& problems) {
    const std::string at = where + ": \"" + object_path(object) + "\": ";
    auto note = [&](const char* what, const std::string& why) {
        if (!why.empty()) problems.push_back(at + what + ": " + why);
    };
    for (const auto& component : object.components()) {
        const platform::Component* c = component.get();
        // An empty sprite is passed on and reported as "an empty path", as are empty rigs and
        // effects; Image and AudioSource may leave theirs empty.
        if (auto* s = dynamic_cast<const platform::SpriteRenderer*>(c))
            note("sprite", assets.sprite(std::string(s->sprite)));
        if (auto* i = dynamic_cast<const platform::Image*>(c); i && !i->sprite.empty())
            note("image", assets.sprite(i->sprite));
        if (auto* k = dynamic_cast<const platform::SkeletonAnimation*>(c))
            note("rig", assets.rig(k->rig, k->starting_animation));
        if (auto* p = dynamic_cast<const platform::ParticleRenderer*>(c))
            note("effect", assets.effect(p->effect));
        if (auto* a = dynamic_cast<const platform::AudioSource*>(c); a && !a->clip.empty())
            note("clip", assets.clip(a->clip));
    }
}

std::vector<const GameObject*> subtree(const GameObject& object) {
    std::vector<const GameObject*> out{&object};
    // The list is also the queue: children join the end while the loop runs, so a root with
    // children a and b, and c under a, gives root, a, b, c. Indexing matters, because push_back
    // may move the storage and would invalidate iterators.
    for (size_t i = 0; i < out.size(); ++i)
        for (const GameObject* child : out[i]->children()) out.push_back(child);
    return out;
}

std::string join(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

}  // namespace content_test
