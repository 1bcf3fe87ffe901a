// The engine context and its frame loop (Engine::step), scene changes and the build list.
#include "platform/engine.h"

#include <cassert>
#include <cctype>
#include <random>

#include "platform/anim/tween.h"
#include "platform/behaviour.h"
#include "platform/physics.h"
#include "platform/skeleton_animation.h"
#include "platform/store/log.h"
#include "platform/store/progress_store.h"

#ifndef GAME_SOURCE_ROOT
// Without a root from the build, assets and content are looked for under the working directory.
#define GAME_SOURCE_ROOT "."
#endif

namespace platform {

namespace {

std::filesystem::path fresh_temp_dir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto dir = base / ("dezhban-" + std::to_string(rd()) + std::to_string(rd()));
        std::error_code ec;
        // create_directory returns true only when this call made the folder, so a name already
        // taken leads to another attempt. The destructor deletes the folder with all its contents,
        // so it must not be one that was there before.
        if (std::filesystem::create_directory(dir, ec)) return dir;
    }
    return {};  // never the temporary folder itself: the engine removes what it made
}

}  // namespace

std::filesystem::path default_content_dir() {
    return std::filesystem::path(GAME_SOURCE_ROOT) / "content";
}

// The order matters: the data folder must exist before the log and the store open files in it, the
// log before the strings and the store report to it, and the strings before the recovery notice is
// looked up. `random_` can read the seed from `config_` because `config_` is declared first.
Engine::Engine(EngineConfig config) : config_(std::move(config)), random_(config_.seed) {
    if (config_.data_dir.empty()) {
        config_.data_dir = fresh_temp_dir();
        // Set only for a folder made here; a folder named by the config, or the shared fallback,
        // outlives the engine.
        owns_data_dir_ = !config_.data_dir.empty();
        // No folder of its own could be made: a shared one, kept, and the store reports if it
        // cannot write there either.
        if (!owns_data_dir_) config_.data_dir = std::filesystem::temp_directory_path() / "dezhban";
    }
    if (config_.assets_dir.empty())
        config_.assets_dir = std::filesystem::path(GAME_SOURCE_ROOT) / "assets";
    if (config_.content_dir.empty()) config_.content_dir = default_content_dir();
    std::error_code ec;
    std::filesystem::create_directories(config_.data_dir, ec);

    log_ = std::make_unique<Log>();
    log_->set_stderr(config_.log_to_stderr);
    log_->open_file(config_.data_dir / "dezhban.log");
    strings_.load(config_.content_dir / "strings.fa.txt", *log_);
    store_ = std::make_unique<ProgressStore>(
        ProgressStore::open(config_.data_dir / "progress.db", *log_));
    if (auto notice = store_->recovery_notice()) {
        // The strings file has the player's wording; the store's own text covers a broken strings
        // file.
        const std::string_view key = store_->recovery_notice_key();
        notices_.push_back(strings_.has(key) ? strings_.get(key) : std::string(*notice));
    }
    // Without the string there is no notice at all, unlike the recovery notice above. The handler
    // is tied to this store: swap_store installs none on the store it puts in.
    store_->on_write_failure([this] {
        constexpr std::string_view key = "engine.store_write_failed";
        if (strings_.has(key)) notices_.push_back(strings_.get(key));
    });
    tweens_ = std::make_unique<TweenSystem>();
    rigs_ = std::make_unique<RigLibrary>(config_.assets_dir, *log_);
    // There is a back end from the start, so audio() can be dereferenced before set_audio is
    // called.
    audio_ = std::make_unique<SilentAudio>();
}

// The scenes go first, while the services their objects may reach through the engine still exist.
// The store goes before its folder is removed, and the error code keeps a failed removal from
// throwing out of a destructor.
Engine::~Engine() {
    async_scene_.reset();
    scene_.reset();
    store_.reset();
    if (owns_data_dir_) {
        std::error_code ec;
        std::filesystem::remove_all(config_.data_dir, ec);
    }
}

