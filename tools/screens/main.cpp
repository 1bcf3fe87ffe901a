// dezhban-screens: runs the game headless at a fixed 60 Hz, follows a script of steps and
// writes PNG screenshots.
//
//   dezhban-screens [--out DIR] [--data-dir DIR] [--size WxH] [--seed N] STEP...
//
// Steps (each one argument; quote it):
//   "wait SECONDS"             run the game this long
//   "live SECONDS"             the same at the pace of a clock, so that network answers arrive
//   "shot NAME"                write DIR/NAME.png
//   "tap NAME"                 tap the interface element of that name, else the world object
//   "tap X,Y"                  tap a canvas point (1920x1080 canvas units)
//   "drag X1,Y1 X2,Y2 SECONDS" press, move and release over that long
//   "key back"                 the back key (Escape, a phone's back button)
//   "store KEY VALUE"          write one stored number and save
//   "scene NAME|INDEX"         load a scene from the build list
// A step that cannot be done is reported and the run goes on; the exit code is then 1.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/game_setup.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/present/presenter.h"
#include "platform/present/render_device.h"
#include "platform/present/sdl_system.h"
#include "platform/scene.h"
#include "platform/store/log.h"
#include "platform/store/progress_store.h"

namespace {

using platform::Engine;
using platform::Vec2;

struct Setup {
    std::filesystem::path out = ".";
    std::filesystem::path data_dir;  // empty: a fresh temporary folder
    int width = 1920;
    int height = 1080;
    uint64_t seed = 1;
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
        if (arg == "--out" && has_value)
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
           std::filesystem::path out)
        : engine_(engine), presenter_(presenter), device_(device), out_(std::move(out)) {}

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
        }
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
    platform::Presenter presenter(engine, *device);
    Runner runner(engine, presenter, *device, setup->out);
    for (const std::string& step : setup->steps) {
        // The back key on the main menu quits the game; nothing after it could be seen.
        if (engine.quit_requested()) {
            engine.log().error("the game quit before step \"" + step + "\"");
            return 1;
        }
        runner.run(step);
    }
    return runner.failures() ? 1 : 0;
}
