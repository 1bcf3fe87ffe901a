// Opens the game's assets the way the game does, headless: pictures through the texture cache
// on a software renderer, rigs through the rig loader, effects through the particle loader and
// clips through the mixer on SDL's dummy driver. Each answer is kept, so a path named by many
// objects is opened once.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/log.h"

namespace platform {
class SdlSystem;
class RenderDevice;
class TextureCache;
class MixerAudio;
class GameObject;
}  // namespace platform

namespace content_test {

std::filesystem::path source_root();
std::filesystem::path assets_root();
std::filesystem::path content_root();

class AssetChecker {
  public:
    AssetChecker();
    AssetChecker(const AssetChecker&) = delete;
    AssetChecker& operator=(const AssetChecker&) = delete;
    ~AssetChecker();

    // Empty when SDL, the renderer and the mixer all started.
    const std::string& setup_error() const { return setup_error_; }

    // Each returns an empty string when the asset exists and loads, else what is wrong.
    std::string sprite(const std::string& path);
    // A rig, the pictures of its parts, and `animation` when one is named.
    std::string rig(const std::string& path, const std::string& animation = "");
    // An effect, and the pictures its emitters draw.
    std::string effect(const std::string& path);
    std::string clip(const std::string& path);

  private:
    std::string remembered(const std::string& key, const std::function<std::string()>& check);
    std::string missing(const std::string& path) const;

    platform::Log log_;
    std::unique_ptr<platform::SdlSystem> sdl_;
    std::unique_ptr<platform::RenderDevice> device_;
    std::unique_ptr<platform::TextureCache> textures_;
    std::unique_ptr<platform::MixerAudio> audio_;
    std::string setup_error_;
    std::map<std::string, std::string> answers_;
};

// A test suite sharing one checker: opening the renderer and the mixer once keeps the suite fast.
class AssetSuite : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { assets_ = new AssetChecker(); }
    static void TearDownTestSuite() {
        delete assets_;
        assets_ = nullptr;
    }
    void SetUp() override { ASSERT_EQ(assets_->setup_error(), ""); }
    static AssetChecker& assets() { return *assets_; }

  private:
    static inline AssetChecker* assets_ = nullptr;
};

// "Canvas/panel/button": the object's names from its root.
std::string object_path(const platform::GameObject& object);

// Every problem with the assets the components of `object` name (not its children), each
// line starting with `where` and the object's path.
void check_components(const platform::GameObject& object, const std::string& where,
                      AssetChecker& assets, std::vector<std::string>& problems);

// `object` and all of its descendants, shown or not.
std::vector<const platform::GameObject*> subtree(const platform::GameObject& object);

// All problems in one message, one per line, or empty.
std::string join(const std::vector<std::string>& lines);

}  // namespace content_test
