// The backend's load targets, each a mode of this program (figures go to server/README.md):
//
//   server_targets compare  [--seconds 5] [--rounds 3]
//       one instance on SQLite against a bare front answering the same three requests with
//       fixed bodies, at 16 and 64 connections, alternating so both see the same machine
//   server_targets scaling  --instances 1,2,4 [--seconds 5]       (needs DEZHBAN_TEST_POSTGRES)
//       logins, title data, statistic updates and leaderboard reads mixed over 64 connections,
//       spread over N service processes on one PostgreSQL database
//   server_targets attack   [--seconds 20]
//       200 idle connections, 16 clients sending a header line every 4 s and 8 clients sending
//       a million headers each, against one service process: the longest normal request and
//       the process's peak memory
//   server_targets kill-sqlite [--seconds KILLS]
//       one instance on SQLite killed with SIGKILL under writes KILLS times, restarted on the
//       same file: each player's last acknowledged value must be the stored one
//   server_targets kill     [--seconds 6]                           (needs DEZHBAN_TEST_POSTGRES)
//       two service processes under load, one killed with SIGKILL half-way: the clients move
//       to the other with their tickets; every acknowledged write must be in the database
//
// Run the PostgreSQL modes under tools/with-postgres.sh (PG_DURABLE=1 for real fsync).
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../../tests/server/raw_connection.h"
#include "../../tests/server/running_service.h"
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

