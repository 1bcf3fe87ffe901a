// Load program for the backend service: several keep-alive connections on loopback, each
// logging in as its own devices and then mixing title-data reads and statistic updates with a
// fresh login every 20 requests. Prints requests per second, latency percentiles and errors.
//
//   load_test [--seconds 5] [--connections 4] [--url http://127.0.0.1:8470]
//
// Without --url it runs the real service in this process on a free loopback port, with a
// fresh data file and the rate limits off (the limits would otherwise refuse one address
// sending this much).
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "../../tests/server/running_service.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

// kKinds is no request kind but the number of them: it sizes the arrays in WorkerResult and bounds
// the report loop, so a new kind goes before it.
enum Kind { kLogin, kTitle, kStatistic, kKinds };
// Indexed by Kind, so the order here must follow the enum.
constexpr const char* kKindNames[] = {"login", "title-data", "statistic"};

struct WorkerResult {
    // Each worker writes to its own WorkerResult without a lock; main reads them only after
    // joining the threads.
    std::vector<double> latency_ms[kKinds];
    long errors[kKinds] = {};
};

struct Target {
    std::string host;
    int port = 0;
};

// The deadline is checked only between requests, so a worker can run past `end` by the length of
// its last request.
void work(const Target& target, int worker, Clock::time_point end, WorkerResult& out) {
    httplib::Client client(target.host, target.port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    client.set_read_timeout(10, 0);
    std::string ticket;
    long n = 0;
    // Times one request and returns its body, or an empty string on failure. Failed requests keep
    // their latency sample too, so they count towards the requests per second.
    const auto timed = [&](Kind kind, auto&& send) {
        const auto begin = Clock::now();
        auto result = send();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        out.latency_ms[kind].push_back(ms);
        if (!result || result->status != 200) {
            ++out.errors[kind];
            return std::string();
        }
        return result->body;
    };
    while (Clock::now() < end) {
        // Request 0 is a login, so a ticket has been asked for before any request that sends one.
        // Each block of 20 holds 1 login, 9 title-data reads (even n) and 10 statistic updates
        // (odd n).
        if (n % 20 == 0) {
            // Every worker cycles through 50 devices of its own: n = 980 logs in as number 49, and
            // n = 1000 is back at 0.
            const std::string device =
                "load-" + std::to_string(worker) + "-" + std::to_string(n / 20 % 50);
            const std::string body = timed(kLogin, [&] {
                return client.Post("/v1/login", json{{"custom_id", device}}.dump(),
                                   "application/json");
            });
            // With exceptions off, the empty body of a failed login parses to a discarded value.
            // That is not an object, so the worker carries on with its previous ticket.
            const json answer = json::parse(body, nullptr, false);
            if (answer.is_object() && answer.contains("session_ticket"))
                ticket = answer["session_ticket"];
        } else {
            const httplib::Headers auth{{"Authorization", "Bearer " + ticket}};
            if (n % 2 == 0) {
                timed(kTitle, [&] { return client.Get("/v1/title-data", auth); });
            } else {
                // n is odd here, so the value runs through the even numbers 2 to 200: n = 1 sends
                // 2, n = 199 sends 200 and n = 201 sends 2 again.
                const std::string body =
                    json{{"statistics", {{{"name", "LevelPlayer"}, {"value", n % 200 + 1}}}}}
                        .dump();
                timed(kStatistic, [&] {
                    return client.Post("/v1/statistics", auth, body, "application/json");
                });
            }
        }
        ++n;
    }
}

// Sorts the caller's vector in place, which main relies on for the maximum. The index is rounded
// down: with 100 samples, p = 0.99 gives 98.01 and so element 98. The empty check must come first
// because size() - 1 would wrap around.
double percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
    return v[index];
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 5;
    int connections = 4;
    std::string url;
    bool bare = false;
    int threads = 8;
    // --bare takes no value, so it is looked for apart from the name and value pairs below.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--bare") bare = true;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        // atoi gives 0 for text that is no number, which the lower bound turns into 1.
        if (flag == "--seconds")
            seconds = std::max(1, std::atoi(argv[i + 1]));
        else if (flag == "--connections")
            connections = std::clamp(std::atoi(argv[i + 1]), 1, 256);
        else if (flag == "--threads")
            threads = std::clamp(std::atoi(argv[i + 1]), 1, 256);
        else if (flag == "--url")
            url = argv[i + 1];
    }

    // Declared before the service so that it is destroyed after it: the service's data file lies
    // in this folder.
    backend::testing::ScratchFolder folder;
    std::unique_ptr<backend::testing::RunningService> service;
    std::unique_ptr<backend::HttpFront> bare_front;
    std::thread bare_thread;
    Target target;
    // --bare wins over --url when both are given. It measures the HTTP front with fixed answers,
    // without the service's own work.
    if (bare) {
        bare_front = std::make_unique<backend::HttpFront>(
            [](const backend::HttpRequest& r) {
                backend::HttpResponse res;
                if (r.path == "/v1/login") {
                    res.body =
                        R"({"player_id":"0123456789abcdef0123456789abcdef","session_ticket":")" +
                        std::string(64, 'a') + R"(","ticket_expires_at":1,"newly_created":false})";
                } else if (r.path == "/v1/title-data") {
                    res.body =
                        R"({"data":{"Pack_Offone":"on","pack_Limited1":"off","pack_Limited2":"off"}})";
                } else {
                    res.body = R"({"updated":1})";
                }
                return res;
            },
            &backend::Service::refusal, backend::FrontLimits{.network_threads = threads});
        std::string error;
        // Port 0 asks the system for a free port. The bind comes before the thread starts, so the
        // port is known before any worker connects.
        target = {"127.0.0.1", bare_front->bind("127.0.0.1", 0, error)};
        bare_thread = std::thread([&] { bare_front->run(); });
    } else if (url.empty()) {
        service = std::make_unique<backend::testing::RunningService>(
            folder.path() / "load.db", backend::testing::unlimited_settings(),
            backend::seconds_since_epoch, backend::AccessLog{}, std::nullopt,
            backend::FrontLimits{.network_threads = threads});
        if (!service->ok()) {
            std::fprintf(stderr, "load_test: %s\n", service->error().c_str());
            return 1;
        }
        target = {"127.0.0.1", service->port()};
        // Gives the title-data reads something to return; the bare front's fixed body holds the
        // same three keys and values.
        for (const char* key : {"Pack_Offone", "pack_Limited1", "pack_Limited2"}) {
            const backend::StoreStatus set = service->store().set_title_data(
                key, std::string_view(key) == "Pack_Offone" ? "on" : "off", 1);
            if (!set.ok()) {
                std::fprintf(stderr, "load_test: %s\n", set.error.c_str());
                return 1;
            }
        }
    } else {
        const auto colon = url.rfind(':');
        const auto start = url.find("://");
        if (start == std::string::npos || colon == std::string::npos || colon < start + 3) {
            std::fprintf(stderr, "load_test: --url must be http://HOST:PORT\n");
            return 2;
        }
        target = {url.substr(start + 3, colon - start - 3), std::atoi(url.c_str() + colon + 1)};
    }

    // Sized once before the threads start, because each worker holds a reference to its element
    // and a reallocation would leave it dangling.
    std::vector<WorkerResult> results(static_cast<std::size_t>(connections));
    std::vector<std::thread> workers;
    const auto begin = Clock::now();
    const auto end = begin + std::chrono::seconds(seconds);
    for (int w = 0; w < connections; ++w)
        workers.emplace_back(work, std::cref(target), w, end,
                             std::ref(results[static_cast<std::size_t>(w)]));
    for (auto& t : workers) t.join();
    if (bare_front) {
        // run() holds bare_thread until the front is stopped, so the stop has to come before the
        // join.
        bare_front->stop();
        bare_thread.join();
    }
    // Measured after the joins rather than taken from --seconds, so the rates also cover requests
    // that ended after the deadline.
    const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();

    std::vector<double> all;
    long total_errors = 0;
    std::printf("%d connections, %.1f s\n", connections, elapsed);
    for (int k = 0; k < kKinds; ++k) {
        std::vector<double> kind;
        long errors = 0;
        for (auto& r : results) {
            kind.insert(kind.end(), r.latency_ms[k].begin(), r.latency_ms[k].end());
            errors += r.errors[k];
        }
        all.insert(all.end(), kind.begin(), kind.end());
        total_errors += errors;
        const std::size_t count = kind.size();
        std::printf("%-11s %8zu requests  %8.0f/s  p50 %6.2f ms  p99 %6.2f ms  errors %ld\n",
                    kKindNames[k], count, static_cast<double>(count) / elapsed,
                    percentile(kind, 0.50), percentile(kind, 0.99), errors);
    }
    const std::size_t count = all.size();
    // Both percentiles are taken before the printf because all.back() is the maximum only once the
    // vector is sorted, and the order in which arguments are evaluated is not fixed.
    const double p50 = percentile(all, 0.50);
    const double p99 = percentile(all, 0.99);
    std::printf(
        "%-11s %8zu requests  %8.0f/s  p50 %6.2f ms  p99 %6.2f ms  max %6.2f ms  errors %ld\n",
        "all", count, static_cast<double>(count) / elapsed, p50, p99,
        all.empty() ? 0.0 : all.back(), total_errors);
    // A single failed request makes the exit status 1, so a script can tell a run with errors from
    // one without.
    return total_errors == 0 ? 0 : 1;
}
