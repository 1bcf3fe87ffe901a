// dezhban-screens: runs the game headless at a fixed 60 Hz, follows a script of steps and
// writes PNG screenshots.
//
//   dezhban-screens [--out DIR] [--data-dir DIR] [--size WxH] [--seed N] [--sound] STEP...
//
// --sound opens a sound device (SDL_AUDIODRIVER picks it; "disk" with SDL_DISKAUDIOFILE records
// the mix) and runs the frames at the pace of the clock on the wall, so the sound keeps time.
//
// Steps (each one argument; quote it):
//   "wait SECONDS"             run the game this long
//   "live SECONDS"             the same at the pace of a clock, so that network answers arrive
//   "until NAME SECONDS"       run the game until the text of the label NAME changes, at most
//                              this long (an enemy reaching the castle, say)
//   "shot NAME"                write DIR/NAME.png
//   "tap NAME"                 tap the interface element of that name, else the world object
//   "tap X,Y"                  tap a canvas point (1920x1080 canvas units)
//   "drag X1,Y1 X2,Y2 SECONDS" press, move and release over that long
//   "key back"                 the back key (Escape, a phone's back button)
//   "type TEXT"                type the rest of the step into the focused text field
//   "notice KEY"               queue the text KEY of the strings file as a message for the player
//   "store KEY VALUE"          write one stored number and save
//   "scene NAME|INDEX"         load a scene from the build list
// A step that cannot be done is reported and the run goes on; the exit code is then 1.
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/game_setup.h"
#include "app/sound_mix.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/present/audio_mixer.h"
#include "platform/present/presenter.h"
#include "platform/present/render_device.h"
#include "platform/present/sdl_system.h"
#include "platform/scene.h"
#include "platform/store/data_dir_lock.h"
#include "platform/store/log.h"
#include "platform/store/progress_store.h"
#include "platform/ui.h"

