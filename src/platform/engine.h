// The engine context: clock, input, services, the build list of scenes, and the frame loop.
//
// One frame runs: scripted input, interface input, pointer presses on shapes, physics contacts,
// start-ups, frame ticks, routines, component ticks (animations, scroll views), tweens,
// removals, then a requested scene change. See docs/architecture.md.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/object_ref.h"
#include "platform/physics_layers.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/strings.h"
#include "platform/ui.h"

namespace platform {

class Log;
class ProgressStore;
class RigLibrary;
class TweenSystem;

// The content folder an engine uses when its config names none.
std::filesystem::path default_content_dir();

struct EngineConfig {
    uint64_t seed = 1;
    std::filesystem::path data_dir;     // empty: a fresh temporary folder, removed at exit
    std::filesystem::path assets_dir;   // empty: the source tree's assets/
    std::filesystem::path content_dir;  // empty: the source tree's content/
    bool log_to_stderr = true;
};

using SceneBuilder = std::function<void(Scene&)>;

// A background scene load; the new scene replaces the old one only once activation is allowed.
struct SceneLoad {
    int index = -1;
    float progress = 0;  // holds at 0.9 until activation is allowed, then 1
    bool allow_scene_activation = true;
    bool is_done = false;
};

class Engine {
  public:
    explicit Engine(EngineConfig config = {});
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    static constexpr double kFixedStep = 1.0 / 60.0;

    Clock& clock() { return clock_; }
    Random& random() { return random_; }
    Input& input() { return input_; }
    Log& log() { return *log_; }
    ProgressStore& store() { return *store_; }
    // Puts another store in the engine's place and hands back the one it held (a battle that
    // must not read or write the player's own progress runs on a store of its own).
    std::unique_ptr<ProgressStore> swap_store(std::unique_ptr<ProgressStore> other);
    TweenSystem& tweens() { return *tweens_; }
    RigLibrary& rigs() { return *rigs_; }
    // The Persian texts of content/strings.fa.txt.
    const Strings& strings() const { return strings_; }
    Strings& strings() { return strings_; }
    AudioBackend& audio() { return *audio_; }
    void set_audio(std::unique_ptr<AudioBackend> backend);
    ObjectTable& objects() { return objects_; }
    Camera& camera() { return camera_; }
    // The part of the canvas the output shows: the 1920x1080 frame, widened on both sides on a
    // wider screen and heightened on a taller one. Interface roots fill it (so elements anchored
    // to an edge sit at the screen's edge); the front end sets it from its drawing surface.
    Rect screen() const { return pinned_screen_.value_or(screen_); }
    void set_screen(Rect canvas_rect) { screen_ = canvas_rect; }
    // While pinned, the interface is laid out on `canvas_rect` whatever the front end sets: a
    // recorded battle played back on the screen it was recorded on. nullopt unpins.
    void pin_screen(std::optional<Rect> canvas_rect) { pinned_screen_ = canvas_rect; }
    PhysicsLayers& physics_layers() { return layers_; }
    UiSystem& ui() { return ui_; }
    const EngineConfig& config() const { return config_; }
    std::filesystem::path asset_path(std::string_view relative) const;
    std::filesystem::path content_path(std::string_view relative) const;

    // The build list. Scene 0 is the menu; levels follow from 1.
    int add_scene(std::string name, SceneBuilder builder);
    int scene_count() const { return static_cast<int>(build_list_.size()); }
    std::optional<int> scene_index(std::string_view name) const;
    // Objects every scene gets, built after the scene's own (the panel of messages for the
    // player).
    void add_overlay(SceneBuilder builder) { overlays_.push_back(std::move(builder)); }
    const std::string& scene_name(int index) const;
    // Replaces the active scene at the end of this frame (or at once, between frames, when no
    // scene is active yet). An index outside the build list is logged and ignored.
    void load_scene(int index);
    void load_scene(std::string_view name);
    std::shared_ptr<SceneLoad> load_scene_async(int index);
    std::shared_ptr<SceneLoad> load_scene_async(std::string_view name);
    Scene* scene() { return scene_.get(); }
    int active_scene_index() const { return scene_ ? scene_->build_index() : -1; }

