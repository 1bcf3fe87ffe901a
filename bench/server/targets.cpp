// The backend's load targets, each a mode of this program (figures go to server/README.md):
//
//   server_targets compare  [--seconds 5] [--rounds 3] [--players 1000000] [--process 1]
//       one instance on SQLite holding PLAYERS seeded players against a bare front answering
//       the same requests with fixed bodies, at 16 and 64 connections, with the game's real
//       mix and a leaderboard-heavy one, alternating so all see the same machine
//   server_targets scaling  --instances 1,2,4 [--seconds 5] [--players 1000000]
//       the real mix over 64 connections, spread over N service processes on one PostgreSQL
//       database holding PLAYERS seeded players, beside a bare front in the same run
//   server_targets ranks    [--players 1000000] [--store sqlite|postgres]
//       the store's own cost of a leaderboard page (top and deep) and of a player's own
//       place, and of one statistic write in its own commit, with PLAYERS seeded players
//   server_targets seed     [--players 1000000]                      (needs DEZHBAN_TEST_POSTGRES)
//   server_targets seed     --db FILE [--players 1000000]     (a SQLite file, kept afterwards)
//   server_targets bare     --port-file FILE [--threads 16]
//       the two bare fronts of compare on their own, until SIGTERM; FILE gets their ports
//   server_targets load     --port PORT [--connections 64] [--mix real|leaderboard]
//                           [--seconds 5] [--label TEXT]
//       the pieces of bench/server/behind_haproxy.sh: seed the database, then load one running
//       service or balancer on 127.0.0.1
//   server_targets attack   [--seconds 20]
//       200 idle connections, 16 clients sending a header line every 4 s and 8 clients sending
//       a million headers each, against one service process: the longest normal request and
//       the process's peak memory
//   server_targets attack-idle [--seconds 10]
//       3000 idle sockets from one address, reconnecting whenever closed, against one service
//       process: normal requests and health checks from other addresses meanwhile
//   server_targets kill-sqlite [--seconds KILLS]
//       one instance on SQLite killed with SIGKILL under writes KILLS times, restarted on the
//       same file: each player's last acknowledged value must be the stored one
//   server_targets kill     [--seconds 6]                           (needs DEZHBAN_TEST_POSTGRES)
//       two service processes under load, one killed with SIGKILL half-way: the clients move
//       to the other with their tickets; every acknowledged write must be in the database
//
// Run the PostgreSQL modes under tools/with-postgres.sh (PG_DURABLE=1 for real fsync).
#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../../tests/server/raw_connection.h"
#include "../../tests/server/running_service.h"
#include "seeding.h"
#include "server/postgres_player_store.h"

// Handed to posix_spawn so that the service processes inherit this program's environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;
using namespace std::chrono_literals;

// ---- measuring ----

struct Tally {
    // Holds a sample for failed requests too, so its size is the number of requests sent, not of
    // those that succeeded.
    std::vector<double> latency_ms;
    long errors = 0;
    void add(const Tally& other) {
        latency_ms.insert(latency_ms.end(), other.latency_ms.begin(), other.latency_ms.end());
        errors += other.errors;
    }
};

// Takes a copy, so the caller's order stays as it was and a const Tally can be passed. The index
// is rounded down: p = 1.0 gives the largest value, and the median of four values is the second
// smallest.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

struct Figures {
    double per_second = 0;
    double p50 = 0;
    double p99 = 0;
    double longest = 0;
    long errors = 0;
};

// `seconds` is only used for the rate and must not be zero. An empty tally gives 0 for every
// latency figure.
Figures figures_of(const Tally& t, double seconds) {
    return {.per_second = static_cast<double>(t.latency_ms.size()) / seconds,
            .p50 = percentile(t.latency_ms, 0.5),
            .p99 = percentile(t.latency_ms, 0.99),
            .longest = percentile(t.latency_ms, 1.0),
            .errors = t.errors};
}

// ---- the client's requests ----

// What each connection sends: a login every 20 requests, and between them, in turn,
//   real:        title data, a statistic update, the first leaderboard page (with the own
//                place), as the game sends them;
//   leaderboard: the first page, a deep page, the own place alone, a statistic update.
enum class Mix { real, leaderboard };

const char* name_of(Mix mix) {
    return mix == Mix::real ? "real mix" : "leaderboard mix";
}

struct Target {
    // Loopback is the default, so the modes below need to name only the port.
    std::string host = "127.0.0.1";
    int port = 0;
};