enum class Mix { three, four };  // login/title/statistic, or those and leaderboard reads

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
    // The deadline is looked at only before a request, so the last one may end after it, at worst
    // by about the client's timeouts.
    for (long n = 0; Clock::now() < end; ++n) {
        const auto begin = Clock::now();
        // Counts the kinds besides the login: title data and statistics, plus the leaderboard for
        // Mix::four.
        const int kinds = mix == Mix::three ? 2 : 3;
        // The lambda gives all branches one result to time and check. Reading the login answer
        // happens inside it, so that parsing is part of the login's latency.
        const auto result = [&]() -> httplib::Result {
            if (n % 20 == 0) {
                const std::string device =
                    "load-" + std::to_string(worker) + "-" + std::to_string(n / 20 % 50);
                auto r = client.Post("/v1/login", json{{"custom_id", device}}.dump(),
                                     "application/json");
                if (r && r->status == 200) {
                    const json answer = json::parse(r->body, nullptr, false);
                    // An answer that is no object leaves the old ticket in use, while an object
                    // without session_ticket sets an empty one.
                    if (answer.is_object()) ticket = answer.value("session_ticket", "");
                }
                return r;
            }
            const httplib::Headers auth{{"Authorization", "Bearer " + ticket}};
            // Logins replace whatever kind would have been due at that n. With Mix::four, 60
            // requests make 3 logins and 19 of each other kind; with Mix::three, 20 requests make
            // 1 login, 9 title-data reads and 10 statistic updates.
            switch (n % kinds) {
                case 0:
                    return client.Get("/v1/title-data", auth);
                case 1:
                    return client.Post(
                        "/v1/statistics", auth,
                        json{{"statistics", {{{"name", "LevelPlayer"}, {"value", n % 200}}}}}
                            .dump(),
                        "application/json");
                default:
                    return client.Get("/v1/leaderboard?count=10", auth);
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
    // Starts the server and returns without waiting for it; port() does the waiting. The server
    // picks a free port and reports it through the port file, so `name` must differ between
    // processes that run at once in the same folder.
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
        // These pointers lead into the strings of `args`, which therefore must not change before
        // the spawn. The list ends with a null pointer, as posix_spawn requires.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // A failed spawn is not reported here: no port file appears, so port() waits its full time
        // and returns 0.
        if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    }
    // A copy would signal and reap the same process a second time.
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess() {
        // The check matters because kill() with -1 would signal every process this user may
        // signal. The wait has no time limit, so the destructor returns only when the server has
        // exited.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    int port() {
        // Tries for about 10 seconds, 1000 times 10 ms, opening the file anew each time because it
        // may not exist yet. 0 means that no port was ever reported.
        for (int i = 0; i < 1000; ++i) {
            std::ifstream in(port_file_);
            int port = 0;
            if (in >> port && port > 0) return port;
            std::this_thread::sleep_for(10ms);
        }
        return 0;
    }
    // Needs a process that was started and not yet killed. Reaping it here means it is really gone
    // on return, and setting pid_ to -1 keeps the destructor from signalling the number again.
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
            // `field` includes the colon, and the + 1 steps over the tab behind it. A line such as
            // "VmHWM:", a tab and "20480 kB" gives 20480 / 1024 = 20 MiB.
            if (line.rfind(field, 0) == 0)
                return std::atof(line.c_str() + std::strlen(field) + 1) / 1024;
        }
        // Reached when the process has no status file or the field is not in it.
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

int compare(int seconds, int rounds, int threads) {
    // Declared first so that it outlives the service whose data file it holds.
    backend::testing::ScratchFolder folder;
    // The bare front: the same requests' shapes answered with fixed bodies.
    const std::string ticket_answer = json{
        {"player_id", std::string(32, 'b')},
        {"session_ticket", std::string(64, 'a')},
        {"ticket_expires_at", 1},
        {"newly_created", false}}.dump();
    // Both ways of running a handler, so the service is held against the faster.
    const auto fixed = [&](const backend::HttpRequest& r) {
        // Only reads `ticket_answer`, so the threads of both fronts can run it at the same time.
        backend::HttpResponse res;
        if (r.path == "/v1/login")
            res.body = ticket_answer;
        else if (r.path == "/v1/title-data")
            res.body = R"({"data":{"Pack_Offone":"on","pack_Limited1":"off"}})";
        else
            res.body = R"({"updated":1})";
        return res;
    };
    // Here 16 handler threads answer behind 2 network threads; the front below has no handler
    // threads, so its network threads run the handler themselves.
    backend::HttpFront bare_pool(fixed, &backend::Service::refusal,
                                 backend::FrontLimits{.threads = 16, .network_threads = 2});
    backend::HttpFront bare_inline(fixed, &backend::Service::refusal,
                                   backend::FrontLimits{.threads = 0, .network_threads = threads});
    std::string error;
    // Binding before run() makes the ports known before any client connects.
    const Target pool_target{.port = bare_pool.bind("127.0.0.1", 0, error)};
    const Target inline_target{.port = bare_inline.bind("127.0.0.1", 0, error)};
    std::thread pool_thread([&] { bare_pool.run(); });
    std::thread inline_thread([&] { bare_inline.run(); });

    // Gets the same number of network threads as the inline front, so the two differ in the work
    // done per request and not in that setting.
    backend::testing::RunningService service(folder.path() / "load.db",
                                             backend::testing::unlimited_settings(),
                                             backend::seconds_since_epoch, {}, std::nullopt,
                                             backend::FrontLimits{.network_threads = threads});
    // Failing to seed only prints a message; the comparison still runs.
    if (!service.store().set_title_data("Pack_Offone", "on", 1).ok())
        std::fprintf(stderr, "the title data could not be seeded\n");
    const Target service_target{.port = service.port()};

    std::printf("| Server, connections | Requests/s | p50 | p99 | Longest | Errors |\n");
    std::printf("|---|---|---|---|---|---|\n");
    std::map<int, std::vector<double>> ratios;
    // Each round runs three loads at each of two connection counts, so the defaults take about 3 x
    // 2 x 3 x 5 = 90 seconds.
    for (int round = 0; round < rounds; ++round) {
        for (int connections : {16, 64}) {
            const std::string n = std::to_string(connections);
            const Figures p = run_load({pool_target}, connections, Mix::three, seconds);
            const Figures i = run_load({inline_target}, connections, Mix::three, seconds);
            const Figures s = run_load({service_target}, connections, Mix::three, seconds);
            print_row("bare, handler threads, " + n, p);
            print_row("bare, handlers inline, " + n, i);
            print_row("service, " + n, s);
            // Divides by the better of the two bare fronts in the same round: 45000 requests/s
            // against 50000 and 40000 gives 0.90.
            ratios[connections].push_back(s.per_second / std::max(p.per_second, i.per_second));
        }
    }
    for (auto& [connections, r] : ratios) {
        // With an even number of rounds, percentile takes the lower of the two middle ratios, not
        // their mean.
        std::printf("service / faster bare at %d connections: median %.2f (rounds:", connections,
                    percentile(r, 0.5));
        for (const double ratio : r) std::printf(" %.2f", ratio);
        std::printf(")\n");
    }
    // The run() calls return only after a stop, so the joins must follow. Destroying a thread
    // object that was not joined would end the program.
    bare_pool.stop();
    bare_inline.stop();
    pool_thread.join();
    inline_thread.join();
    // This mode only reports: failed requests show up in the table but do not change the exit
    // status.
    return 0;
}

int scaling(const std::vector<int>& counts, int seconds) {
    const std::string conninfo = postgres_or_exit();
    backend::testing::ScratchFolder folder;
    std::printf(
        "| Instances | Requests/s | p50 | p99 | Longest | Errors |\n|---|---|---|---|---|---|\n");
    long errors = 0;
    for (int count : counts) {
        // Held by pointer because a ServerProcess cannot be copied or moved. The vector dies at
        // the end of each pass, so one group has exited before the next starts.
        std::vector<std::unique_ptr<ServerProcess>> servers;
        std::vector<Target> targets;
        for (int i = 0; i < count; ++i) {
            // The names repeat from one count to the next, which works because the earlier servers
            // have exited and the constructor removes their old port files.
            servers.push_back(std::make_unique<ServerProcess>(
                folder.path(), "scale" + std::to_string(i),
                std::vector<std::string>{"--postgres", conninfo, "--threads", "16"}));
        }
        // Asked only after all servers were spawned, so that they start up side by side instead of
        // one after another.
        for (auto& s : servers) targets.push_back({.port = s->port()});
        // The number of connections stays at 64 whatever the instance count, so the rows differ
        // only in how many processes share the load.
        const Figures f = run_load(targets, 64, Mix::four, seconds);
        print_row(std::to_string(count), f);
        errors += f.errors;
    }
    return errors == 0 ? 0 : 1;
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
        std::fprintf(stderr, "usage: server_targets compare|scaling|attack|kill [--seconds N]\n");
        return 2;
    }
    const std::string mode = argv[1];
    // For kill-sqlite this number is the count of kills, 5 unless --seconds says otherwise.
    int seconds = mode == "attack" ? 20 : mode == "kill" ? 6 : 5;
    int rounds = 3;
    int threads = 16;
    std::vector<int> instances{1, 2, 4};
    // Flags are read as name and value pairs after the mode; an unknown name is passed over
    // together with its value.
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--seconds") seconds = std::max(1, std::atoi(argv[i + 1]));
        if (flag == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
        if (flag == "--threads") threads = std::clamp(std::atoi(argv[i + 1]), 1, 256);
        if (flag == "--instances") instances = parse_list(argv[i + 1]);
    }
    // Writing to a socket whose server was killed or has closed it would otherwise end this
    // program with SIGPIPE; now the write just fails. Set before any thread or server starts, and
    // the spawned servers inherit it.
    signal(SIGPIPE, SIG_IGN);
    if (mode == "compare") return compare(seconds, rounds, threads);
    if (mode == "scaling") return scaling(instances, seconds);
    if (mode == "attack") return attack(seconds);
    if (mode == "kill") return kill_one(seconds);
    if (mode == "kill-sqlite") return kill_sqlite(std::max(1, seconds));
    std::fprintf(stderr, "server_targets: unknown mode %s\n", mode.c_str());
    // Status 2 stands for wrong use, as opposed to 1 for a mode that ran and failed.
    return 2;
}