// Passing the returned store back in later restores it. A reference taken from store() before the
// swap still points to the old store, which now belongs to the caller.
std::unique_ptr<ProgressStore> Engine::swap_store(std::unique_ptr<ProgressStore> other) {
    assert(other);
    std::swap(store_, other);
    return other;
}

void Engine::set_audio(std::unique_ptr<AudioBackend> backend) {
    assert(backend);
    // The first scene is built before the sound device opens: what it started (the music
    // above all) must go on through the new back end, not stay behind on the old one.
    std::vector<AudioSource*> playing;
    // A scene built in the background can hold sources too, so both scenes are searched.
    for (Scene* scene : {scene_.get(), async_scene_.get()}) {
        if (!scene) continue;
        for (GameObject* o : scene->objects())
            for (AudioSource* s : o->get_components<AudioSource>())
                if (s->release_voices_for_new_backend()) playing.push_back(s);
    }
    audio_ = std::move(backend);
    // Resuming has to wait until `audio_` is the new back end, hence the list gathered before the
    // change.
    for (AudioSource* s : playing) s->resume_on_new_backend();
}

std::filesystem::path Engine::asset_path(std::string_view relative) const {
    return config_.assets_dir / relative;
}
std::filesystem::path Engine::content_path(std::string_view relative) const {
    return config_.content_dir / relative;
}

// --- scenes ---

int Engine::add_scene(std::string name, SceneBuilder builder) {
    build_list_.emplace_back(std::move(name), std::move(builder));
    // The index is the position in the list. Entries are only ever appended, so an index stays
    // valid for the engine's life.
    return static_cast<int>(build_list_.size() - 1);
}

std::optional<int> Engine::scene_index(std::string_view name) const {
    // With two scenes of one name, the one added first is found.
    for (size_t i = 0; i < build_list_.size(); ++i)
        if (build_list_[i].first == name) return static_cast<int>(i);
    return std::nullopt;
}

const std::string& Engine::scene_name(int index) const {
    // A static empty string gives a bad index something lasting to refer to. A reference to a real
    // name lasts only until add_scene makes the list grow.
    static const std::string none;
    return index >= 0 && index < scene_count() ? build_list_[static_cast<size_t>(index)].first
                                               : none;
}

// The caller must have checked `index`. Creation steps are held before the builder runs, so
// everything the builder and the overlays make waits until finish_scene_change releases it.
std::unique_ptr<Scene> Engine::build_scene(int index) {
    auto scene =
        std::make_unique<Scene>(*this, build_list_[static_cast<size_t>(index)].first, index);
    scene->hold_creation_steps();
    build_list_[static_cast<size_t>(index)].second(*scene);
    for (const SceneBuilder& overlay : overlays_) overlay(*scene);
    return scene;
}

void Engine::load_scene(int index) {
    if (index < 0 || index >= scene_count()) {
        log_->error("no scene with build index " + std::to_string(index));
        return;
    }
    // With no active scene there is no frame's work to protect, so the change happens inside this
    // call.
    if (!scene_) {
        pending_load_ = index;
        finish_scene_change();
        return;
    }
    // Only a note for the end of the frame: a second request in the same frame replaces the first.
    pending_load_ = index;
}

void Engine::load_scene(std::string_view name) {
    if (auto i = scene_index(name))
        load_scene(*i);
    else
        log_->error("no scene named " + std::string(name));
}

std::shared_ptr<SceneLoad> Engine::load_scene_async(int index) {
    auto load = std::make_shared<SceneLoad>();
    load->index = index;
    if (index < 0 || index >= scene_count()) {
        log_->error("no scene with build index " + std::to_string(index));
        // The handle of a refused load counts as done, so code waiting on `is_done` does not wait
        // forever; its progress stays 0.
        load->is_done = true;
        return load;
    }
    async_load_ = load;
    // A scene left from an earlier background load must go: finish_scene_change builds a new one
    // only while `async_scene_` is empty.
    async_scene_.reset();
    return load;
}