// One keep-alive connection's requests until `end`: a login as one of its devices every 20
// requests, otherwise title data and statistic updates (and leaderboard reads) in turn.
void drive(const Target& target, int worker, Mix mix, Clock::time_point end, Tally& out) {
    httplib::Client client(target.host, target.port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    client.set_read_timeout(10, 0);
    std::string ticket;
    for (long n = 0; Clock::now() < end; ++n) {
        const auto begin = Clock::now();
        const auto result = [&]() -> httplib::Result {
            if (n % 20 == 0) {
                const std::string device =
                    "load-" + std::to_string(worker) + "-" + std::to_string(n / 20 % 50);
                auto r = client.Post("/v1/login", json{{"custom_id", device}}.dump(),
                                     "application/json");
                if (r && r->status == 200) {
                    const json answer = json::parse(r->body, nullptr, false);
                    if (answer.is_object()) ticket = answer.value("session_ticket", "");
                }
                return r;
            }
            const httplib::Headers auth{{"Authorization", "Bearer " + ticket}};
            // Each connection's players are at levels of their own, as players are: in
            // lockstep, every connection would write the same value at the same moment.
            const long level = 1 + (n + worker * 53L) % 200;
            const auto update = [&] {
                return client.Post(
                    "/v1/statistics", auth,
                    json{{"statistics", {{{"name", "LevelPlayer"}, {"value", level}}}}}.dump(),
                    "application/json");
            };
            if (mix == Mix::real) {
                switch (n % 3) {
                    case 0:
                        return client.Get("/v1/title-data", auth);
                    case 1:
                        return update();
                    default:
                        return client.Get("/v1/leaderboard?count=10", auth);
                }
            }
            switch (n % 4) {
                case 0:
                    return client.Get("/v1/leaderboard?count=10", auth);
                case 1: {
                    const std::string start = std::to_string((n * 7919 + worker * 131) % 10001);
                    return client.Get(("/v1/leaderboard?count=10&start=" + start).c_str(), auth);
                }
                case 2:
                    return client.Get("/v1/leaderboard/me", auth);
                default:
                    return update();
            }
        }();
        out.latency_ms.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
        if (!result || result->status != 200) ++out.errors;
    }
}

// Spreads the connections over the targets in turn, one thread each: 64 connections on 4 targets
// make 16 per target. `targets` must not be empty, since its size is the divisor.
Figures run_load(const std::vector<Target>& targets, int connections, Mix mix, int seconds) {
    // One tally per thread, sized before the threads start: they need no lock, and the references
    // they hold stay valid.
    std::vector<Tally> tallies(static_cast<std::size_t>(connections));
    std::vector<std::thread> threads;
    const auto begin = Clock::now();
    const auto end = begin + std::chrono::seconds(seconds);
    for (int c = 0; c < connections; ++c) {
        threads.emplace_back(drive,
                             std::cref(targets[static_cast<std::size_t>(c) % targets.size()]), c,
                             mix, end, std::ref(tallies[static_cast<std::size_t>(c)]));
    }
    for (auto& t : threads) t.join();
    Tally all;
    for (const auto& t : tallies) all.add(t);
    // Uses the time that really passed up to the last join, so requests that overran the deadline
    // do not raise the rate.
    return figures_of(all, std::chrono::duration<double>(Clock::now() - begin).count());
}

// The columns must stay in the order of the table headers printed by compare and scaling.
void print_row(const std::string& what, const Figures& f) {
    std::printf("| %s | %.0f | %.2f ms | %.2f ms | %.1f ms | %ld |\n", what.c_str(), f.per_second,
                f.p50, f.p99, f.longest, f.errors);
    // Shows each row as soon as it is measured, even when the output goes to a file or a pipe.
    std::fflush(stdout);
}

// ---- a service process ----

class ServerProcess {
  public:
    ServerProcess(const std::filesystem::path& dir, const std::string& name,
                  std::vector<std::string> extra) {
        port_file_ = dir / (name + ".port");
        std::filesystem::remove(port_file_);  // a stale one would name a stopped instance
        std::vector<std::string> args{DEZHBAN_SERVER_PATH,
                                      "--port",
                                      "0",
                                      "--port-file",
                                      port_file_.string(),
                                      "--access-log",
                                      "off",
                                      "--rate-address",
                                      "0",
                                      "--rate-player",
                                      "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    int port() {
        for (int i = 0; i < 1000; ++i) {
            std::ifstream in(port_file_);
            int port = 0;
            if (in >> port && port > 0) return port;
            std::this_thread::sleep_for(10ms);
        }
        return 0;
    }
    pid_t pid() const { return pid_; }
    void kill_hard() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // "VmRSS" (now) or "VmHWM" (peak), in MiB.
    double memory_mib(const char* field) const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind(field, 0) == 0)
                return std::atof(line.c_str() + std::strlen(field) + 1) / 1024;
        }
        return 0;
    }

  private:
    std::filesystem::path port_file_;
    pid_t pid_ = -1;
};

std::string postgres_or_exit() {
    // An empty variable is treated like a missing one. The modes call this first, so the exit
    // leaves no server process or scratch folder behind.
    const char* conninfo = std::getenv("DEZHBAN_TEST_POSTGRES");
    if (conninfo == nullptr || *conninfo == '\0') {
        std::fprintf(stderr, "server_targets: run under tools/with-postgres.sh\n");
        std::exit(2);
    }
    return conninfo;
}

// ---- the modes ----

// The service's requests answered with fixed bodies of the same shapes and sizes, on the same
// front, both ways of running a handler, so the service is held against the faster.
class BareFronts {
  public:
    explicit BareFronts(int threads)
        : pool_(fixed_answer(), &backend::Service::refusal,
                backend::FrontLimits{.threads = 16, .network_threads = 2}),
          inline_(fixed_answer(), &backend::Service::refusal,
                  backend::FrontLimits{.threads = 0, .network_threads = threads}) {
        std::string error;
        pool_target_.port = pool_.bind("127.0.0.1", 0, error);
        inline_target_.port = inline_.bind("127.0.0.1", 0, error);
        pool_thread_ = std::thread([this] { pool_.run(); });
        inline_thread_ = std::thread([this] { inline_.run(); });
    }
    BareFronts(const BareFronts&) = delete;
    BareFronts& operator=(const BareFronts&) = delete;
    ~BareFronts() {
        pool_.stop();
        inline_.stop();
        pool_thread_.join();
        inline_thread_.join();
    }
    const Target& pool() const { return pool_target_; }
    const Target& handlers_inline() const { return inline_target_; }

