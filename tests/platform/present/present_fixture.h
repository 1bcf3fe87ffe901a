// A headless drawing rig for the presentation tests: SDL without a display, a software
// renderer over a plain surface, an engine with a quiet log, and the presenter over both.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "platform/engine.h"
#include "platform/present/presenter.h"
#include "platform/present/render_device.h"
#include "platform/present/sdl_system.h"
#include "platform/store/log.h"

namespace present_test {

using namespace platform;

// The shipped art, read by the tests of what is made of it.
inline const std::filesystem::path kShippedAssets =
    std::filesystem::path(GAME_SOURCE_ROOT) / "assets";

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool is_near(Pixel p, int r, int g, int b, int tolerance = 24) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance &&
           std::abs(p.b - b) <= tolerance;
}

// Pixels of `image` inside [x0, x1) x [y0, y1) that satisfy `keep`.
inline int count_pixels(const PixelImage& image, int x0, int y0, int x1, int y1,
                        const std::function<bool(Pixel)>& keep) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (keep(image.at(x, y))) ++n;
    return n;
}

// A folder of small test pictures and effects, removed with the fixture.
class TempAssets {
  public:
    // Parallel test processes may get the same addresses (sanitizer builds do): the process id
    // keeps their folders apart.
    TempAssets() {
        root_ = std::filesystem::temp_directory_path() /
                ("present_assets_" + std::to_string(::getpid()) + "_" +
                 std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(root_);
        write("white.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\">"
              "<rect width=\"64\" height=\"64\" fill=\"#ffffff\"/></svg>");
    }
    ~TempAssets() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    void write(const std::string& relative, const std::string& text) const {
        const auto path = root_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    const std::filesystem::path& root() const { return root_; }

  private:
    std::filesystem::path root_;
};

class PresentTest : public ::testing::Test {
  protected:
    // `assets`: empty for the source tree's assets folder.
    void start(std::function<void(Scene&)> build, const std::filesystem::path& assets = {},
               int width = 1920, int height = 1080) {
        std::string error;
        quiet_log_.set_stderr(false);
        if (!sdl_) {
            sdl_ = SdlSystem::start({.headless = true, .audio = false}, error, quiet_log_);
            ASSERT_TRUE(sdl_) << error;
        }
        EngineConfig config;
        config.log_to_stderr = false;
        config.assets_dir = assets;
        presenter_.reset();
        device_.reset();
        engine_ = std::make_unique<Engine>(config);
        engine_->add_scene("Test", std::move(build));
        engine_->load_scene(0);
        DeviceOptions options;
        options.headless = true;
        options.width = width;
        options.height = height;
        device_ = RenderDevice::create(options, error, engine_->log());
        ASSERT_TRUE(device_) << error;
        presenter_ = std::make_unique<Presenter>(*engine_, *device_);
        presenter_->background = Color::black();
    }
    // Runs `frames` fixed frames (particles and animations advance) and captures the last one.
    PixelImage run_and_capture(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            engine_->step();
            presenter_->simulate();
        }
        presenter_->draw();
        return device_->read_pixels();
    }
    void TearDown() override {
        presenter_.reset();
        device_.reset();
        engine_.reset();
        sdl_.reset();
    }

    Log quiet_log_{16};
    std::unique_ptr<SdlSystem> sdl_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<RenderDevice> device_;
    std::unique_ptr<Presenter> presenter_;
};

}  // namespace present_test
