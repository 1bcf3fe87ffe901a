// A refused value is reported and left at its default: a bad address counts as no address.
#include "online/backend_settings.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>

namespace online {
namespace {

std::string trim(std::string_view text) {
    // The carriage return is included for files with Windows line ends, where getline leaves it on
    // the line.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return "";
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// Refuses spaces, control characters and DEL. The cast matters where char is signed: bytes from
// 0x80 up would be negative there and be refused as well.
bool plain_text(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}

std::map<std::string, std::string> read_conf(const std::filesystem::path& file,
                                             std::vector<std::string>& problems) {
    std::map<std::string, std::string> values;
    std::ifstream in(file);
    // A file that is absent or cannot be opened is no problem to report; the defaults and the
    // environment still apply.
    if (!in) return values;
    std::string line;
    int number = 0;
    // At most 1000 lines are read, which bounds the work and the number of problems reported.
    while (std::getline(in, line) && number < 1000) {
        ++number;
        const std::string text = trim(line);
        if (text.empty() || text.front() == '#') continue;
        // The first equals sign divides the line, so "ca_file = /a=b.pem" gives the value
        // "/a=b.pem". When a key is repeated, the later line wins.
        const auto equals = text.find('=');
        if (equals == std::string::npos) {
            problems.push_back(file.filename().string() + ":" + std::to_string(number) +
                               ": expected key = value");
            continue;
        }
        values[trim(std::string_view(text).substr(0, equals))] =
            trim(std::string_view(text).substr(equals + 1));
    }
    return values;
}

void apply(const std::string& name, const std::string& value, BackendSettings& s,
           std::vector<std::string>& problems) {
    if (name == "url") {
        std::string url = value;
        while (!url.empty() && url.back() == '/') url.pop_back();
        const bool scheme = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
        if (!scheme || !plain_text(url) || url.find("://") + 3 >= url.size()) {
            problems.push_back("backend url must be http://HOST[:PORT] or https://HOST[:PORT]");
            s.url.clear();
            return;
        }
        s.url = url;
    } else if (name == "timeout_ms") {
        long ms = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), ms);
        // The number must fill the whole value: "8000" passes, while "8000ms" stops at the m and
        // is refused. Overflow is caught through ec. A refusal keeps the default.
        if (ec != std::errc() || end != value.data() + value.size() || ms < kMinTimeoutMs ||
            ms > kMaxTimeoutMs) {
            problems.push_back("backend timeout_ms must be " + std::to_string(kMinTimeoutMs) +
                               " to " + std::to_string(kMaxTimeoutMs));
            return;
        }
        s.timeout_ms = ms;
    } else if (name == "ca_file") {
        s.ca_file = value;
    } else {
        problems.push_back("unknown backend setting " + name);
    }
}

}  // namespace

LoadedSettings load_backend_settings(const std::filesystem::path& data_dir,
                                     const platform::EnvLookup& env) {
    LoadedSettings loaded;
    auto values = read_conf(data_dir / "backend.conf", loaded.problems);
    const std::pair<const char*, const char*> from_env[] = {
        {"url", "DEZHBAN_BACKEND_URL"},
        {"timeout_ms", "DEZHBAN_BACKEND_TIMEOUT_MS"},
        {"ca_file", "DEZHBAN_BACKEND_CA_FILE"},
    };
    // The environment replaces values before any is checked, so a refused variable does not fall
    // back to the file's value. An empty variable counts as unset.
    for (const auto& [name, variable] : from_env)
        if (auto value = env(variable); value && !value->empty()) values[name] = *value;
    for (const auto& [name, value] : values) apply(name, value, loaded.settings, loaded.problems);
    return loaded;
}

LoadedSettings load_backend_settings(const std::filesystem::path& data_dir) {
    return load_backend_settings(data_dir, [](std::string_view name) -> std::optional<std::string> {
        // getenv needs a terminated string, which a string_view does not promise, hence the copy.
        const char* value = std::getenv(std::string(name).c_str());
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    });
}

}  // namespace online
