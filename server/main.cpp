// dezhban-server: the game's backend service, on its own SQLite file or as one of several
// instances on one PostgreSQL database. Stops cleanly on SIGINT/SIGTERM.
#include <malloc.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "server/http_front.h"
#include "server/options.h"
#include "server/postgres_player_store.h"
#include "server/service.h"
#include "server/sqlite_player_store.h"

namespace {

// Blocks the stop signals in every thread; one thread waits for them and stops the server.
class StopOnSignal {
  public:
    StopOnSignal() {
        sigemptyset(&signals_);
        sigaddset(&signals_, SIGINT);
        sigaddset(&signals_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
    }
    void watch(backend::HttpFront& server) {
        waiter_ = std::thread([this, &server] {
            int signal = 0;
            sigwait(&signals_, &signal);
            if (!finished_) server.stop();
        });
    }
    // After the server has returned: wakes the waiter if the server ended by itself.
    void finish() {
        if (!waiter_.joinable()) return;
        finished_ = true;
        kill(getpid(), SIGTERM);
        waiter_.join();
    }
    ~StopOnSignal() { finish(); }

  private:
    sigset_t signals_{};
    std::atomic<bool> finished_{false};
    std::thread waiter_;
};

// Freed memory stays with the process up to 64 MiB a heap, and blocks up to 16 MiB come from
// the heap, instead of going back to the system at every release past 128 KiB: each give-back
// stops every thread of the process for a flush of its address translations, and the writing
// thread gave some back after nearly every commit.
void keep_freed_memory() {
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

}  // namespace

int main(int argc, char** argv) {
    keep_freed_memory();
    const auto parsed = backend::parse_server_options(argc, argv, backend::process_env);
    if (parsed.help) {
        std::cout << backend::server_usage();
        return 0;
    }
    if (parsed.version) {
        std::cout << "dezhban-server " << DEZHBAN_VERSION << '\n';
        return 0;
    }
    if (!parsed.error.empty()) {
        std::cerr << "dezhban-server: " << parsed.error << "\n\n" << backend::server_usage();
        return 2;
    }
    const backend::ServerOptions& options = parsed.options;

    // Before any thread starts (the store starts some), so every thread blocks the signals.
    StopOnSignal stop;
    std::string error;
    std::unique_ptr<backend::PlayerStore> store;
    std::string data_place;
    if (!options.postgres.empty()) {
        store = backend::PostgresPlayerStore::open(options.postgres, options.threads, error);
        data_place = "PostgreSQL";  // the connection string may hold a password: never shown
    } else {
        store = backend::SqlitePlayerStore::open(options.database, error);
        data_place = options.database.string();
    }
    if (!store) {
        std::cerr << "dezhban-server: cannot use the data store: " << error << "\n";
        return 1;
    }

    std::mutex log_mutex;
    const backend::AccessLog to_stderr = [&log_mutex](std::string_view line) {
        std::lock_guard lock(log_mutex);
        std::cerr << line << '\n';
    };
    backend::Service service(*store, options.service,
                             options.access_log ? to_stderr : backend::AccessLog{});
    service.set_problem_log(to_stderr);
    // Proofs of daily records: worker processes, started before the front takes requests.
    std::unique_ptr<backend::ReplayPool> replays;
    if (options.replay.workers > 0) {
        backend::ReplayPoolSettings replay = options.replay;
        if (replay.worker.empty())
            replay.worker = std::filesystem::path(argv[0]).parent_path() / "dezhban-replay";
        if (replay.content_dir.empty() || replay.assets_dir.empty()) {
            std::cerr << "dezhban-server: --replay-workers needs --content and --assets\n";
            return 2;
        }
        replays = std::make_unique<backend::ReplayPool>(replay);
        service.set_replay_pool(replays.get());
    }

    backend::FrontLimits limits = options.front;
    limits.max_body_bytes = options.service.max_body_bytes;
    backend::HttpFront server(backend::DeferringHandler([&service](const backend::HttpRequest& r,
                                                                   backend::Responder reply) {
                                  service.handle(r, std::move(reply));
                              }),
                              &backend::Service::refusal, limits);
    if (!options.tls_certificate.empty()) {
        if (auto e = server.use_tls(options.tls_certificate, options.tls_private_key); !e.empty()) {
            std::cerr << "dezhban-server: cannot use the TLS certificate or key: " << e << "\n";
            return 1;
        }
    }
    const int port = server.bind(options.host, options.port, error);
    if (port <= 0) {
        std::cerr << "dezhban-server: cannot listen on " << options.host << ":" << options.port
                  << ": " << error << "\n";
        return 1;
    }
    if (!options.port_file.empty()) {
        const auto partial = options.port_file.string() + ".part";
        { std::ofstream(partial) << port << '\n'; }
        std::error_code ec;
        std::filesystem::rename(partial, options.port_file, ec);  // readers never see half a file
        if (ec) std::cerr << "dezhban-server: cannot write the port file: " << ec.message() << "\n";
    }
    std::cerr << "dezhban-server: listening on "
              << (options.tls_certificate.empty() ? "http://" : "https://") << options.host << ":"
              << port << ", data in " << data_place << "\n";

    stop.watch(server);
    server.run();
    // The proofs under way answer before the front they answer through is gone.
    replays.reset();
    stop.finish();
    std::cerr << "dezhban-server: stopped\n";
    return 0;
}