std::shared_ptr<SceneLoad> Engine::load_scene_async(std::string_view name) {
    if (auto i = scene_index(name)) return load_scene_async(*i);
    log_->error("no scene named " + std::string(name));
    auto load = std::make_shared<SceneLoad>();
    load->is_done = true;
    return load;
}

void Engine::finish_scene_change() {
    std::unique_ptr<Scene> next;
    // A background scene that is ready and allowed wins over a plain request made in the same
    // frame, which is dropped. Building and activating take separate calls: one frame's end builds
    // the scene and sets 0.9, a later one puts it in place.
    if (async_load_ && async_scene_ && async_load_->allow_scene_activation &&
        async_load_->progress >= 0.9f) {
        next = std::move(async_scene_);
        async_load_->progress = 1;
        async_load_->is_done = true;
        async_load_.reset();
        pending_load_.reset();
    } else if (pending_load_) {
        int index = *pending_load_;
        pending_load_.reset();
        async_load_.reset();
        async_scene_.reset();
        scene_.reset();  // the old scene ends before the new one is built
        ui_.reset();
        tweens_->clear();
        next = build_scene(index);
    } else if (async_load_ && !async_scene_) {
        // The background load builds the scene now, but holds its creation steps until activation.
        async_scene_ = build_scene(async_load_->index);
        async_load_->progress = 0.9f;
        // The old scene keeps running while the built one waits; even with activation allowed, the
        // change comes at the end of the next frame at the earliest.
        return;
    } else {
        return;
    }
    // Only the background case still has an old scene here; a plain load has already ended it.
    if (scene_) {
        scene_.reset();
        ui_.reset();
        tweens_->clear();
    }
    scene_ = std::move(next);
    // Released only after `scene_` is set, so the held steps find the new scene when they ask the
    // engine for it.
    scene_->release_creation_steps();
}

// --- frames ---

void Engine::step(double real_seconds) {
    // The clock moves first because scripted input is matched against the new frame number.
    clock_.advance(real_seconds);
    // While this is set, input_frame() gives the running frame: in frame 100 a scripted action
    // gets 100, and code running later in that frame gets 101.
    applying_input_ = true;
    apply_scheduled_input();
    applying_input_ = false;
    if (Scene* s = scene_.get()) {
        ui_.process(*s, input_, clock_.unscaled_time());
        if (input_.pointer_down()) dispatch_pointer_to_shapes();
        s->run_physics(clock_.delta_time());
        s->run_start_ups();
        s->run_frame_ticks();
        s->run_routines(clock_.delta_time_exact());
        s->run_component_ticks();
        tweens_->update(clock_.delta_time());
        s->run_removals(clock_.delta_time());
    }
    audio_->update(clock_.unscaled_delta_time());
    // Input is closed after the scene's work so that every tick above could still read it.
    input_.end_frame();
    // Last of all, so no scene is destroyed while its own ticks or routines are on the call stack.
    finish_scene_change();
}

void Engine::run_frames(int frames) {
    // A quit request is seen between frames: the frame that makes it runs to its end.
    for (int i = 0; i < frames && !quit_requested_; ++i) step(kFixedStep);
}

void Engine::run_seconds(double seconds) {
    // Rounds to the nearest frame: 0.5 s gives 30 frames, 0.01 s (0.6 of a frame) gives 1, and
    // 0.005 s gives 0.
    run_frames(static_cast<int>(seconds * 60.0 + 0.5));
}

// A press over shapes goes to the one nearest the camera (smallest z), newest first on ties.
void Engine::dispatch_pointer_to_shapes() {
    Scene& s = *scene_;
    Vec2 world = camera_.canvas_to_world(input_.pointer_position());
    std::vector<Collider*> under = s.overlap_point_all(world);
    Collider* best = nullptr;
    // The strict comparison keeps the earlier collider when z is equal, so the rule for ties rests
    // on the order in which overlap_point_all lists them.
    for (Collider* c : under)
        if (!best || c->object().position().z < best->object().position().z) best = c;
    if (!best) return;
    // A handler may remove the object it was called on, so the reference is asked before each
    // behaviour is touched.
    ObjectRef target = best->object().ref();
    for (Behaviour* b : best->object().get_components<Behaviour>())
        if (target.exists() && b->is_active_and_enabled()) b->on_pointer_down();
}

