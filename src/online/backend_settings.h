// Where the backend service is: the environment first, then "backend.conf" in the data folder.
// Nothing is built in; without an address every request fails at once and the game goes on.
//
//   DEZHBAN_BACKEND_URL=https://backend.example:8470     (or "url = ..." in backend.conf)
//   DEZHBAN_BACKEND_TIMEOUT_MS=8000                      (or "timeout_ms = ...")
//   DEZHBAN_BACKEND_CA_FILE=/path/to/ca.pem              (or "ca_file = ..."; for HTTPS)
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/store/data_dir.h"

namespace online {

struct BackendSettings {
    std::string url;         // "http://host:port" or "https://host:port[/prefix]"; empty: none
    long timeout_ms = 8000;  // the whole request, connection included
    std::string ca_file;     // certificate authorities for HTTPS; empty: the system's
    bool configured() const { return !url.empty(); }
};

inline constexpr long kMinTimeoutMs = 100;
inline constexpr long kMaxTimeoutMs = 60000;

struct LoadedSettings {
    BackendSettings settings;
    std::vector<std::string> problems;  // settings that were refused, for the log
};

LoadedSettings load_backend_settings(const std::filesystem::path& data_dir,
                                     const platform::EnvLookup& env);
// The same, reading the process environment.
LoadedSettings load_backend_settings(const std::filesystem::path& data_dir);

}  // namespace online
