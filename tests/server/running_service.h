// The real backend service on a free loopback port, in this process, with its own data file;
// shared by the service's tests, the game client's tests and the load program.
#pragma once

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "server/http_front.h"
#include "server/service.h"
#include "server/sqlite_player_store.h"

namespace backend::testing {

// A fresh folder, removed with its files when the owner ends.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "backend_test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// A clock the tests move by hand; seconds since the epoch.
struct ManualClock {
    std::atomic<std::int64_t> now{1'800'000'000};
    WallClock function() {
        return [this] { return now.load(); };
    }
};

// A certificate and key in PEM files, for serving HTTPS.
struct TlsFiles {
    std::filesystem::path certificate;
    std::filesystem::path private_key;
};

class RunningService {
  public:
    static constexpr int kThreads = 4;

    // On its own SQLite file.
    RunningService(const std::filesystem::path& database, ServiceSettings settings,
                   WallClock clock = seconds_since_epoch, AccessLog log = {},
                   std::optional<TlsFiles> tls = std::nullopt, FrontLimits limits = {}) {
        owned_store_ = SqlitePlayerStore::open(database, error_);
        if (!owned_store_) return;
        start(*owned_store_, std::move(settings), std::move(clock), std::move(log), tls, limits);
    }
    // On a store the caller keeps (a PostgreSQL database shared with other instances).
    RunningService(PlayerStore& store, ServiceSettings settings,
                   WallClock clock = seconds_since_epoch, FrontLimits limits = {}) {
        start(store, std::move(settings), std::move(clock), {}, std::nullopt, limits);
    }
    RunningService(const RunningService&) = delete;
    RunningService& operator=(const RunningService&) = delete;
    ~RunningService() { stop(); }

    void stop() {
        if (thread_.joinable()) {
            front_->stop();
            thread_.join();
        }
    }

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    int port() const { return port_; }
    std::string url() const { return scheme_ + "://127.0.0.1:" + std::to_string(port_); }
    PlayerStore& store() { return *store_; }
    Service& service() { return *service_; }
    SqlitePlayerStore* sqlite_store() { return owned_store_.get(); }  // null on another store
    HttpFront& front() { return *front_; }

  private:
    void start(PlayerStore& store, ServiceSettings settings, WallClock clock, AccessLog log,
               const std::optional<TlsFiles>& tls, FrontLimits limits) {
        store_ = &store;
        if (limits.network_threads == FrontLimits{}.network_threads) {
            limits.network_threads = kThreads;
        }
        limits.max_body_bytes = settings.max_body_bytes;
        service_ =
            std::make_unique<Service>(store, std::move(settings), std::move(log), std::move(clock));
        front_ = std::make_unique<HttpFront>(
            DeferringHandler([this](const HttpRequest& r, Responder reply) {
                service_->handle(r, std::move(reply));
            }),
            &Service::refusal, limits);
        if (tls) {
            if (auto e = front_->use_tls(tls->certificate, tls->private_key); !e.empty()) {
                error_ = "the server could not start (certificate?): " + e;
                return;
            }
            scheme_ = "https";
        }
        port_ = front_->bind("127.0.0.1", 0, error_);
        if (port_ <= 0) {
            error_ = "cannot bind a loopback port: " + error_;
            return;
        }
        // Connections made before the front runs wait in the socket's backlog.
        thread_ = std::thread([this] { front_->run(); });
        for (int i = 0; i < 2000 && !front_->running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::string error_;
    std::unique_ptr<SqlitePlayerStore> owned_store_;
    PlayerStore* store_ = nullptr;
    std::unique_ptr<Service> service_;
    std::unique_ptr<HttpFront> front_;
    std::string scheme_ = "http";
    int port_ = 0;
    std::thread thread_;
};

// Limits out of the way, for tests that are not about them.
inline ServiceSettings unlimited_settings() {
    ServiceSettings s;
    s.per_address.per_second = 0;
    s.per_player.per_second = 0;
    return s;
}

}  // namespace backend::testing
