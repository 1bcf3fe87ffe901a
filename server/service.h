// The backend service's requests, as JSON over HTTP, answered for whichever front reads them:
//
//   POST /v1/login         {"custom_id", "create_account"?, "want_profile"?} -> ticket, profile
//   GET  /v1/title-data                                       -> {"data": {key: value}}
//   POST /v1/statistics    {"statistics": [{"name", "value"}]}
//   POST /v1/display-name  {"display_name"}
//   POST /v1/user-data     {"data": {key: value}}
//   GET  /v1/leaderboard?statistic=LevelPlayer&start=0&count=10  -> page and own place
//   GET  /v1/leaderboard/me?statistic=LevelPlayer                 -> own place only
//   POST /v1/backup        {"values": {key: n}, "checksum"}          -> {"version", "saved_at"}
//   GET  /v1/backup        -> {"version", "checksum", "values", "saved_at"}; "values": null when
//   none POST /v1/transfer-code -> {"code", "expires_at"}: a new device may take the account over
//   POST /v1/transfer      {"code", "custom_id"}: no ticket; the device of custom_id takes it
//   POST /v1/daily/run     {"record"}  -> the record proven by replay, and the day's best
//   GET  /v1/daily/board?day=YYYY-MM-DD  -> the day's top ten and own place
//   GET  /v1/daily/best-run?day=YYYY-MM-DD&player=ID   -> that player's best record of the day
//   GET  /health
//
// Every /v1 request but the login and the transfer carries "Authorization: Bearer <session
// ticket>". Errors are
// {"error": code, "message": text} with a 4xx status for anything the client got wrong.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "server/http_message.h"
#include "server/player_store.h"
#include "server/rate_limiter.h"
#include "server/read_cache.h"

namespace backend {

class ReplayPool;

struct ServiceSettings {
    std::int64_t ticket_lifetime_seconds = 7 * 24 * 3600;
    std::size_t max_body_bytes = 16 * 1024;
    std::size_t max_user_data_keys = 64;  // held by one player
    std::size_t max_entries_per_write = 10;
    std::set<std::string, std::less<>> statistics{"LevelPlayer"};
    RateLimit per_address{.per_second = 20, .burst = 60};
    RateLimit per_player{.per_second = 5, .burst = 20};
    // How long a session or the title data read from the store is reused without asking it
    // again; 0 asks every time.
    std::int64_t read_cache_seconds = 1;
    // The one web origin (scheme, host and port) whose pages may call the service from a
    // browser; empty: none, and no cross-origin answer is given.
    std::string allowed_origin;
    // A transfer code works once, for this long. Tries to use one are limited per address and,
    // to bound guessing from many addresses, for the whole instance (server/README.md).
    std::int64_t transfer_code_seconds = 15 * 60;
    RateLimit transfer_tries_per_address{.per_second = 0.1, .burst = 5};
    RateLimit transfer_tries_per_instance{.per_second = 2, .burst = 20};
};

// One line per request: method, path, status, address. Never headers or bodies.
using AccessLog = std::function<void(std::string_view line)>;
using WallClock = std::function<std::int64_t()>;  // seconds since the epoch

std::int64_t seconds_since_epoch();

class Service {
  public:
    Service(PlayerStore& store, ServiceSettings settings, AccessLog log = {},
            WallClock now = seconds_since_epoch);
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Routes one request: address limit, the request's own checks, JSON errors, access log.
    // The answer goes to `reply`, at once or (for a write waiting for its commit) later from
    // the store's thread.
    void handle(const HttpRequest& request, Responder reply);
    // The JSON error for a status the front sets by itself (400, 404, 413, 431, 500, ...).
    static HttpResponse refusal(int status);
    // Where store failures are reported (they are answered 503); none by default.
    void set_problem_log(AccessLog log);
    // The workers that prove daily records; none: daily runs are answered 503.
    void set_replay_pool(ReplayPool* pool) { replays_ = pool; }

  private:
    void login(const HttpRequest& req, const Responder& finish);
    void title_data(const HttpRequest& req, HttpResponse& res);
    void statistics(const HttpRequest& req, const Responder& finish);
    void display_name(const HttpRequest& req, HttpResponse& res);
    void user_data(const HttpRequest& req, HttpResponse& res);
    void leaderboard(const HttpRequest& req, HttpResponse& res);
    void own_leaderboard_entry(const HttpRequest& req, HttpResponse& res);
    void health(const HttpRequest& req, HttpResponse& res);
    // In backup_requests.cpp.
    void save_backup(const HttpRequest& req, HttpResponse& res);
    void read_backup(const HttpRequest& req, HttpResponse& res);
    void transfer_code(const HttpRequest& req, HttpResponse& res);
    void transfer(const HttpRequest& req, HttpResponse& res);
    // The daily challenge, in daily_routes.cpp.
    void daily_run(const HttpRequest& req, const Responder& finish);
    void daily_board(const HttpRequest& req, HttpResponse& res);
    void daily_best_run(const HttpRequest& req, HttpResponse& res);
    void keep_daily_best(const std::string& player, std::int32_t day, std::int32_t score,
                         const std::string& record_text, HttpResponse& res);

    // The player of the request's ticket; on failure the response is already an error.
    std::optional<std::string> authenticate(const HttpRequest& req, HttpResponse& res);
    void store_unavailable(HttpResponse& res, std::string_view why);

    PlayerStore& store_;
    ServiceSettings settings_;
    AccessLog log_;
    AccessLog problems_;
    WallClock now_;
    RateLimiter by_address_;
    RateLimiter by_player_;
    RateLimiter transfer_by_address_;
    RateLimiter transfer_by_instance_;
    SessionCache sessions_;
    TitleDataCache title_data_;
    ReplayPool* replays_ = nullptr;
};

}  // namespace backend
