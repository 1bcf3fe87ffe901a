// The real backend service on a free loopback port, in this process, with its own data file;
// shared by the service's tests, the game client's tests and the load program.
#pragma once

#include <httplib.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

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
    static constexpr std::size_t kThreads = 8;

    RunningService(const std::filesystem::path& database, ServiceSettings settings,
                   WallClock clock = seconds_since_epoch, AccessLog log = {},
                   std::optional<TlsFiles> tls = std::nullopt) {
        store_ = SqlitePlayerStore::open(database, error_);
        if (!store_) return;
        if (tls) {
            server_ = std::make_unique<httplib::SSLServer>(tls->certificate.c_str(),
                                                           tls->private_key.c_str());
            scheme_ = "https";
        } else {
            server_ = std::make_unique<httplib::Server>();
        }
        if (!server_->is_valid()) {
            error_ = "the server could not start (certificate?)";
            return;
        }
        server_->new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
        service_ = std::make_unique<Service>(*store_, std::move(settings), std::move(log),
                                             std::move(clock));
        service_->install(*server_);
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) {
            error_ = "cannot bind a loopback port";
            return;
        }
        // Connections made before listening starts wait in the socket's backlog.
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // stop() only takes effect once the server runs; wait for that (bounded).
        for (int i = 0; i < 2000 && !server_->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    RunningService(const RunningService&) = delete;
    RunningService& operator=(const RunningService&) = delete;
    ~RunningService() { stop(); }

    void stop() {
        if (thread_.joinable()) {
            server_->stop();
            thread_.join();
        }
    }

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    int port() const { return port_; }
    std::string url() const { return scheme_ + "://127.0.0.1:" + std::to_string(port_); }
    SqlitePlayerStore& store() { return *store_; }

  private:
    std::string error_;
    std::unique_ptr<SqlitePlayerStore> store_;
    std::unique_ptr<Service> service_;
    std::unique_ptr<httplib::Server> server_;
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