  private:
    static backend::HttpHandler fixed_answer() {
        const std::string ticket = json{
            {"player_id", std::string(32, 'b')},
            {"session_ticket", std::string(64, 'a')},
            {"ticket_expires_at", 1},
            {"newly_created", false}}.dump();
        const json entry = {{"position", 12345},
                            {"player_id", std::string(32, 'c')},
                            {"display_name", "بازیکن ۱۲۳۴۵"},
                            {"value", 42}};
        json entries = json::array();
        for (int i = 0; i < 10; ++i) entries.push_back(entry);
        const std::string page =
            json{{"statistic", "LevelPlayer"}, {"entries", entries}, {"player", entry}}.dump();
        const std::string own = json{{"statistic", "LevelPlayer"}, {"entry", entry}}.dump();
        return [=](const backend::HttpRequest& r) {
            backend::HttpResponse res;
            if (r.path == "/v1/login")
                res.body = ticket;
            else if (r.path == "/v1/title-data")
                res.body = R"({"data":{"Pack_Offone":"on","pack_Limited1":"off"}})";
            else if (r.path == "/v1/leaderboard")
                res.body = page;
            else if (r.path == "/v1/leaderboard/me")
                res.body = own;
            else
                res.body = R"({"updated":1})";
            return res;
        };
    }

    backend::HttpFront pool_;
    backend::HttpFront inline_;
    Target pool_target_;
    Target inline_target_;
    std::thread pool_thread_;
    std::thread inline_thread_;
};

void print_header() {
    std::printf("| Server, mix, connections | Requests/s | p50 | p99 | Longest | Errors |\n");
    std::printf("|---|---|---|---|---|---|\n");
}

int compare(int seconds, int rounds, int threads, long players, bool separate_process) {
    backend::testing::ScratchFolder folder;
    const auto file = folder.path() / "load.db";
    const auto seeding = Clock::now();
    if (auto e = bench::seed_sqlite(file, players); !e.empty()) {
        std::fprintf(stderr, "server_targets: seeding: %s\n", e.c_str());
        return 1;
    }
    std::printf("%ld players seeded and counted in %.1f s\n", players,
                std::chrono::duration<double>(Clock::now() - seeding).count());
    {
        std::string error;
        auto store = backend::SqlitePlayerStore::open(file, error);
        if (!store || !store->set_title_data("Pack_Offone", "on", 1).ok())
            std::fprintf(stderr, "the title data could not be seeded\n");
    }
    BareFronts bare(threads);
    // In this process by default; as its own process (a profiler can follow it alone) with
    // --process 1.
    std::unique_ptr<backend::testing::RunningService> in_process;
    std::unique_ptr<ServerProcess> own_process;
    Target service_target;
    if (separate_process) {
        own_process = std::make_unique<ServerProcess>(
            folder.path(), "compared",
            std::vector<std::string>{"--db", file.string(), "--threads", std::to_string(threads)});
        service_target.port = own_process->port();
        std::printf("service process %d on port %d\n", own_process->pid(), service_target.port);
    } else {
        in_process = std::make_unique<backend::testing::RunningService>(
            file, backend::testing::unlimited_settings(), backend::seconds_since_epoch,
            backend::AccessLog{}, std::nullopt, backend::FrontLimits{.network_threads = threads});
        if (!in_process->ok()) {
            std::fprintf(stderr, "server_targets: %s\n", in_process->error().c_str());
            return 1;
        }
        service_target.port = in_process->port();
    }
    if (service_target.port == 0) return 1;
    std::fflush(stdout);

    print_header();
    std::map<std::pair<Mix, int>, std::vector<double>> ratios;
    std::map<std::pair<Mix, int>, std::vector<double>> p99s;
    for (int round = 0; round < rounds; ++round) {
        for (const Mix mix : {Mix::real, Mix::leaderboard}) {
            for (int connections : {16, 64}) {
                const std::string what =
                    std::string(name_of(mix)) + ", " + std::to_string(connections);
                const Figures p = run_load({bare.pool()}, connections, mix, seconds);
                const Figures i = run_load({bare.handlers_inline()}, connections, mix, seconds);
                const Figures s = run_load({service_target}, connections, mix, seconds);
                print_row("bare, handler threads, " + what, p);
                print_row("bare, handlers inline, " + what, i);
                print_row("service, " + what, s);
                ratios[{mix, connections}].push_back(s.per_second /
                                                     std::max(p.per_second, i.per_second));
                p99s[{mix, connections}].push_back(s.p99);
            }
        }
    }
    for (auto& [key, r] : ratios) {
        std::printf(
            "%s, %d connections: service / faster bare median %.2f, service p99 median "
            "%.2f ms (rounds:",
            name_of(key.first), key.second, percentile(r, 0.5), percentile(p99s[key], 0.5));
        for (const double ratio : r) std::printf(" %.2f", ratio);
        std::printf(")\n");
    }
    return 0;
}