namespace {

using platform::Engine;
using platform::Vec2;

struct Setup {
    std::filesystem::path out = ".";
    std::filesystem::path data_dir;  // empty: a fresh temporary folder
    int width = 1920;
    int height = 1080;
    uint64_t seed = 1;
    bool sound = false;
    std::vector<std::string> steps;
};

std::optional<double> to_number(const std::string& text) {
    try {
        size_t used = 0;
        const double value = std::stod(text, &used);
        if (used != text.size() || !std::isfinite(value)) return std::nullopt;
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// "X,Y" in canvas units.
std::optional<Vec2> to_point(const std::string& text) {
    const auto comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    const auto x = to_number(text.substr(0, comma));
    const auto y = to_number(text.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return Vec2{static_cast<float>(*x), static_cast<float>(*y)};
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

std::optional<Setup> parse(int argc, char** argv, std::string& error) {
    Setup setup;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--sound")
            setup.sound = true;
        else if (arg == "--out" && has_value)
            setup.out = argv[++i];
        else if (arg == "--data-dir" && has_value)
            setup.data_dir = argv[++i];
        else if (arg == "--seed" && has_value) {
            const auto seed = to_number(argv[++i]);
            if (!seed || *seed < 0) return error = "--seed takes a whole number", std::nullopt;
            setup.seed = static_cast<uint64_t>(*seed);
        } else if (arg == "--size" && has_value) {
            const std::string size = argv[++i];
            const auto x = size.find('x');
            const auto w = x == std::string::npos ? std::nullopt : to_number(size.substr(0, x));
            const auto h = x == std::string::npos ? std::nullopt : to_number(size.substr(x + 1));
            if (!w || !h || *w < 16 || *h < 16 || *w > 8192 || *h > 8192)
                return error = "--size takes WIDTHxHEIGHT, 16 to 8192 each", std::nullopt;
            setup.width = static_cast<int>(*w);
            setup.height = static_cast<int>(*h);
        } else if (arg.rfind("--", 0) == 0) {
            return error = "unknown or incomplete option " + arg, std::nullopt;
        } else {
            setup.steps.push_back(arg);
        }
    }
    return setup;
}

class Runner {
  public:
    Runner(Engine& engine, platform::Presenter& presenter, platform::RenderDevice& device,
           std::filesystem::path out, bool real_time)
        : engine_(engine),
          presenter_(presenter),
          device_(device),
          out_(std::move(out)),
          real_time_(real_time) {}

    void run(const std::string& step) {
        const std::vector<std::string> w = words(step);
        if (w.empty()) return;
        const std::string& verb = w[0];
        if ((verb == "wait" || verb == "live") && w.size() == 2 && to_number(w[1]) &&
            *to_number(w[1]) >= 0) {
            const auto count =
                static_cast<long>(std::lround(*to_number(w[1]) / Engine::kFixedStep));
            if (verb == "wait") frames(count);
            for (long i = 0; verb == "live" && i < count; ++i) {
                frames(1);
                std::this_thread::sleep_for(std::chrono::duration<double>(Engine::kFixedStep));
            }
        } else if (verb == "until" && w.size() == 3 && to_number(w[2]) && *to_number(w[2]) >= 0) {
            const auto label = [&]() -> std::optional<std::string> {
                platform::GameObject* o = engine_.scene() ? engine_.scene()->find(w[1]) : nullptr;
                auto* text = o ? o->get_component<platform::Text>() : nullptr;
                if (!text) return std::nullopt;
                return text->text;
            };
            const auto before = label();
            if (!before) return fail(step, "no shown label of that name");
            const long limit = std::lround(*to_number(w[2]) / Engine::kFixedStep);
            long waited = 0;
            while (waited < limit && label() == before && !engine_.quit_requested()) {
                frames(1);
                ++waited;
            }
            if (label() == before) return fail(step, "the label did not change in time");
        } else if (verb == "shot" && w.size() == 2) {
            shot(w[1]);
        } else if (verb == "tap" && w.size() >= 2) {
            // Names may hold spaces ("item (2)"): the name is the rest of the step.
            const std::string name = step.substr(step.find(w[1]));
            if (auto point = to_point(name))
                engine_.tap(*point);
            else if (!engine_.tap_ui(name) && !tap_world_object(name))
                return fail(step, "no element or object of that name");
            frames(2);  // the press and the release, so that the next tap is a tap of its own
        } else if (verb == "drag" && w.size() == 4 && to_point(w[1]) && to_point(w[2]) &&
                   to_number(w[3])) {
            const int count =
                std::max(1, static_cast<int>(std::lround(*to_number(w[3]) / Engine::kFixedStep)));
            engine_.drag(*to_point(w[1]), *to_point(w[2]), count);
            frames(count + 2);
        } else if (verb == "key" && w.size() == 2 && w[1] == "back") {
            engine_.press_back();
            frames(1);
        } else if (verb == "notice" && w.size() == 2) {
            if (!engine_.strings().has(w[1])) return fail(step, "no such text");
            engine_.notices().push_back(engine_.strings().get(w[1]));
            frames(2);
        } else if (verb == "type" && w.size() >= 2) {
            engine_.type_text(step.substr(step.find(w[1])));
            frames(2);
        } else if (verb == "store" && w.size() == 3 && to_number(w[2])) {
            const double value = *to_number(w[2]);
            if (value < INT32_MIN || value > INT32_MAX)
                return fail(step, "the value is not a 32-bit number");
            engine_.store().set(w[1], static_cast<int32_t>(value));
            engine_.store().save();
        } else if (verb == "scene" && w.size() == 2) {
            const auto index = scene_index(w[1]);
            if (!index) return fail(step, "no such scene");
            engine_.load_scene(*index);
            frames(1);
        } else {
            fail(step, "not a step this tool knows");
        }
    }

    int failures() const { return failures_; }

  private:
    void frames(long count) {
        for (long i = 0; i < count && !engine_.quit_requested(); ++i) {
            engine_.step(Engine::kFixedStep);
            presenter_.simulate();
            if (real_time_) keep_time();
        }
    }

    // One fixed step of wall-clock time per frame, counted from the first frame.
    void keep_time() {
        const double now = static_cast<double>(SDL_GetPerformanceCounter()) /
                           static_cast<double>(SDL_GetPerformanceFrequency());
        if (started_ < 0) started_ = now;
        ++paced_;
        const double due = started_ + static_cast<double>(paced_) * Engine::kFixedStep;
        if (due > now) SDL_Delay(static_cast<Uint32>((due - now) * 1000));
    }

    void shot(const std::string& name) {
        presenter_.draw();
        const std::string file = (out_ / (name + ".png")).string();
        if (auto problem = device_.read_pixels().save_png(file))
            return fail("shot " + name, *problem);
        engine_.log().info("wrote " + file);
    }

    bool tap_world_object(const std::string& name) {
        platform::GameObject* object = engine_.scene() ? engine_.scene()->find(name) : nullptr;
        if (!object) return false;
        const platform::Vec3 p = object->position();
        engine_.tap_world({p.x, p.y});
        return true;
    }

    std::optional<int> scene_index(const std::string& wanted) const {
        if (auto index = engine_.scene_index(wanted)) return index;
        const auto number = to_number(wanted);
        if (number && *number >= 0 && *number < engine_.scene_count() &&
            std::floor(*number) == *number)
            return static_cast<int>(*number);
        return std::nullopt;
    }

    void fail(const std::string& step, const std::string& why) {
        engine_.log().error("step \"" + step + "\": " + why);
        ++failures_;
    }

    Engine& engine_;
    platform::Presenter& presenter_;
    platform::RenderDevice& device_;
    std::filesystem::path out_;
    bool real_time_ = false;
    double started_ = -1;
    long paced_ = 0;
    int failures_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto setup = parse(argc, argv, error);
    if (!setup) {
        std::fprintf(stderr, "dezhban-screens: %s\n", error.c_str());
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(setup->out, ec);
    if (ec) {
        std::fprintf(stderr, "dezhban-screens: cannot make %s: %s\n", setup->out.string().c_str(),
                     ec.message().c_str());
        return 1;
    }

    // A folder of the player's is held as the game holds it, so the two never write over
    // each other's progress.
    std::optional<platform::DataDirLock> lock;
    if (!setup->data_dir.empty()) {
        std::filesystem::create_directories(setup->data_dir, ec);
        lock.emplace(platform::DataDirLock::take(setup->data_dir));
        if (lock->refuses()) {
            std::fprintf(stderr, "dezhban-screens: %s; leaving the folder alone\n",
                         lock->error().c_str());
            return 3;
        }
    }
    platform::EngineConfig config;
    config.seed = setup->seed;
    config.data_dir = setup->data_dir;
    Engine engine(config);
    app::build_game(engine);
    engine.load_scene(0);

    auto sdl = platform::SdlSystem::start({.headless = true, .audio = false}, error, engine.log());
    if (!sdl) {
        engine.log().error(error);
        return 1;
    }
    platform::DeviceOptions device_options;
    device_options.headless = true;
    device_options.width = setup->width;
    device_options.height = setup->height;
    auto device = platform::RenderDevice::create(device_options, error, engine.log());
    if (!device) {
        engine.log().error(error);
        return 1;
    }
    if (setup->sound) {
        // Headless SDL holds sound to its dummy driver; here the player's choice counts.
        const char* chosen = std::getenv("SDL_AUDIODRIVER");
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, chosen ? chosen : "", SDL_HINT_OVERRIDE);
        auto mixer = platform::MixerAudio::open(engine.asset_path("").string(), engine.log(),
                                                app::game_mix());
        if (!mixer) return 1;
        engine.set_audio(std::move(mixer));
    }
    platform::Presenter presenter(engine, *device);
    Runner runner(engine, presenter, *device, setup->out, setup->sound);
    for (const std::string& step : setup->steps) {
        // The back key on the main menu quits the game; nothing after it could be seen.
        if (engine.quit_requested()) {
            engine.log().error("the game quit before step \"" + step + "\"");
            return 1;
        }
        runner.run(step);
    }
    const int failures = runner.failures();
    // The mixer closes before SDL stops.
    engine.set_audio(std::make_unique<platform::SilentAudio>());
    return failures ? 1 : 0;
}
