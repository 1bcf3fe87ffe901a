// The game's own menu scene (content/scenes/menu.json, with the menu, shop and online types)
// in an engine of its own, for tests that run it against a service or without one.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

#include "../server/running_service.h"
#include "backend_environment.h"
#include "menu/register.h"
#include "online/backend_manager.h"
#include "online/register.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/scene_loader.h"
#include "platform/store/log.h"
#include "server/crypto.h"
#include "shop/register.h"

namespace online::testing {

using namespace std::chrono_literals;

// Runs the shipped menu scene in a private engine and lets tests look at it by object name, by
// component type and through the log. The constructor registers the component types, adds the
// scenes and loads the menu; after that, time moves on only when a test calls frames or settle, or
// steps the engine itself. The fixture below starts a service first and writes its address into
// the game folder, so a RealMenu must be made from that folder after SetUp has run.
class RealMenu {
  public:
    explicit RealMenu(const std::filesystem::path& data_dir) {
        platform::EngineConfig config;
        config.data_dir = data_dir;
        config.log_to_stderr = false;
        engine_ = std::make_unique<platform::Engine>(config);
        menu::register_types(types_);
        shop::register_types(types_);
        online::register_types(types_);
        // The callback keeps this and uses both types_ and engine_, so a RealMenu must stay at the
        // same address as long as its engine may build the menu.
        engine_->add_scene("Menu", [this](platform::Scene& s) {
            platform::SceneLoader loader(s, types_);
            const auto result = loader.load_file(engine_->content_path("scenes/menu.json"));
            EXPECT_TRUE(result.ok()) << result.message();
        });
        for (int level = 1; level <= 3; ++level)
            engine_->add_scene("Level" + std::to_string(level), [](platform::Scene&) {});
        engine_->load_scene(0);
    }

    platform::Engine& engine() { return *engine_; }
    // Returns the first object with that name, or null; a later object with the same name is never
    // reached.
    platform::GameObject* object(std::string_view name) const {
        for (platform::GameObject* o : engine_->scene()->objects())
            if (o->name() == name) return o;
        return nullptr;
    }
    // An unknown name fails the test as well as returning false, so expecting false cannot pass by
    // way of a misspelt name.
    bool shown(std::string_view name) const {
        auto* o = object(name);
        EXPECT_NE(o, nullptr) << name;
        return o && o->active_self();
    }
    template <class T>
    T* behaviour() const {
        for (platform::GameObject* o : engine_->scene()->objects())
            if (T* t = o->get_component<T>()) return t;
        return nullptr;
    }
    // Counts only lines that are still in the log's recent list, so it is no running total.
    int errors() const {
        int n = 0;
        for (const std::string& line : engine_->log().recent())
            if (line.find("Error to Login") != std::string::npos) ++n;
        return n;
    }
    // A scene without the manager counts as having nothing in flight.
    std::size_t in_flight() const {
        auto* m = behaviour<online::backendManager>();
        return m ? m->requests_in_flight() : 0;
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine_->step();
            std::this_thread::sleep_for(1ms);
        }
    }
    // Runs 61 frames before the first look at the count, because a request that has not started
    // yet also reads as zero. The five-second limit after that is wall-clock time, and false means
    // that something was still in flight.
    bool settle() {
        frames(61);
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (in_flight() != 0) {
            if (std::chrono::steady_clock::now() > end) return false;
            frames(1);
        }
        return true;
    }

  private:
    // Declared before engine_ so that it is destroyed after it; the menu callback held by the
    // engine refers to these types.
    platform::SceneTypes types_;
    std::unique_ptr<platform::Engine> engine_;
};

// The real service on loopback, and a game data folder whose backend.conf points at it.
class RealMenuAgainstService : public ::testing::Test {
  protected:
    void SetUp() override {
        online::testing::clear_backend_environment();
        service_ = std::make_unique<backend::testing::RunningService>(
            service_dir_.path() / "backend.db", backend::testing::unlimited_settings());
        ASSERT_TRUE(service_->ok()) << service_->error();
        // The temporary stream closes at the end of the statement, so the file is complete before
        // any menu reads it.
        std::ofstream(game_dir_.path() / "backend.conf") << "url = " << service_->url() << "\n";
    }
    // The service's account of this game's device, once it has logged in.
    std::optional<backend::PlayerDetails> player() {
        // The service looks a device up by the SHA-256 hex of its id, so the id is read from the
        // game folder and hashed first.
        std::ifstream in(game_dir_.path() / "device_id");
        std::string device;
        std::getline(in, device);
        auto id = service_->store().player_id_for_custom_id_hash(backend::sha256_hex(device));
        // A failed lookup and an unknown device both come back as no player.
        if (!id.ok() || !id.value) return std::nullopt;
        return service_->store().player(*id.value).value;
    }

    // The folders are declared before the service, so the service is gone before the folder with
    // its database is.
    backend::testing::ScratchFolder service_dir_;
    backend::testing::ScratchFolder game_dir_;
    std::unique_ptr<backend::testing::RunningService> service_;
};

}  // namespace online::testing