int scaling(const std::vector<int>& counts, int seconds, long players) {
    const std::string conninfo = postgres_or_exit();
    backend::testing::ScratchFolder folder;
    const auto seeding = Clock::now();
    if (auto e = bench::seed_postgres(conninfo, players); !e.empty()) {
        std::fprintf(stderr, "server_targets: seeding: %s\n", e.c_str());
        return 1;
    }
    std::printf("%ld players seeded and counted in %.1f s\n", players,
                std::chrono::duration<double>(Clock::now() - seeding).count());
    BareFronts bare(16);
    print_header();
    print_row("bare, handlers inline, real mix, 64",
              run_load({bare.handlers_inline()}, 64, Mix::real, seconds));
    long errors = 0;
    for (int count : counts) {
        std::vector<std::unique_ptr<ServerProcess>> servers;
        std::vector<Target> targets;
        for (int i = 0; i < count; ++i) {
            servers.push_back(std::make_unique<ServerProcess>(
                folder.path(), "scale" + std::to_string(i),
                std::vector<std::string>{"--postgres", conninfo, "--threads", "16"}));
        }
        for (auto& s : servers) targets.push_back({.port = s->port()});
        for (const Mix mix : {Mix::real, Mix::leaderboard}) {
            const Figures f = run_load(targets, 64, mix, seconds);
            print_row(std::to_string(count) + " instance(s), " + name_of(mix) + ", 64", f);
            errors += f.errors;
        }
    }
    print_row("bare, handlers inline, real mix, 64",
              run_load({bare.handlers_inline()}, 64, Mix::real, seconds));
    return errors == 0 ? 0 : 1;
}

// Seeds the PostgreSQL database named by DEZHBAN_TEST_POSTGRES, for `load` runs against
// instances started by a script.
int seed(long players, const std::string& sqlite_file) {
    const auto seeding = Clock::now();
    if (auto e = sqlite_file.empty() ? bench::seed_postgres(postgres_or_exit(), players)
                                     : bench::seed_sqlite(sqlite_file, players);
        !e.empty()) {
        std::fprintf(stderr, "server_targets: seeding: %s\n", e.c_str());
        return 1;
    }
    std::printf("%ld players seeded and counted in %.1f s\n", players,
                std::chrono::duration<double>(Clock::now() - seeding).count());
    return 0;
}

// The bare fronts as a process of their own, so each can be pinned to its own cores:
// "POOL_PORT INLINE_PORT" in `port_file`, then serving until SIGTERM.
int bare(int threads, const std::string& port_file) {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // before the fronts' threads start
    BareFronts fronts(threads);
    {
        std::ofstream out(port_file + ".part");
        out << fronts.pool().port << ' ' << fronts.handlers_inline().port << '\n';
    }
    std::filesystem::rename(port_file + ".part", port_file);
    int signal = 0;
    sigwait(&stop, &signal);
    return 0;
}

// The real mix (or the leaderboard mix) against a service or balancer already running on
// 127.0.0.1:PORT; prints one row.
int load(int port, int connections, const std::string& mix, int seconds, const std::string& what) {
    const Figures f = run_load({Target{.port = port}}, connections,
                               mix == "leaderboard" ? Mix::leaderboard : Mix::real, seconds);
    print_row(what + ", " + mix + " mix, " + std::to_string(connections), f);
    return f.errors == 0 ? 0 : 1;
}

