// Starts and stops SDL and its image and font libraries for a window or a headless run.
//
// Headless runs touch no display and no sound device: the video subsystem stays down (drawing
// goes to a software renderer over a plain surface) and the audio driver is forced to "dummy".
#pragma once

#include <memory>
#include <string>

namespace platform {

class Log;

struct SdlOptions {
    bool headless = false;
    bool audio = true;  // start the audio subsystem (the mixer opens the device itself)
};

// Hands a link to the system's browser or store app; false with `error` filled when it cannot.
bool open_url_with_system(const std::string& url, std::string& error);

class SdlSystem {
  public:
    // Null with `error` filled when SDL or a helper library cannot start.
    static std::unique_ptr<SdlSystem> start(const SdlOptions& options, std::string& error,
                                            Log& log);
    SdlSystem(const SdlSystem&) = delete;
    SdlSystem& operator=(const SdlSystem&) = delete;
    ~SdlSystem();

    bool headless() const { return headless_; }
    bool has_video() const { return video_; }

  private:
    SdlSystem() = default;
    bool headless_ = false;
    bool video_ = false;
};

}  // namespace platform
