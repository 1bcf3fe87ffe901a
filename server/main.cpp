// dezhban-server: the game's backend service on one machine. Stops cleanly on SIGINT/SIGTERM.
#include <httplib.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "server/options.h"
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
    void watch(httplib::Server& server) {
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

}  // namespace

int main(int argc, char** argv) {
    const auto parsed = backend::parse_server_options(argc, argv, backend::process_env);
    if (parsed.help) {
        std::cout << backend::server_usage();
        return 0;
    }
    if (!parsed.error.empty()) {
        std::cerr << "dezhban-server: " << parsed.error << "\n\n" << backend::server_usage();
        return 2;
    }
    const backend::ServerOptions& options = parsed.options;

    std::string error;
    auto store = backend::SqlitePlayerStore::open(options.database, error);
    if (!store) {
        std::cerr << "dezhban-server: cannot use the data file: " << error << "\n";
        return 1;
    }

    std::mutex log_mutex;
    backend::AccessLog log;
    if (options.access_log) {
        log = [&log_mutex](std::string_view line) {
            std::lock_guard lock(log_mutex);
            std::cerr << line << '\n';
        };
    }
    backend::Service service(*store, options.service, log);

    StopOnSignal stop;
    std::unique_ptr<httplib::Server> tls_or_plain;
    if (!options.tls_certificate.empty()) {
        tls_or_plain = std::make_unique<httplib::SSLServer>(options.tls_certificate.c_str(),
                                                            options.tls_private_key.c_str());
    } else {
        tls_or_plain = std::make_unique<httplib::Server>();
    }
    httplib::Server& server = *tls_or_plain;
    if (!server.is_valid()) {
        std::cerr << "dezhban-server: cannot use the TLS certificate or key\n";
        return 1;
    }
    const int threads = options.threads;
    server.new_task_queue = [threads] {
        return new httplib::ThreadPool(static_cast<size_t>(threads));
    };
    service.install(server);

    int port = options.port;
    if (port == 0) {
        port = server.bind_to_any_port(options.host);
    } else if (!server.bind_to_port(options.host, port)) {
        port = -1;
    }
    if (port <= 0) {
        std::cerr << "dezhban-server: cannot listen on " << options.host << ":" << options.port
                  << "\n";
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
              << port << ", data in " << options.database.string() << "\n";

    stop.watch(server);
    const bool ok = server.listen_after_bind();
    stop.finish();
    std::cerr << "dezhban-server: stopped\n";
    return ok ? 0 : 1;
}