// The store's own time for the leaderboard's three reads, one at a time, at this many players.
int ranks(long players, const std::string& store_kind) {
    backend::testing::ScratchFolder folder;
    const auto seeding = Clock::now();
    std::unique_ptr<backend::PlayerStore> store;
    std::string error;
    if (store_kind == "postgres") {
        const std::string conninfo = postgres_or_exit();
        error = bench::seed_postgres(conninfo, players);
        if (error.empty()) store = backend::PostgresPlayerStore::open(conninfo, 1, error);
    } else {
        const auto file = folder.path() / "ranks.db";
        error = bench::seed_sqlite(file, players);
        if (error.empty()) store = backend::SqlitePlayerStore::open(file, error);
    }
    if (!store) {
        std::fprintf(stderr, "server_targets: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s, %ld players seeded and counted in %.1f s\n", store_kind.c_str(), players,
                std::chrono::duration<double>(Clock::now() - seeding).count());
    constexpr int kCalls = 2000;
    Tally top;
    Tally deep;
    Tally own;
    long failures = 0;
    const auto timed = [&](Tally& into, auto&& call) {
        const auto begin = Clock::now();
        if (!call()) ++failures;
        into.latency_ms.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    };
    char id[32];
    for (int i = 0; i < kCalls; ++i) {
        timed(top, [&] { return store->leaderboard("LevelPlayer", 0, 10).ok(); });
        timed(deep, [&] {
            return store->leaderboard("LevelPlayer", static_cast<int>((i * 7919L) % 10001), 10)
                .ok();
        });
        std::snprintf(id, sizeof id, "seed%09ld", 1 + (i * 104729L) % players);
        timed(own, [&] {
            const auto r = store->leaderboard_entry("LevelPlayer", id);
            return r.ok() && r.value.has_value();
        });
    }
    // Statistic writes one at a time, each its own commit, as the writing thread does them when
    // nothing else waits: the value moves among 200 levels, a new second every 50 writes.
    Tally writes;
    for (int i = 0; i < kCalls; ++i) {
        std::snprintf(id, sizeof id, "seed%09ld", 1 + (i * 7727L) % players);
        const std::int32_t level = 1 + static_cast<std::int32_t>((i * 53L) % 200);
        timed(writes, [&] {
            return store
                ->set_statistics(id, {{.name = "LevelPlayer", .value = level}},
                                 1'790'000'000 + i / 50)
                .ok();
        });
    }
    std::printf("| Call, %ld players | p50 | p99 | Longest |\n|---|---|---|---|\n", players);
    for (const auto& [what, tally] : {std::pair<const char*, const Tally&>{"first page (10)", top},
                                      {"deep page (start up to 10,000)", deep},
                                      {"own place", own},
                                      {"statistic write (own commit)", writes}}) {
        const Figures f = figures_of(tally, 1);
        std::printf("| %s | %.3f ms | %.3f ms | %.2f ms |\n", what, f.p50, f.p99, f.longest);
    }
    // The same writes queued all at once, so the writing thread takes them in batches, as under
    // load: its cost a write when it never waits.
    std::atomic<long> left{kCalls};
    std::atomic<long> failed_writes{0};
    const auto queued = Clock::now();
    for (int i = 0; i < kCalls; ++i) {
        std::snprintf(id, sizeof id, "seed%09ld", 1 + (i * 6073L) % players);
        const std::int32_t level = 1 + static_cast<std::int32_t>((i * 59L) % 200);
        store->set_statistics_later(id, {{.name = "LevelPlayer", .value = level}},
                                    1'790'001'000 + i / 50,
                                    [&](const backend::StoreStatus& status) {
                                        if (!status.ok()) ++failed_writes;
                                        --left;
                                    });
    }
    while (left > 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
    std::printf("statistic writes queued together: %.1f us a write\n",
                std::chrono::duration<double, std::micro>(Clock::now() - queued).count() / kCalls);
    failures += failed_writes;
    std::printf("failed calls: %ld\n", failures);
    return failures == 0 ? 0 : 1;
}

int attack(int seconds) {
    backend::testing::ScratchFolder folder;
    ServerProcess server(folder.path(), "attacked",
                         {"--db", (folder.path() / "attacked.db").string()});
    const int port = server.port();
    if (port == 0) return 1;
    const Target target{.port = port};
    std::atomic<bool> stop{false};
    std::atomic<long> flood_requests{0};
    std::atomic<long> most_batches{0};  // of one request, before the front cut it off

    // Kept in this vector until the function returns, so the connections are held for the whole
    // measurement. It is declared after `server` and thus destroyed before it.
    std::vector<backend::testing::RawConnection> idle;
    for (int i = 0; i < 200; ++i) idle.emplace_back(port);
    std::vector<std::thread> attackers;
    for (int i = 0; i < 16; ++i) {
        attackers.emplace_back([&] {
            // One header line every 4 s, reconnecting whenever the front closes the socket.
            while (!stop) {
                backend::testing::RawConnection slow(port);
                slow.send("GET /health HTTP/1.1\r\nHost: x\r\n");
                while (!stop && slow.send("X-Slow: 1\r\n")) {
                    // The 4 seconds are slept in 40 slices of 100 ms, so the thread notices `stop`
                    // soon and the join at the end is short.
                    for (int t = 0; t < 40 && !stop; ++t) std::this_thread::sleep_for(100ms);
                }
            }
        });
    }
    std::string batch;
    // One batch is 1000 header lines; sending it 1000 times makes the million headers of one
    // request.
    for (int i = 0; i < 1000; ++i) batch += "X-Header-" + std::to_string(i) + ": value\r\n";
    for (int i = 0; i < 8; ++i) {
        attackers.emplace_back([&] {
            // A million headers a request, over and over.
            while (!stop) {
                backend::testing::RawConnection flood(port);
                flood.send("POST /v1/login HTTP/1.1\r\nHost: x\r\n");
                // Counts the batches that send() took, so it reads directly as thousands of
                // headers. That is also the unit in the report.
                long b = 0;
                while (b < 1000 && !stop && flood.send(batch)) ++b;
                // Counts every request that was begun, including those cut off early or ended by
                // `stop`.
                ++flood_requests;
                long seen = most_batches;
                // Raises the shared maximum without a lock. When another thread changes it first,
                // the exchange loads the new value into `seen` and the test repeats: with b = 40
                // and a new maximum of 50 the loop ends and 50 stays.
                while (b > seen && !most_batches.compare_exchange_weak(seen, b)) {
                }
            }
        });
    }
    // Gives the attacking threads time to connect, so the first samples are already taken under
    // load.
    std::this_thread::sleep_for(500ms);
    Tally normal;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(10, 0);
    // One client sends one login at a time with a 20 ms pause, so 20 seconds give at most about
    // 1000 samples.
    while (Clock::now() < end) {
        const auto begin = Clock::now();
        const auto r =
            client.Post("/v1/login", R"({"custom_id":"normal-player-1"})", "application/json");
        normal.latency_ms.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
        if (!r || r->status != 200) ++normal.errors;
        std::this_thread::sleep_for(20ms);
    }
    // Both values are read while the attack is still running and the server is alive. The peak
    // covers the process's whole life, start-up included.
    const double peak = server.memory_mib("VmHWM:");
    const double now = server.memory_mib("VmRSS:");
    stop = true;
    // The threads use local variables by reference, so they must have ended before the function
    // returns.
    for (auto& t : attackers) t.join();
    const Figures f = figures_of(normal, seconds);
    std::printf(
        "normal logins during the attack: %zu, p50 %.2f ms, p99 %.2f ms, longest %.1f ms, "
        "errors %ld\nmillion-header requests: %ld, the most any sent before being cut off: %ld "
        "thousand headers (most of it into the kernel's buffers)\n"
        "service memory: peak %.1f MiB, at the end %.1f MiB\n",
        normal.latency_ms.size(), f.p50, f.p99, f.longest, f.errors, flood_requests.load(),
        most_batches.load(), peak, now);
    // Passes only if no normal login failed, the slowest took less than 100 ms and the peak stayed
    // below 100 MiB.
    return f.errors == 0 && f.longest < 100 && peak < 100 ? 0 : 1;
}

// 3000 idle sockets from 127.0.0.2 that reconnect whenever the service closes them, against
// one service process with `extra` flags; meanwhile 16 connections of the real mix from
// 127.0.0.1 and a health check from 127.0.0.3 every 50 ms. True when the targets hold.
bool idle_sockets_against(const std::vector<std::string>& extra, const char* what, int seconds) {
    backend::testing::ScratchFolder folder;
    std::vector<std::string> flags{"--db", (folder.path() / "idle.db").string()};
    flags.insert(flags.end(), extra.begin(), extra.end());
    ServerProcess server(folder.path(), "idle", flags);
    const int port = server.port();
    if (port == 0) return false;
    std::atomic<bool> stop{false};
    std::atomic<long> reconnects{0};
    std::vector<std::thread> attackers;
    for (int t = 0; t < 30; ++t) {
        attackers.emplace_back([&] {
            std::vector<backend::testing::RawConnection> held;
            for (int i = 0; i < 100; ++i) held.emplace_back(port, "127.0.0.2");
            while (!stop) {
                for (auto& c : held) {
                    if (stop) break;
                    if (c.connected() && !c.closed_within(2ms)) continue;
                    c = backend::testing::RawConnection(port, "127.0.0.2");
                    ++reconnects;
                }
            }
        });
    }
    std::this_thread::sleep_for(1s);
    std::atomic<long> probes{0};
    std::atomic<long> answered{0};
    std::thread prober([&] {
        while (!stop) {
            backend::testing::RawConnection check(port, "127.0.0.3");
            ++probes;
            if (check.send("GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n") &&
                check.receive(2000ms).find("200 OK") != std::string::npos) {
                ++answered;
            }
            std::this_thread::sleep_for(50ms);
        }
    });
    const Figures normal = run_load({Target{.port = port}}, 16, Mix::real, seconds);
    stop = true;
    prober.join();
    for (auto& t : attackers) t.join();
    std::printf(
        "%s: normal requests %.0f/s, p50 %.2f ms, p99 %.2f ms, longest %.1f ms, errors %ld; "
        "health checks answered %ld of %ld; the idle sockets reconnected %ld times\n",
        what, normal.per_second, normal.p50, normal.p99, normal.longest, normal.errors,
        answered.load(), probes.load(), reconnects.load());
    std::fflush(stdout);
    return normal.errors == 0 && normal.p99 < 50 && answered == probes;
}

int attack_idle(int seconds) {
    const bool capped = idle_sockets_against({}, "with the per-address cap (128)", seconds);
    (void)idle_sockets_against({"--max-connections-per-address", "0"}, "without it", seconds);
    return capped ? 0 : 1;
}

int kill_one(int seconds) {
    const std::string conninfo = postgres_or_exit();
    backend::testing::ScratchFolder folder;
    // Both instances work on the same database, which is what lets a client go on at the other
    // one.
    auto a = std::make_unique<ServerProcess>(folder.path(), "a",
                                             std::vector<std::string>{"--postgres", conninfo});
    ServerProcess b(folder.path(), "b", {"--postgres", conninfo});
    const Target ta{.port = a->port()};
    const Target tb{.port = b.port()};
    constexpr int kPlayers = 32;

    // Each client: one player, statistic values counting up; the last value acknowledged with
    // a 200 must be what the database holds at the end (or the one after it, sent unanswered).
    struct Client {
        std::string player_id;
        std::string ticket;
        // -1 means that no write was acknowledged; the values themselves start at 0.
        int acknowledged = -1;
        // Set before each request. A write whose answer was lost may or may not have been stored,
        // so the check at the end accepts this value as well.
        int attempted = -1;
        long errors = 0;
        // At most 1 per client, since only a client still on the first instance can move. It
        // counts the switch itself, not a later success.
        long moved_with_ticket = 0;
        long refused_tickets = 0;
    };
    // Each thread changes only its own element, and the vector keeps its size, so no lock is
    // needed until the joins.
    std::vector<Client> clients(kPlayers);
    std::atomic<bool> a_alive{true};
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (int i = 0; i < kPlayers; ++i) {
        threads.emplace_back([&, i] {
            Client& me = clients[static_cast<std::size_t>(i)];
            // Even numbers start on the first instance and odd ones on the second, 16 players
            // each.
            bool on_a = i % 2 == 0;
            auto connect = [&](const Target& t) {
                auto c = std::make_unique<httplib::Client>(t.host, t.port);
                c->set_read_timeout(5, 0);
                c->set_connection_timeout(2, 0);
                return c;
            };
            auto client = connect(on_a ? ta : tb);
            const auto login = client->Post(
                "/v1/login", json{{"custom_id", "kill-test-" + std::to_string(i)}}.dump(),
                "application/json");
            // A client whose login fails stops here with one error and no writes.
            if (!login || login->status != 200) {
                ++me.errors;
                return;
            }
            const json answer = json::parse(login->body);
            me.player_id = answer["player_id"];
            me.ticket = answer["session_ticket"];
            // The value also goes up after a failed write, so no value is sent twice: if 41 was
            // acknowledged and 42 failed, the next one is 43.
            for (int value = 0; Clock::now() < end; ++value) {
                me.attempted = value;
                const auto r = client->Post(
                    "/v1/statistics", {{"Authorization", "Bearer " + me.ticket}},
                    json{{"statistics", {{{"name", "LevelPlayer"}, {"value", value}}}}}.dump(),
                    "application/json");
                if (r && r->status == 200) {
                    me.acknowledged = value;
                } else if (r && r->status == 401) {
                    // Kept apart from the other errors because a refused ticket fails the run,
                    // while requests lost in the kill are expected.
                    ++me.refused_tickets;
                } else {
                    ++me.errors;
                    // A failure while the first instance is still meant to be up counts as an
                    // error but does not move the client.
                    if (on_a && !a_alive) {
                        // What a load balancer does: the next try goes to the other instance,
                        // with the same ticket.
                        on_a = false;
                        client = connect(tb);
                        ++me.moved_with_ticket;
                    }
                }
            }
        });
    }
    // 500 ms for each second of the run is half of it: 6 seconds give 3000 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(seconds * 500));
    // Cleared before the kill, so a client whose request fails because of the kill already sees
    // the flag and moves at once.
    a_alive = false;
    a->kill_hard();
    for (auto& t : threads) t.join();

    std::string error;
    // Reads the database directly instead of asking the surviving instance, so the check does not
    // depend on what that process answers.
    auto store = backend::PostgresPlayerStore::open(conninfo, 1, error);
    if (!store) {
        std::fprintf(stderr, "server_targets: %s\n", error.c_str());
        return 1;
    }
    long lost = 0;
    long acknowledged = 0;
    long moved = 0;
    long refused = 0;
    long errors = 0;
    for (const Client& c : clients) {
        // The test writes one statistic per player, so the first entry is the one to compare. A
        // failed lookup or a player without statistics gives -1, which equals `acknowledged` if
        // nothing was ever confirmed.
        const auto details = store->player(c.player_id);
        const int stored = details.ok() && details.value && !details.value->statistics.empty()
                               ? details.value->statistics[0].value
                               : -1;
        // With 41 acknowledged and 42 attempted, a stored 41 or 42 is accepted and 40 counts as
        // lost. This counts players, not single writes.
        if (stored != c.acknowledged && stored != c.attempted) ++lost;
        // Values start at 0, so a last acknowledged 41 adds 42, and -1 adds nothing.
        acknowledged += c.acknowledged + 1;
        moved += c.moved_with_ticket;
        refused += c.refused_tickets;
        errors += c.errors;
    }
    std::printf(
        "acknowledged writes: %ld, lost: %ld; clients that moved to the other instance with "
        "their ticket: %ld, tickets refused: %ld; failed requests (in flight at the kill): "
        "%ld\n",
        acknowledged, lost, moved, refused, errors);
    // Failed requests are only reported; lost writes or refused tickets make the status 1.
    return lost == 0 && refused == 0 ? 0 : 1;
}

// One instance on SQLite killed with SIGKILL `kills` times under writes, restarted on the
// same file each time: every acknowledged write must be in the file at the end.
int kill_sqlite(int kills) {
    backend::testing::ScratchFolder folder;
    // Shared by all rounds, so each start has to cope with the file as the last kill left it.
    const auto file = folder.path() / "killed.db";
    constexpr int kPlayers = 16;
    struct Player {
        // Stays the same in every round, so each login after a restart names the same device
        // again.
        std::string device;
        std::string player_id;
        int acknowledged = -1;
        int attempted = -1;
    };
    std::vector<Player> players(kPlayers);
    for (int i = 0; i < kPlayers; ++i) players[i].device = "sqlite-kill-" + std::to_string(i);
    // Added to by all the threads and summed over all rounds, unlike the player fields, which
    // start again in each round.
    std::atomic<long> acknowledged{0};
    long lost = 0;
    for (int round = 0; round < kills; ++round) {
        {
            // This inner block limits the server's life: the process is gone and the threads are
            // joined before the file is opened below.
            ServerProcess server(folder.path(), "killed", {"--db", file.string()});
            const int port = server.port();
            if (port == 0) return 1;
            std::atomic<bool> stop{false};
            std::vector<std::thread> threads;
            for (int i = 0; i < kPlayers; ++i) {
                // Each round counts from its own million: round 0 from 0, round 2 from 2,000,000.
                // A value left from an earlier round therefore cannot pass for one of this round.
                threads.emplace_back([&, i, first = round * 1'000'000] {
                    Player& me = players[static_cast<std::size_t>(i)];
                    // Forgets the previous round, so a player whose login fails now stays at -1
                    // and is left out of the check.
                    me.acknowledged = me.attempted = -1;
                    httplib::Client c("127.0.0.1", port);
                    c.set_read_timeout(5, 0);
                    const auto login = c.Post("/v1/login", json{{"custom_id", me.device}}.dump(),
                                              "application/json");
                    if (!login || login->status != 200) return;
                    const json answer = json::parse(login->body);
                    me.player_id = answer["player_id"];
                    const httplib::Headers auth{
                        {"Authorization", "Bearer " + answer["session_ticket"].get<std::string>()}};
                    for (int value = first; !stop; ++value) {
                        me.attempted = value;
                        const auto r = c.Post(
                            "/v1/statistics", auth,
                            json{{"statistics", {{{"name", "LevelPlayer"}, {"value", value}}}}}
                                .dump(),
                            "application/json");
                        // Stopping at the first failure keeps `attempted` at most one ahead of
                        // `acknowledged`, so only one write per player is in doubt.
                        if (!r || r->status != 200) break;  // the instance is gone
                        me.acknowledged = value;
                        ++acknowledged;
                    }
                });
            }
            // The product is taken modulo 300 before the addition: rounds 0, 1, 3 and 4 wait 700,
            // 797, 991 and 788 ms. The kills thus fall at different moments of the writing.
            std::this_thread::sleep_for(std::chrono::milliseconds(700 + 97 * round % 300));
            // Killed before `stop` is set, so that the clients are still writing when the process
            // dies.
            server.kill_hard();
            stop = true;
            for (auto& t : threads) t.join();
        }
        // What the file holds after this kill, before the next start writes anything.
        std::string error;
        // Opened anew in each round and closed at its end, before the next server starts on the
        // file.
        auto store = backend::SqlitePlayerStore::open(file, error);
        if (!store) {
            std::fprintf(stderr, "server_targets: %s\n", error.c_str());
            return 1;
        }
        for (const Player& p : players) {
            // Without an acknowledged write in this round there is no promise to check.
            if (p.acknowledged < 0) continue;
            const auto details = store->player(p.player_id);
            const int stored = details.ok() && details.value && !details.value->statistics.empty()
                                   ? details.value->statistics[0].value
                                   : -1;
            // The same rule as in kill_one, applied after every kill; a player can therefore add
            // to `lost` in more than one round.
            if (stored != p.acknowledged && stored != p.attempted) ++lost;
        }
    }
    std::printf("SQLite, %d kills under writes: %ld acknowledged writes, lost: %ld\n", kills,
                acknowledged.load(), lost);
    return lost == 0 ? 0 : 1;
}

// Items below 1, empty or not numeric become 1, so "1,,4" gives 1, 1, 4. An empty text gives an
// empty list.
std::vector<int> parse_list(const std::string& text) {
    std::vector<int> values;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) values.push_back(std::max(1, std::atoi(item.c_str())));
    return values;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(
            stderr,
            "usage: server_targets compare|scaling|ranks|seed|load|attack|attack-idle|kill|kill-sqlite "
            "[--seconds N] [--players N]\n");
        return 2;
    }
    const std::string mode = argv[1];
    int seconds = mode == "attack" ? 20 : mode == "kill" ? 6 : mode == "attack-idle" ? 10 : 5;
    int rounds = 3;
    int threads = 16;
    std::vector<int> instances{1, 2, 4};
    long players = 1'000'000;
    std::string store_kind = "sqlite";
    bool separate_process = false;
    int port = 0;
    int connections = 64;
    std::string mix = "real";
    std::string what = "service";
    std::string file;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--seconds") seconds = std::max(1, std::atoi(argv[i + 1]));
        if (flag == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
        if (flag == "--threads") threads = std::clamp(std::atoi(argv[i + 1]), 1, 256);
        if (flag == "--instances") instances = parse_list(argv[i + 1]);
        if (flag == "--players") players = std::max(1L, std::atol(argv[i + 1]));
        if (flag == "--store") store_kind = argv[i + 1];
        if (flag == "--process") separate_process = std::atoi(argv[i + 1]) != 0;
        if (flag == "--port") port = std::atoi(argv[i + 1]);
        if (flag == "--connections") connections = std::clamp(std::atoi(argv[i + 1]), 1, 1024);
        if (flag == "--mix") mix = argv[i + 1];
        if (flag == "--label") what = argv[i + 1];
        if (flag == "--db" || flag == "--port-file") file = argv[i + 1];
    }
    signal(SIGPIPE, SIG_IGN);
    if (mode == "compare") return compare(seconds, rounds, threads, players, separate_process);
    if (mode == "scaling") return scaling(instances, seconds, players);
    if (mode == "ranks") return ranks(players, store_kind);
    if (mode == "seed") return seed(players, file);
    if (mode == "bare") return bare(threads, file);
    if (mode == "load") return load(port, connections, mix, seconds, what);
    if (mode == "attack-idle") return attack_idle(seconds);
    if (mode == "attack") return attack(seconds);
    if (mode == "kill") return kill_one(seconds);
    if (mode == "kill-sqlite") return kill_sqlite(std::max(1, seconds));
    std::fprintf(stderr, "server_targets: unknown mode %s\n", mode.c_str());
    return 2;
}