// --- scripted input ---

void Engine::schedule_input(int frames_ahead, std::function<void(Input&)> action) {
    // Anything below 1 counts as 1, the next frame. In frame 100, 3 frames ahead means frame 103.
    uint64_t frame = clock_.frame() + static_cast<uint64_t>(frames_ahead < 1 ? 1 : frames_ahead);
    // Keeps the queue sorted by frame, as apply_scheduled_input needs. upper_bound places a new
    // action after those of the same frame, so they run in the order they were scheduled.
    auto at = std::upper_bound(scheduled_.begin(), scheduled_.end(), frame,
                               [](uint64_t f, const ScheduledInput& s) { return f < s.frame; });
    scheduled_.insert(at, {frame, std::move(action)});
}

void Engine::apply_scheduled_input() {
    while (!scheduled_.empty() && scheduled_.front().frame <= clock_.frame()) {
        // The action is moved out and its entry removed before it runs, because it may schedule
        // more input and so change the queue. What it adds is due in the next frame at the
        // earliest, so the loop ends.
        auto action = std::move(scheduled_.front().action);
        scheduled_.pop_front();
        action(input_);
    }
}

// Press and release fall in separate frames, so the frame between them sees the pointer held down.
void Engine::tap(Vec2 p) {
    schedule_input(1, [p](Input& in) { in.press(p); });
    schedule_input(2, [p](Input& in) { in.release(p); });
}

void Engine::tap_world(Vec2 world) {
    // The point is converted with the camera as it is now; a camera that moves before the press
    // does not shift the tap.
    tap(camera_.world_to_canvas(world));
}

bool Engine::tap_ui(std::string_view name) {
    if (!scene_) return false;
    GameObject* o = scene_->find(name);
    auto* r = o ? o->get_component<RectTransform>() : nullptr;
    if (!r) return false;
    tap(r->canvas_center());
    return true;
}

// Press, moves and release each get their own frame. With 4 frames from x 0 to 100, the press
// comes in frame 1, moves to 25, 50, 75 and 100 in frames 2 to 5, and the release in frame 6, or
// later by `hold_frames`.
void Engine::drag(Vec2 from, Vec2 to, int frames, int hold_frames) {
    if (frames < 1) frames = 1;
    schedule_input(1, [from](Input& in) { in.press(from); });
    for (int i = 1; i <= frames; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(frames);
        Vec2 p{lerp(from.x, to.x, t), lerp(from.y, to.y, t)};
        schedule_input(1 + i, [p](Input& in) { in.move(p); });
    }
    schedule_input(2 + frames + hold_frames, [to](Input& in) { in.release(to); });
}

void Engine::press_back() {
    schedule_input(1, [](Input& in) { in.press_back(); });
}

void Engine::type_text(std::string utf8) {
    schedule_input(1, [t = std::move(utf8)](Input& in) { in.type_text(t); });
}

namespace {

// The scheme of a link, lower-cased: the letters before its first ':' ("" when there are none).
std::string url_scheme(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return "";
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) {
        const bool ok =
            std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
        if (!ok) return "";
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

}  // namespace

bool Engine::open_url(const std::string& url) {
    const std::string scheme = url_scheme(url);
    bool allowed = false;
    // A link without a scheme is refused even if the list holds an empty entry.
    for (const std::string& s : link_schemes_)
        allowed = allowed || (!scheme.empty() && s == scheme);
    if (!allowed) {
        log_->error("link refused, its scheme is not one this game opens: " + url);
        return false;
    }
    // Recorded before the opener runs, so a link the opener then fails on is listed too.
    opened_urls_.push_back(url);
    log_->info("open link: " + url);
    if (!url_opener) return true;
    std::string error;
    if (url_opener(url, error)) return true;
    log_->error("could not open link " + url + ": " + error);
    return false;
}

}  // namespace platform
