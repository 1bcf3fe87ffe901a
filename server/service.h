// The backend service's requests, as JSON over HTTP, installed on a cpp-httplib server:
//
//   POST /v1/login         {"custom_id", "create_account"?, "want_profile"?} -> ticket, profile
//   GET  /v1/title-data                                       -> {"data": {key: value}}
//   POST /v1/statistics    {"statistics": [{"name", "value"}]}
//   POST /v1/display-name  {"display_name"}
//   POST /v1/user-data     {"data": {key: value}}
//   GET  /v1/leaderboard?statistic=LevelPlayer&start=0&count=10
//   GET  /v1/leaderboard/me?statistic=LevelPlayer
//   GET  /health
//
// Every /v1 request but the login carries "Authorization: Bearer <session ticket>". Errors are
// {"error": code, "message": text} with a 4xx status for anything the client got wrong.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "server/player_store.h"
#include "server/rate_limiter.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace backend {

struct ServiceSettings {
    std::int64_t ticket_lifetime_seconds = 7 * 24 * 3600;
    std::size_t max_body_bytes = 16 * 1024;
    std::size_t max_user_data_keys = 64;  // held by one player
    std::size_t max_entries_per_write = 10;
    std::set<std::string, std::less<>> statistics{"LevelPlayer"};
    RateLimit per_address{.per_second = 20, .burst = 60};
    RateLimit per_player{.per_second = 5, .burst = 20};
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

    // Routes, body limit, error format and access log on `server`.
    void install(httplib::Server& server);

  private:
    void login(const httplib::Request& req, httplib::Response& res);
    void title_data(const httplib::Request& req, httplib::Response& res);
    void statistics(const httplib::Request& req, httplib::Response& res);
    void display_name(const httplib::Request& req, httplib::Response& res);
    void user_data(const httplib::Request& req, httplib::Response& res);
    void leaderboard(const httplib::Request& req, httplib::Response& res);
    void own_leaderboard_entry(const httplib::Request& req, httplib::Response& res);
    std::string statistic_of(const httplib::Request& req, httplib::Response& res) const;
    void health(const httplib::Request& req, httplib::Response& res);

    // The player of the request's ticket; on failure the response is already an error.
    std::optional<std::string> authenticate(const httplib::Request& req, httplib::Response& res);

    PlayerStore& store_;
    ServiceSettings settings_;
    AccessLog log_;
    WallClock now_;
    RateLimiter by_address_;
    RateLimiter by_player_;
};

}  // namespace backend