    // One frame of `real_seconds` wall time.
    void step(double real_seconds = kFixedStep);
    // Fixed 60 Hz frames.
    void run_frames(int frames);
    void run_seconds(double seconds);

    // The frame that sees input given now: the running one while a frame applies its scripted
    // input, else the next.
    uint64_t input_frame() const { return clock_.frame() + (applying_input_ ? 0 : 1); }
    // Whether the window front end must step in fixed 60 Hz frames (a recorded battle).
    bool fixed_steps() const { return fixed_steps_; }
    void set_fixed_steps(bool on) { fixed_steps_ = on; }

    // Scripted input, applied at the start of upcoming frames.
    void tap(Vec2 canvas_point);
    void tap_world(Vec2 world_point);
    // Taps the centre of the shown interface element of that name; false when there is none.
    bool tap_ui(std::string_view name);
    void drag(Vec2 from, Vec2 to, int frames, int hold_frames = 0);
    void press_back();
    void type_text(std::string utf8);
    // Runs `action` on the input model at the start of the frame `frames_ahead` from now (1 =
    // next).
    void schedule_input(int frames_ahead, std::function<void(Input&)> action);

    void quit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }
    // A front end that cannot quit (a browser page) takes the request back.
    void cancel_quit() { quit_requested_ = false; }
    // Opens a link in the device's browser or store app through `url_opener`, only when its
    // scheme is one of the link schemes; false (and a log line) when it is refused or fails.
    // Links handed to the opener are recorded for tests.
    bool open_url(const std::string& url);
    const std::vector<std::string>& opened_urls() const { return opened_urls_; }
    // Opens one link; false with `error` filled when it cannot. None: links are only recorded.
    std::function<bool(const std::string& url, std::string& error)> url_opener;
    // The schemes links may use ("https" unless set), compared without regard to case.
    void set_link_schemes(std::vector<std::string> schemes) { link_schemes_ = std::move(schemes); }
    const std::vector<std::string>& link_schemes() const { return link_schemes_; }

    // Messages for the player (a recovered save, a store that cannot save, a broken file),
    // oldest first; a `NoticePanel` shows them one at a time and removes each once dismissed.
    std::vector<std::string>& notices() { return notices_; }

  private:
    struct ScheduledInput {
        uint64_t frame;
        std::function<void(Input&)> action;
    };
    void apply_scheduled_input();
    void dispatch_pointer_to_shapes();
    void finish_scene_change();
    std::unique_ptr<Scene> build_scene(int index);

    EngineConfig config_;
    bool owns_data_dir_ = false;
    bool applying_input_ = false;
    bool fixed_steps_ = false;
    ObjectTable objects_;
    Clock clock_;
    Random random_;
    Input input_;
    Camera camera_;
    PhysicsLayers layers_;
    UiSystem ui_;
    Strings strings_;
    std::unique_ptr<Log> log_;
    std::unique_ptr<ProgressStore> store_;
    std::unique_ptr<TweenSystem> tweens_;
    std::unique_ptr<RigLibrary> rigs_;
    std::unique_ptr<AudioBackend> audio_;
    Rect screen_{0, 0, kCanvasSize.x, kCanvasSize.y};
    std::optional<Rect> pinned_screen_;
    std::vector<std::pair<std::string, SceneBuilder>> build_list_;
    std::vector<SceneBuilder> overlays_;
    std::unique_ptr<Scene> scene_;
    std::optional<int> pending_load_;
    std::shared_ptr<SceneLoad> async_load_;
    std::unique_ptr<Scene> async_scene_;
    std::deque<ScheduledInput> scheduled_;
    std::vector<std::string> opened_urls_;
    std::vector<std::string> link_schemes_{"https"};
    std::vector<std::string> notices_;
    bool quit_requested_ = false;
};

}  // namespace platform
