// The service's daily requests over loopback HTTP, with real proof workers: a proven record
// reaches the day's board and can be watched; a forged one, another day's, a broken one are
// refused with a clear answer; the pool stays bounded when its workers hang.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "daily/day.h"
#include "recorded_battle.h"
#include "running_service.h"
#include "server/replay_pool.h"

using nlohmann::json;

namespace daily {
namespace {

using backend::testing::ManualClock;
using backend::testing::RunningService;
using backend::testing::ScratchFolder;
using testing::kDay;
using testing::recorded_battle;

struct Answer {
    int status = 0;
    json body;
};

backend::ReplayPoolSettings pool_settings() {
    return {.worker = DEZHBAN_REPLAY_PATH,
            .content_dir = std::filesystem::path(GAME_SOURCE_ROOT) / "content",
            .assets_dir = std::filesystem::path(GAME_SOURCE_ROOT) / "assets",
            .workers = 2,
            .queue_limit = 8,
            // Room for a slow machine and the sanitizers: the limits have tests of their own.
            .cpu_seconds = 120,
            .wall_seconds = 240};
}

class DailyService : public ::testing::Test {
  protected:
    void SetUp() override {
        clock_.now = int64_t{kDay} * 86400 + 3600;
        service_ = std::make_unique<RunningService>(folder_.path() / "backend.db",
                                                    backend::testing::unlimited_settings(),
                                                    clock_.function());
        ASSERT_TRUE(service_->ok()) << service_->error();
        service_->service().set_replay_pool(&pool_);
        client_ = std::make_unique<httplib::Client>("127.0.0.1", service_->port());
        client_->set_read_timeout(20, 0);
    }
    void TearDown() override { service_->stop(); }

    Answer call(const std::string& method, const std::string& path, const json& body = {},
                const std::string& ticket = "") {
        httplib::Headers headers;
        if (!ticket.empty()) headers.emplace("Authorization", "Bearer " + ticket);
        auto result = method == "GET"
                          ? client_->Get(path.c_str(), headers)
                          : client_->Post(path.c_str(), headers, body.dump(), "application/json");
        if (!result) return {};
        return {result->status, json::parse(result->body, nullptr, false)};
    }
    std::string login(const std::string& device, const std::string& name) {
        const Answer a = call("POST", "/v1/login", json{{"custom_id", device}});
        const std::string ticket = a.body.value("session_ticket", "");
        call("POST", "/v1/display-name", json{{"display_name", name}}, ticket);
        return ticket;
    }
    Answer submit(const RunRecord& record, const std::string& ticket) {
        return call("POST", "/v1/daily/run", json{{"record", encode(record)}}, ticket);
    }

