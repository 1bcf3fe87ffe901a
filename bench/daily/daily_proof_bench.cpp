// The daily proof's cost (figures go to server/README.md):
//
//   daily_proof_bench [--workers 4] [--proofs 600] [--seconds-of-battle 180]
//
// 1. Records battles of the bot on days from today until one lasts the given game time, then
//    proves its record again and again in this process: processor time per proof.
// 2. A service on loopback with that many proof workers: clients submit the record as fast as
//    it is proven while others read the main leaderboard; proofs per second, and the
//    leaderboard's latency with and without the proofs running.
#include <httplib.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "battle_bot.h"
#include "daily/daily_battle.h"
#include "daily/day.h"
#include "daily/replay.h"
#include "platform/engine.h"
#include "running_service.h"
#include "server/replay_pool.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

std::filesystem::path source(const char* folder) {
    return std::filesystem::path(GAME_SOURCE_ROOT) / folder;
}

// Counts the processor time of all threads of this process but not of child processes, and time
// spent waiting adds nothing.
double cpu_now() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Plays one day's battle to its end and returns the result the session kept. The day is set before
// the scene loads, and two more frames run before the result is read. If the session kept none, a
// default result comes back.
daily::DailyResult record_battle(int32_t day, bot::Strategy strategy) {
    platform::EngineConfig config;
    config.log_to_stderr = false;
    daily::BattleEngine battle = daily::make_battle_engine(config);
    platform::Engine& engine = *battle.engine;
    battle.session->day = day;
    engine.load_scene(battle.daily_scene);
    bot::Planner planner(strategy, 11);
    bot::play_battle(engine, planner);
    engine.run_frames(2);
    return battle.session->last.value_or(daily::DailyResult{});
}

// Takes its own copy, so sorting leaves the caller's samples in order. The index is cut to a whole
// number: ten samples at 0.5 give index 5, the sixth smallest, and at 0.99 index 9, the largest.
// The cap keeps p = 1 inside the list, and an empty list gives 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// Times are in milliseconds; count is the number of reads that succeeded.
struct Latency {
    double p50 = 0, p99 = 0;
    size_t count = 0;
};

// Reads the leaderboard over one connection for `seconds`.
Latency read_leaderboard(int port, const std::string& ticket, double seconds) {
    httplib::Client client("127.0.0.1", port);
    const httplib::Headers headers{{"Authorization", "Bearer " + ticket}};
    std::vector<double> ms;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    // One request at a time, the next sent only after the last was answered, so a slower service
    // also means fewer samples.
    while (Clock::now() < end && ms.size() < 200000) {
        const auto t0 = Clock::now();
        auto r = client.Get("/v1/leaderboard?count=10", headers);
        // A failed read leaves no sample and is tried again at once, until the time is up.
        if (!r || r->status != 200) continue;
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return {percentile(ms, 0.5), percentile(ms, 0.99), ms.size()};
}

}  // namespace

