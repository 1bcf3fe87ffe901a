// The service's settings: built-in defaults, then the settings file ("--config FILE" or
// $DEZHBAN_SERVER_CONFIG, "name = value" lines), then DEZHBAN_SERVER_* environment variables,
// then command-line flags (each flag "--name VALUE" or "--name=VALUE"). One table names them
// all, so every setting can be given in each of the three places.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/http_front.h"
#include "server/replay_pool.h"
#include "server/service.h"

namespace backend {

inline constexpr std::size_t kConnectionsPerAddress = 128;

struct ServerOptions {
    std::string host = "127.0.0.1";  // loopback unless told otherwise
    int port = 8470;                 // 0 picks a free port (see port_file)
    std::filesystem::path database = "dezhban-backend.db";
    std::string postgres;  // a libpq connection string; when set, used instead of `database`
    int threads = 0;       // 0 until parsed: then 4 on SQLite, 16 on PostgreSQL
    // One address may hold 128 connections (behind a load balancer, which connects from one
    // address, set 0 and let the balancer cap each client).
    FrontLimits front{.max_connections_per_address = kConnectionsPerAddress};
    bool access_log = true;
    std::filesystem::path port_file;        // when set, the bound port is written here
    std::filesystem::path tls_certificate;  // both set: HTTPS; neither: plain HTTP
    std::filesystem::path tls_private_key;
    ServiceSettings service;
    // Daily records are proven only when workers are set (--replay-workers and --content).
    ReplayPoolSettings replay{.workers = 0};
};

struct ParsedOptions {
    ServerOptions options;
    std::string error;  // empty when every setting was understood
    bool help = false;
    bool version = false;
};

using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

ParsedOptions parse_server_options(int argc, const char* const* argv, const EnvLookup& env);
std::optional<std::string> process_env(std::string_view name);
std::string server_usage();
// The flags' names without their dashes, as the settings file names them too.
std::vector<std::string_view> server_setting_names();

}  // namespace backend