    ScratchFolder folder_;
    ManualClock clock_;
    backend::ReplayPool pool_{pool_settings()};
    std::unique_ptr<RunningService> service_;
    std::unique_ptr<httplib::Client> client_;
};

TEST_F(DailyService, AProvenRunReachesTheBoardAndCanBeWatched) {
    const RunRecord& run = recorded_battle().record;
    const std::string ticket = login("0123456789abcdef0123456789abcdef", "رستم");
    const Answer proven = submit(run, ticket);
    ASSERT_EQ(proven.status, 200) << proven.body.dump();
    EXPECT_EQ(proven.body["score"], run.score);
    EXPECT_EQ(proven.body["day"], "2027-01-03");

    // A lower score of the same day is proven but keeps the best.
    const std::string other = login("fedcba9876543210fedcba9876543210", "سهراب");
    ASSERT_EQ(submit(run, other).status, 200);

    const Answer board = call("GET", "/v1/daily/board?day=2027-01-03", {}, ticket);
    ASSERT_EQ(board.status, 200) << board.body.dump();
    ASSERT_EQ(board.body["entries"].size(), 2u);
    EXPECT_EQ(board.body["entries"][0]["value"], run.score);
    EXPECT_EQ(board.body["player"]["display_name"], "رستم");
    // Today's board when no day is named; another day's is empty.
    EXPECT_EQ(call("GET", "/v1/daily/board", {}, ticket).body["entries"].size(), 2u);
    EXPECT_TRUE(call("GET", "/v1/daily/board?day=2027-01-04", {}, ticket).body["entries"].empty());

    const std::string id = proven.body.contains("player_id")
                               ? proven.body["player_id"].get<std::string>()
                               : board.body["player"]["player_id"].get<std::string>();
    const Answer watched = call("GET", "/v1/daily/best-run?day=2027-01-03&player=" + id, {}, other);
    ASSERT_EQ(watched.status, 200) << watched.body.dump();
    std::string error;
    const auto back = decode(watched.body["record"].get<std::string>(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, run);
    EXPECT_EQ(call("GET", "/v1/daily/best-run?day=2027-01-02&player=" + id, {}, other).status, 404);
}

TEST_F(DailyService, ForgedOrClosedRecordsAreRefusedWithAClearAnswer) {
    const RunRecord& run = recorded_battle().record;
    const std::string ticket = login("0123456789abcdef0123456789abcdef", "گیو");
    RunRecord forged = run;
    forged.score += 500;
    const Answer refused = submit(forged, ticket);
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(refused.body["error"], "not_proven");
    RunRecord other_content = run;
    other_content.content_version ^= 0x10;
    EXPECT_EQ(submit(other_content, ticket).body["error"], "not_proven");

    const Answer garbage = call("POST", "/v1/daily/run", json{{"record", "AAAA%%%"}}, ticket);
    EXPECT_EQ(garbage.status, 422);
    EXPECT_EQ(garbage.body["error"], "bad_record");
    EXPECT_EQ(call("POST", "/v1/daily/run", json{{"score", 10000}}, ticket).status, 400);
    EXPECT_EQ(call("POST", "/v1/daily/run", json{{"record", encode(run)}}).status, 401);

    // Three days on, the day's challenge is closed; the day before is still open.
    clock_.now += 3 * 86400;
    EXPECT_EQ(submit(run, ticket).body["error"], "day_closed");
    clock_.now -= 2 * 86400;
    EXPECT_EQ(submit(run, ticket).status, 200);
    // Nothing refused reached the board.
    const Answer board = call("GET", "/v1/daily/board?day=2027-01-03", {}, ticket);
    ASSERT_EQ(board.body["entries"].size(), 1u);
    EXPECT_EQ(board.body["entries"][0]["value"], run.score);
}

// A worker that never answers is killed at its time limit, and a full queue refuses at once.
TEST(ReplayPool, HungWorkersAreStoppedAndTheQueueIsBounded) {
    ScratchFolder folder;
    const auto hang = folder.path() / "hang.sh";
    std::ofstream(hang) << "#!/bin/sh\nexec sleep 30\n";
    chmod(hang.c_str(), 0700);
    backend::ReplayPool pool({.worker = hang, .workers = 1, .queue_limit = 1, .wall_seconds = 0.3});
    std::mutex mutex;
    std::condition_variable done;
    std::vector<std::string> verdicts;
    int accepted = 0;
    for (int i = 0; i < 4; ++i)
        accepted += pool.submit("record", [&](backend::ReplayAnswer a) {
            std::lock_guard lock(mutex);
            verdicts.push_back(a.verdict);
            done.notify_all();
        });
    // One at the worker and one waiting, at most.
    EXPECT_GE(accepted, 1);
    EXPECT_LE(accepted, 2);
    std::unique_lock lock(mutex);
    done.wait_for(lock, std::chrono::seconds(10),
                  [&] { return verdicts.size() == static_cast<size_t>(accepted); });
    ASSERT_EQ(verdicts.size(), static_cast<size_t>(accepted));
    for (const std::string& v : verdicts) EXPECT_EQ(v, "failed");
}

// One record asked of a pool of one `worker` that may take `wall_seconds`; the pool has ended,
// and its worker with it, when this returns. Nothing when no answer came.
std::optional<backend::ReplayAnswer> ask_one_worker(const std::filesystem::path& worker,
                                                    double wall_seconds) {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<backend::ReplayAnswer> answer;
    backend::ReplayPool pool({.worker = worker, .workers = 1, .wall_seconds = wall_seconds});
    const bool queued = pool.submit("record", [&](backend::ReplayAnswer a) {
        std::lock_guard lock(mutex);
        answer = a;
        done.notify_all();
    });
    if (!queued) return std::nullopt;
    std::unique_lock lock(mutex);
    done.wait_for(lock, std::chrono::duration<double>(wall_seconds + 10),
                  [&] { return answer.has_value(); });
    return answer;
}

// A worker killed at its time limit cleans up nothing itself: the data folder the service gave
// it is removed by the service.
TEST(ReplayPool, AKilledWorkersDataFolderIsRemoved) {
    ScratchFolder folder;
    const auto seen = folder.path() / "seen";
    const auto hang = folder.path() / "hang.sh";
    std::ofstream(hang) << "#!/bin/sh\necho \"$4\" > " << seen << "\ntouch \"$4/left\"\n"
                        << "exec sleep 30\n";
    chmod(hang.c_str(), 0700);
    const std::optional<backend::ReplayAnswer> answer = ask_one_worker(hang, 0.5);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->verdict, "failed");
    std::string given;
    std::getline(std::ifstream(seen), given);
    ASSERT_FALSE(given.empty()) << "the worker was given a data folder";
    EXPECT_FALSE(std::filesystem::exists(given)) << given << " was left behind";
}

// A worker gets its two pipes and the standard error, and none of the service's other
// descriptors (a client's socket, the data files): one that lived on in the worker would keep
// a closed connection open for as long as the worker runs.
TEST(ReplayPool, WorkersInheritNoDescriptorOfTheService) {
    ScratchFolder folder;
    const int opened = ::open((folder.path() / "held").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(opened, 0);
    const int held = fcntl(opened, F_DUPFD, 200);  // clear of the shell's own descriptors
    ::close(opened);
    ASSERT_GE(held, 200);
    ASSERT_EQ(fcntl(held, F_GETFD) & FD_CLOEXEC, 0);
    const auto probe = folder.path() / "probe.sh";
    std::ofstream(probe) << "#!/bin/sh\nwhile read line; do\n  if [ -e /proc/self/fd/" << held
                         << " ]; then echo 'proven 1'; else echo 'proven 0'; fi\ndone\n";
    chmod(probe.c_str(), 0700);
    const std::optional<backend::ReplayAnswer> answer = ask_one_worker(probe, 30);
    ::close(held);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->verdict, "proven");
    EXPECT_EQ(answer->replayed_score, 0) << "the worker holds descriptor " << held;
}

}  // namespace
}  // namespace daily
