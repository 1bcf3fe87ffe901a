// The network front as an attacker would use it: slow, idle, endless and oversized requests,
// more connections than allowed; and a data file that stops being writable under the service.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "raw_connection.h"
#include "running_service.h"

using nlohmann::json;
using namespace backend;
using namespace std::chrono_literals;
using backend::testing::RawConnection;
using backend::testing::RunningService;
using backend::testing::ScratchFolder;

namespace {

// Starts the real service and talks to it in two ways: raw sockets that send half a request, too
// much or nothing, and an ordinary HTTP client that checks whether others are still served. A test
// calls start with the limits it wants, opens raw connections, where needed waits until the front
// has counted them, and then looks at who is answered and who is closed. The second fixture logs
// in first; its tests then remove the data file, lock it or act out a full disk, to see which
// requests turn to 503.
class FrontTest : public ::testing::Test {
  protected:
    void start(FrontLimits limits = {}) {
        // The old service goes first, because assigning straight over it would open the new one on
        // the same data file while the old one still runs. The client is dropped before the server
        // it talks to.
        client_.reset();
        service_.reset();
        service_ = std::make_unique<RunningService>(
            folder_.path() / "backend.db", backend::testing::unlimited_settings(),
            seconds_since_epoch, AccessLog{}, std::nullopt, limits);
        ASSERT_TRUE(service_->ok()) << service_->error();
        client_ = std::make_unique<httplib::Client>("127.0.0.1", service_->port());
        client_->set_read_timeout(5, 0);
        client_->set_connection_timeout(5, 0);
    }
    int status(const std::string& path) {
        const auto r = client_->Get(path.c_str());
        return r ? r->status : 0;
    }
    // Waits (bounded) until the front holds `count` connections.
    bool open_connections_reach(std::size_t count) {
        // 500 rounds of 10 ms are about 5 seconds. Polling is needed because the front takes and
        // drops connections in its own time; the exact match serves for counting up as well as for
        // waiting until 0.
        for (int i = 0; i < 500; ++i) {
            if (service_->front().open_connections() == count) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    // Declared first, so destroyed last: the folder outlives the service that has files open in
    // it.
    ScratchFolder folder_;
    std::unique_ptr<RunningService> service_;
    std::unique_ptr<httplib::Client> client_;
};

// There is no blank line at the end, so the request stays unfinished until a test adds one.
constexpr std::string_view kRequestStart = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n";

TEST_F(FrontTest, SlowAndIdleClientsHoldNoThread) {
    start();
    // More slow clients than the front has threads, each mid-way through its headers, and
    // idle connections besides.
    std::vector<RawConnection> slow;
    // Twice as many as there are threads: if each held a thread until its headers were complete,
    // none would be left for /health.
    for (int i = 0; i < 2 * RunningService::kThreads; ++i) {
        slow.emplace_back(service_->port());
        ASSERT_TRUE(slow.back().send(kRequestStart));
    }
    std::vector<RawConnection> idle;
    for (int i = 0; i < 200; ++i) idle.emplace_back(service_->port());
    // Without this wait the health checks could run before the connections are in, and would prove
    // nothing.
    ASSERT_TRUE(open_connections_reach(slow.size() + idle.size()));

    for (int i = 0; i < 10; ++i) EXPECT_EQ(status("/health"), 200) << "request " << i;
    for (auto& c : slow) EXPECT_TRUE(c.send("X-Slow: 1\r\n")) << "the slow ones are still open";
}

TEST_F(FrontTest, ARequestMustArriveWholeWithinOneDeadline) {
    start({.request_deadline = 300ms});
    // A header line every 50 ms would satisfy any per-read timeout forever.
    RawConnection slow(service_->port());
    ASSERT_TRUE(slow.send(kRequestStart));
    // closed_within doubles as the pause between lines. 60 lines at 50 ms are 3 seconds, while the
    // deadline of 300 ms falls after about 6 lines.
    int lines = 0;
    while (lines < 60 && slow.send("X-Slow: 1\r\n") && !slow.closed_within(50ms)) ++lines;
    EXPECT_LT(lines, 60) << "closed before the client gave up";

    // Sends not a single byte, so the deadline has to run without waiting for a first one.
    RawConnection idle(service_->port());
    EXPECT_TRUE(idle.closed_within(3000ms)) << "an idle connection is closed too";
    EXPECT_EQ(status("/health"), 200);
}

TEST_F(FrontTest, HeadersAndBodiesOverTheirLimitsAreRefusedWhileReading) {
    start();
    struct Case {
        const char* what;
        std::string request;
        const char* status_line;
    };
    const std::string long_header = "X-Big: " + std::string(9000, 'a') + "\r\n";
    std::string many_headers;
    for (int i = 0; i < 1000; ++i) many_headers += "X-" + std::to_string(i) + ": b\r\n";
    std::string chunks;
    // 400 is hexadecimal: 20 chunks of 1024 bytes make 20480. No closing chunk of size 0 follows,
    // so the refusal has to come from the running total.
    for (int i = 0; i < 20; ++i) chunks += "400\r\n" + std::string(1024, ' ') + "\r\n";
    // The declared body sends one byte of its million, so its 413 has to come from the
    // Content-Length alone.
    const Case cases[] = {
        {"one long header", std::string(kRequestStart) + long_header + "\r\n", "HTTP/1.1 431"},
        {"a thousand headers", std::string(kRequestStart) + many_headers + "\r\n", "HTTP/1.1 431"},
        {"a declared body over the limit",
         "POST /v1/login HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000\r\n\r\n{", "HTTP/1.1 413"},
        {"chunks adding up over the limit",
         "POST /v1/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks,
         "HTTP/1.1 413"},
        {"not HTTP", "HELLO\r\n\r\n", "HTTP/1.1 400"},
    };
    for (const Case& c : cases) {
        RawConnection raw(service_->port());
        raw.send(c.request);  // the front may close before it has read everything
        const std::string answer = raw.receive(3000ms);
        EXPECT_EQ(answer.rfind(c.status_line, 0), 0u) << c.what << ": " << answer;
        const auto body = answer.find("\r\n\r\n");
        if (body != std::string::npos) {
            EXPECT_FALSE(
                json::parse(answer.substr(body + 4), nullptr, false).value("error", "").empty())
                << c.what << ": the refusal is the service's JSON error";
        }
    }
    EXPECT_EQ(status("/health"), 200);
}

TEST_F(FrontTest, AClientThatAsksBeforeSendingItsBodyIsToldToGoOn) {
    start();
    const std::string body = R"({"custom_id":"device-asks-first"})";
    // The headers go out first and the body is kept back; a front that silently waited for the
    // body here would leave both sides waiting.
    RawConnection raw(service_->port());
    ASSERT_TRUE(
        raw.send("POST /v1/login HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
                 "Content-Type: application/json\r\nContent-Length: " +
                 std::to_string(body.size()) + "\r\n\r\n"));
    EXPECT_EQ(raw.receive(1000ms).rfind("HTTP/1.1 100 Continue", 0), 0u);
    ASSERT_TRUE(raw.send(body));
    EXPECT_EQ(raw.receive(1000ms).rfind("HTTP/1.1 200", 0), 0u);
}

TEST_F(FrontTest, EndlessHeadersStopAtTheLimitNotAtTheClientsEnd) {
    start();
    RawConnection raw(service_->port());
    ASSERT_TRUE(raw.send(kRequestStart));
    const std::string batch = [] {
        std::string b;
        for (int i = 0; i < 1000; ++i) b += "X-Header-" + std::to_string(i) + ": value\r\n";
        return b;
    }();
    int batches = 0;  // a million headers at most
    while (batches < 1000 && raw.send(batch)) ++batches;
    // A send can still succeed after the front has closed, as the system buffers it, so the test
    // asks for fewer than 1000 batches and not for an exact number.
    EXPECT_LT(batches, 1000) << "the front closed the connection long before a million headers";
    EXPECT_EQ(status("/health"), 200);
    // raw is still open on this side, so 0 means that the front itself let go of it.
    EXPECT_TRUE(open_connections_reach(0));
}

TEST_F(FrontTest, ConnectionsBeyondTheCapAreClosedAtOnce) {
    start({.max_connections = 4, .health_check_connections = 0});
    std::vector<RawConnection> held;
    for (int i = 0; i < 4; ++i) held.emplace_back(service_->port());
    ASSERT_TRUE(open_connections_reach(4));
    RawConnection extra(service_->port());
    EXPECT_TRUE(extra.closed_within(500ms));
    for (auto& c : held) EXPECT_FALSE(c.closed_within(10ms)) << "the first four stay";
    held.clear();
    // The front notices the closed sockets a little later; a request sent before that could still
    // find the slots taken.
    ASSERT_TRUE(open_connections_reach(0));
    EXPECT_EQ(status("/health"), 200) << "room again once they leave";
}

TEST_F(FrontTest, OneAddressHoldsItsShareAndOthersStillGetIn) {
    // Three of eight places: when the fourth connection is refused the front still has room, so it
    // is the address's share that is used up.
    start({.max_connections = 8, .max_connections_per_address = 3});
    std::vector<RawConnection> greedy;
    for (int i = 0; i < 3; ++i) greedy.emplace_back(service_->port(), "127.0.0.2");
    ASSERT_TRUE(open_connections_reach(3));
    RawConnection fourth(service_->port(), "127.0.0.2");
    EXPECT_TRUE(fourth.closed_within(2000ms)) << "over its address's share";
    // Another address is served; and the greedy one gets a slot back when one of its own closes.
    EXPECT_EQ(status("/health"), 200);
    greedy.pop_back();
    ASSERT_TRUE(open_connections_reach(2));
    RawConnection again(service_->port(), "127.0.0.2");
    ASSERT_TRUE(again.send(std::string(kRequestStart) + "Connection: close\r\n\r\n"));
    EXPECT_NE(again.receive(2000ms).find("200 OK"), std::string::npos);
}

TEST_F(FrontTest, HealthChecksAreAnsweredWhileEverySlotIsHeld) {
    start({.max_connections = 4, .health_check_connections = 2});
    std::vector<RawConnection> held;
    for (int i = 0; i < 4; ++i) held.emplace_back(service_->port());
    ASSERT_TRUE(open_connections_reach(4));
    // Three probes through two spare slots: the third gets in only if finished probes give their
    // slots back.
    for (int probe = 0; probe < 3; ++probe) {  // one after another, each in a spare slot
        RawConnection check(service_->port());
        ASSERT_TRUE(check.send(std::string(kRequestStart) + "\r\n"));
        const std::string answer = check.receive(2000ms);
        EXPECT_NE(answer.find("200 OK"), std::string::npos) << answer;
        EXPECT_TRUE(check.closed_within(2000ms)) << "one request each beyond the cap";
    }
    RawConnection other(service_->port());
    ASSERT_TRUE(other.send("GET /v1/title-data HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    EXPECT_NE(other.receive(2000ms).find("503"), std::string::npos)
        << "only /health beyond the cap";
    // The spare slots are bounded too: idle sockets in them are closed at the short deadline.
    std::vector<RawConnection> idle;
    for (int i = 0; i < 2; ++i) idle.emplace_back(service_->port());
    RawConnection beyond(service_->port());
    EXPECT_TRUE(beyond.closed_within(2000ms));
    for (auto& c : idle) EXPECT_TRUE(c.closed_within(3000ms));
    // These connections are as idle as the ones in the spare slots, yet outlast them: the short
    // deadline is not theirs.
    for (auto& c : held) EXPECT_FALSE(c.closed_within(10ms)) << "ordinary slots keep theirs";
}

// The data file removed, locked by another process, or on a full disk: writes fail loudly
// (503, never 200 for a write that would be lost) and the health check says so.
class UnwritableStoreTest : public FrontTest {
  protected:
    // The login happens while the store still works, so that the tests hold a valid ticket when
    // they break the store afterwards.
    void SetUp() override {
        start();
        const auto login =
            client_->Post("/v1/login", R"({"custom_id":"device-12345678"})", "application/json");
        ASSERT_TRUE(login && login->status == 200);
        auth_ = {{"Authorization",
                  "Bearer " + json::parse(login->body)["session_ticket"].get<std::string>()}};
    }
    int write_status() {
        const auto r = client_->Post("/v1/statistics", auth_,
                                     R"({"statistics":[{"name":"LevelPlayer","value":3}]})",
                                     "application/json");
        return r ? r->status : 0;
    }
    int read_status() {
        const auto r = client_->Get("/v1/title-data", auth_);
        return r ? r->status : 0;
    }
    httplib::Headers auth_;
};

TEST_F(UnwritableStoreTest, ARemovedDataFileRefusesEveryLaterWrite) {
    ASSERT_EQ(write_status(), 200);
    // The write-ahead log and its shared memory file go along with the main file. On systems such
    // as Linux an open file can still be written after its name is removed, so writes could seem
    // to succeed and yet be lost.
    for (const char* name : {"backend.db", "backend.db-wal", "backend.db-shm"}) {
        std::filesystem::remove(folder_.path() / name);
    }
    EXPECT_EQ(write_status(), 503);
    EXPECT_EQ(status("/health"), 503);
    const auto login =
        client_->Post("/v1/login", R"({"custom_id":"device-87654321"})", "application/json");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 503) << "no ticket is handed out that would be forgotten";
}

TEST_F(UnwritableStoreTest, AWriteLockHeldElsewhereFailsWritesAndHealthButNotReads) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((folder_.path() / "backend.db").c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without writing anything.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(write_status(), 503);
    EXPECT_EQ(status("/health"), 503);
    EXPECT_EQ(read_status(), 200) << "readers do not wait for the writer";
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(status("/health"), 200);
    EXPECT_EQ(write_status(), 200);
}

TEST_F(UnwritableStoreTest, AWriteLockHeldBrieflyElsewhereIsWaitedFor) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((folder_.path() / "backend.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread release([other] {
        std::this_thread::sleep_for(100ms);  // well within the half second a write waits
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    });
    EXPECT_EQ(write_status(), 200);
    // Join before closing: the thread uses the same handle.
    release.join();
    sqlite3_close(other);
}

TEST_F(UnwritableStoreTest, AFullDiskFailsHealth) {
    // No disk has that much room, so a full one is acted out without filling anything; 0 then
    // lifts the demand. The new limit has to take effect without a restart.
    service_->sqlite_store()->set_min_free_bytes(std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(status("/health"), 503);
    service_->sqlite_store()->set_min_free_bytes(0);
    EXPECT_EQ(status("/health"), 200);
}

}  // namespace