int main(int argc, char** argv) {
    int workers = 4;
    int proofs = 600;
    double battle_seconds = 180;
    // Options come in pairs of name and value; a last name without its value is ignored, and so is
    // an unknown pair.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--workers")) workers = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--proofs")) proofs = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--seconds-of-battle")) battle_seconds = std::atof(argv[i + 1]);
    }

    // 1. One long battle, proven in this process.
    daily::DailyResult run;
    // Tries up to 30 days with both strategies and keeps the longest battle so far. The inner
    // break leaves only the strategies, so the test is repeated for the days. If no battle is long
    // enough, the longest one found is used.
    for (int32_t day = daily::today(); day < daily::today() + 30; ++day) {
        for (bot::Strategy s : {bot::Strategy::Strong, bot::Strategy::Medium}) {
            daily::DailyResult r = record_battle(day, s);
            if (r.end.game_seconds > run.end.game_seconds) run = r;
            if (run.end.game_seconds >= battle_seconds) break;
        }
        if (run.end.game_seconds >= battle_seconds) break;
    }
    const std::string text = daily::encode(run.record);
    std::printf(
        "battle: day %s, %.0f s of game time, %u frames, %zu events, %s, score %d, "
        "record %zu bytes of text\n",
        daily::day_text(run.record.day).c_str(), run.end.game_seconds, run.record.frames,
        run.record.events.size(), run.end.won ? "won" : "lost", run.record.score, text.size());
    // Made once, outside the timed part, so the figures hold the proofs and not the replayer's
    // construction.
    daily::Replayer replayer(source("content"), source("assets"));
    std::vector<double> cpu;
    for (int i = 0; i < 10; ++i) {
        const double t0 = cpu_now();
        const daily::Proof proof = replayer.prove(run.record);
        cpu.push_back(cpu_now() - t0);
        // A refused proof is reported, but its time stays among the ten.
        if (!proof.ok()) std::printf("  proof %d refused: %s\n", i, proof.reason.c_str());
    }
    std::printf("one proof: %.3f s of processor time (median of 10; best %.3f, worst %.3f)\n",
                percentile(cpu, 0.5), *std::min_element(cpu.begin(), cpu.end()),
                *std::max_element(cpu.begin(), cpu.end()));

    // 2. The service, on a clock in the battle's day: proofs per second beside the
    // leaderboard's latency.
    backend::testing::ScratchFolder folder;
    // The service's clock stands still at noon of the record's day, which may be later than today.
    // Day 20000 gives 1,728,000,000 + 43,200 seconds. The product is made in 64 bits because 32
    // would overflow from day 24856 on.
    const int64_t noon = int64_t{run.record.day} * 86400 + 12 * 3600;
    backend::testing::RunningService service(folder.path() / "backend.db",
                                             backend::testing::unlimited_settings(),
                                             [noon] { return noon; });
    if (!service.ok()) {
        std::printf("service: %s\n", service.error().c_str());
        return 1;
    }
    // Four waiting places a worker: 4 workers give 16, while the 8 submitters below have at most
    // one request each under way.
    backend::ReplayPool pool({.worker = DEZHBAN_REPLAY_PATH,
                              .content_dir = source("content"),
                              .assets_dir = source("assets"),
                              .workers = workers,
                              .queue_limit = static_cast<size_t>(workers) * 4});
    service.service().set_replay_pool(&pool);
    httplib::Client client("127.0.0.1", service.port());
    std::vector<std::string> tickets;
    // Eight players, each with a device id of its own: the first ticket is for the leaderboard
    // reader, the other seven for the submitters.
    for (int i = 0; i < 8; ++i) {
        char device[40];
        std::snprintf(device, sizeof device, "%032x", 0xDA11 + i);
        auto r = client.Post("/v1/login", json{{"custom_id", device}}.dump(), "application/json");
        tickets.push_back(json::parse(r ? r->body : "{}").value("session_ticket", ""));
    }
    const int port = service.port();
    // The baseline, taken before any submitter starts.
    const Latency quiet = read_leaderboard(port, tickets[0], 3);

    std::atomic<int> proven{0}, refused{0}, busy{0}, left{proofs};
    std::atomic<bool> proving{true};
    Latency loaded;
    // Reads from about 0.3 to 2.8 seconds after the start. The thread alone writes loaded, and
    // main reads it only after the join.
    std::thread reader([&] {
        // Measured while the proofs run.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        loaded = read_leaderboard(port, tickets[0], 2.5);
    });
    const auto t0 = Clock::now();
    std::vector<std::thread> submitters;
    // Twice as many clients as workers, so that a new record is at hand when a worker finishes
    // one.
    for (int c = 0; c < workers * 2; ++c)
        submitters.emplace_back([&, c] {
            httplib::Client one("127.0.0.1", port);
            one.set_read_timeout(30, 0);
            // Shares out tickets 1 to 7 in turn: client 0 takes 1, client 6 takes 7, client 7
            // takes 1 again. Ticket 0 stays with the reader.
            const httplib::Headers headers{
                {"Authorization", "Bearer " + tickets[1 + c % (tickets.size() - 1)]}};
            const std::string body = json{{"record", text}}.dump();
            // fetch_sub returns the value before the subtraction, so exactly `proofs` requests are
            // sent: whoever gets 1 sends the last, and those who get 0 or less stop. A busy answer
            // uses up its turn and is not retried.
            while (left.fetch_sub(1) > 0) {
                auto r = one.Post("/v1/daily/run", headers, body, "application/json");
                // No answer at all, such as a timeout, counts as refused.
                if (r && r->status == 200)
                    ++proven;
                else if (r && r->status == 503)
                    ++busy;
                else
                    ++refused;
            }
        });
    for (std::thread& t : submitters) t.join();
    // Taken before the reader is joined, so the reader's remaining time does not lower the rate.
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    proving = false;
    reader.join();
    // The rate counts accepted proofs only, not the refused or busy ones.
    std::printf(
        "service, %d workers, %u cores: %d proofs in %.2f s = %.1f proofs a second "
        "(%d refused, %d answered busy)\n",
        workers, std::thread::hardware_concurrency(), proven.load(), wall, proven / wall,
        refused.load(), busy.load());
    std::printf(
        "leaderboard reads, one connection: quiet p50 %.2f ms p99 %.2f ms (%zu reads); "
        "beside the proofs p50 %.2f ms p99 %.2f ms (%zu reads)\n",
        quiet.p50, quiet.p99, quiet.count, loaded.p50, loaded.p99, loaded.count);
    return 0;
}
