// One table of settings serves the settings file, the environment and the command line.
#include "server/options.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace backend {
namespace {

using Setter = std::function<std::string(ServerOptions&, const std::string&)>;

// One row of the table: set parses a value into the options and returns an empty string, or the
// reason it refused. The views refer to string literals, so they stay valid for the whole run.
struct Setting {
    std::string_view flag;
    std::string_view env;
    std::string_view help;
    Setter set;
};

// The whole text must be one number within min and max: "80x" fails because parsing stops before
// the end, and " 80" because from_chars skips no blanks. On failure `out` keeps its old value, so
// a refused setting leaves the one before it in place.
template <class T>
std::string parse_number(const std::string& text, T min, T max, T& out) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
        return "expected a number from " + std::to_string(min) + " to " + std::to_string(max);
    }
    out = value;
    return "";
}

// The burst is three seconds' worth of requests but at least 1, because a low rate would otherwise
// give less than one whole request: 20 becomes a burst of 60, while 0.2 gives 0.6 and is raised to
// 1. A rate of 0 is stored as 0, also with a burst of 1.
std::string parse_rate(const std::string& text, RateLimit& out) {
    double rate = 0;
    if (auto e = parse_number(text, 0.0, 1e6, rate); !e.empty()) return e;
    out.per_second = rate;
    out.burst = rate * 3 < 1 ? 1 : rate * 3;
    return "";
}

// Built on the first call and kept until the program ends, so the pointers from find_flag() and
// the names from server_setting_names() stay valid. The setters capture nothing and write only to
// the options they are given. The usage text follows the order of the rows.
const std::vector<Setting>& settings() {
    static const std::vector<Setting> table{
        {"host", "DEZHBAN_SERVER_HOST", "address to listen on (127.0.0.1)",
         [](ServerOptions& o, const std::string& v) {
             if (v.empty()) return std::string("expected an address");
             o.host = v;
             return std::string();
         }},
        {"port", "DEZHBAN_SERVER_PORT", "port to listen on, 0 for any free one (8470)",
         [](ServerOptions& o, const std::string& v) { return parse_number(v, 0, 65535, o.port); }},
        {"db", "DEZHBAN_SERVER_DB", "SQLite data file (dezhban-backend.db)",
         [](ServerOptions& o, const std::string& v) {
             if (v.empty()) return std::string("expected a file name");
             o.database = v;
             return std::string();
         }},
        {"postgres", "DEZHBAN_SERVER_POSTGRES",
         "PostgreSQL connection string or URI; when set, the data live there instead of --db "
         "(keep a password out of it: use PGPASSFILE or PGPASSWORD)",
         [](ServerOptions& o, const std::string& v) {
             // An empty string in `postgres` means SQLite, so an empty value is refused here. A
             // database named in the settings file therefore cannot be switched off by an empty
             // flag.
             if (v.empty()) return std::string("expected a connection string");
             o.postgres = v;
             return std::string();
         }},
        {"threads", "DEZHBAN_SERVER_THREADS",
         "request threads, also the PostgreSQL connections; a slow client holds none "
         "(4 on SQLite, whose writes do not hold a thread; 16 on PostgreSQL)",
         [](ServerOptions& o, const std::string& v) {
             // The range starts at 1, which leaves 0 free to mean "not given" for
             // parse_server_options(). The network threads are copied after parsing because they
             // must follow the new count.
             auto e = parse_number(v, 1, 256, o.threads);
             o.front.network_threads = o.threads;
             return e;
         }},
        {"max-connections", "DEZHBAN_SERVER_MAX_CONNECTIONS",
         "open connections at most; more are closed at once (2000)",
         [](ServerOptions& o, const std::string& v) {
             // The type is spelled out because the int limits and the std::size_t target would
             // otherwise deduce two different types for T.
             return parse_number<std::size_t>(v, 1, 1'000'000, o.front.max_connections);
         }},
        {"max-connections-per-address", "DEZHBAN_SERVER_MAX_CONNECTIONS_PER_ADDRESS",
         "open connections from one client address at most, 0 for no cap of its own (128)",
         [](ServerOptions& o, const std::string& v) {
             return parse_number<std::size_t>(v, 0, 1'000'000, o.front.max_connections_per_address);
         }},
        {"request-timeout-ms", "DEZHBAN_SERVER_REQUEST_TIMEOUT_MS",
         "time to send a whole request, and the longest idle keep-alive (5000)",
         [](ServerOptions& o, const std::string& v) {
             // Parsed into a plain int first, since a duration is not something from_chars can
             // read; the deadline changes only when the number was accepted.
             int ms = 0;
             auto e = parse_number(v, 50, 600'000, ms);
             if (e.empty()) o.front.request_deadline = std::chrono::milliseconds(ms);
             return e;
         }},
        {"max-header-bytes", "DEZHBAN_SERVER_MAX_HEADER_BYTES",
         "request line and headers together at most (8192)",
         [](ServerOptions& o, const std::string& v) {
             return parse_number<std::size_t>(v, 1024, 1 << 20, o.front.max_header_bytes);
         }},
        {"rate-address", "DEZHBAN_SERVER_RATE_ADDRESS",
         "requests per second from one address, 0 for no limit (20)",
         [](ServerOptions& o, const std::string& v) {
             return parse_rate(v, o.service.per_address);
         }},
        {"rate-player", "DEZHBAN_SERVER_RATE_PLAYER",
         "requests per second for one player, 0 for no limit (5)",
         [](ServerOptions& o, const std::string& v) {
             return parse_rate(v, o.service.per_player);
         }},
        {"ticket-hours", "DEZHBAN_SERVER_TICKET_HOURS", "lifetime of a session ticket (168)",
         [](ServerOptions& o, const std::string& v) {
             std::int64_t hours = 0;
             // The upper limit is one year, 8760 hours. The value is stored in seconds, so 168
             // hours become 604800.
             auto e = parse_number<std::int64_t>(v, 1, 24 * 365, hours);
             if (e.empty()) o.service.ticket_lifetime_seconds = hours * 3600;
             return e;
         }},
        {"port-file", "DEZHBAN_SERVER_PORT_FILE", "write the bound port to this file",
         [](ServerOptions& o, const std::string& v) {
             o.port_file = v;
             return std::string();
         }},
        {"tls-cert", "DEZHBAN_SERVER_TLS_CERT",
         "PEM certificate chain; serves HTTPS with --tls-key",
         [](ServerOptions& o, const std::string& v) {
             o.tls_certificate = v;
             return std::string();
         }},
        {"tls-key", "DEZHBAN_SERVER_TLS_KEY", "PEM private key of --tls-cert",
         [](ServerOptions& o, const std::string& v) {
             o.tls_private_key = v;
             return std::string();
         }},
        {"allowed-origin", "DEZHBAN_SERVER_ALLOWED_ORIGIN",
         "the one web origin whose pages may call the service, e.g. https://play.example (none)",
         [](ServerOptions& o, const std::string& v) {
             const bool web = v.rfind("https://", 0) == 0 || v.rfind("http://", 0) == 0;
             if (!web || v.back() == '/' || v.find_first_of(" \t\r\n,*") != std::string::npos)
                 return std::string("expected a scheme and host, such as https://play.example");
             o.service.allowed_origin = v;
             return std::string();
         }},
        {"replay-workers", "DEZHBAN_SERVER_REPLAY_WORKERS",
         "processes that prove daily records by replaying them, 0 for none (0)",
         [](ServerOptions& o, const std::string& v) {
             return parse_number(v, 0, 64, o.replay.workers);
         }},
        {"replay-worker", "DEZHBAN_SERVER_REPLAY_WORKER",
         "the dezhban-replay executable (beside dezhban-server)",
         [](ServerOptions& o, const std::string& v) {
             // An empty path is accepted; main() then looks for the worker beside the server's own
             // executable.
             o.replay.worker = v;
             return std::string();
         }},
        {"content", "DEZHBAN_SERVER_CONTENT", "the game's content folder, for the replays",
         [](ServerOptions& o, const std::string& v) {
             // Not checked here, because it matters only when workers are set: main() refuses to
             // start with workers but without this folder or the assets folder.
             o.replay.content_dir = v;
             return std::string();
         }},
        {"assets", "DEZHBAN_SERVER_ASSETS", "the game's assets folder, for the replays",
         [](ServerOptions& o, const std::string& v) {
             o.replay.assets_dir = v;
             return std::string();
         }},
        {"replay-queue", "DEZHBAN_SERVER_REPLAY_QUEUE",
         "records waiting for a worker at most; more are answered 503 (64)",
         [](ServerOptions& o, const std::string& v) {
             return parse_number<std::size_t>(v, 1, 100'000, o.replay.queue_limit);
         }},
        {"access-log", "DEZHBAN_SERVER_ACCESS_LOG",
         "one line per request on stderr: on or off (on)",
         [](ServerOptions& o, const std::string& v) {
             if (v != "on" && v != "off") return std::string("expected on or off");
             o.access_log = v == "on";
             return std::string();
         }},
    };
    return table;
}

// Exact, case-sensitive match on the name without dashes; nullptr when no row has it. "config" has
// no row, so a settings file cannot name another settings file.
const Setting* find_flag(std::string_view flag) {
    for (const Setting& s : settings())
        if (s.flag == flag) return &s;
    return nullptr;
}

constexpr std::string_view kConfigEnv = "DEZHBAN_SERVER_CONFIG";

// Reads "name = value" lines, names as the flags without their dashes; "#" starts a comment
// line, blank lines are skipped, and a later line wins over an earlier one.
std::string apply_settings_file(const std::filesystem::path& file, ServerOptions& options) {
    std::ifstream in(file);
    if (!in) return "cannot read the settings file " + file.string();
    // The carriage return counts as blank, so files with Windows line ends read the same.
    constexpr std::string_view kBlank = " \t\r";
    std::string line;
    // The number counts blank and comment lines as well, so an error points at the line an editor
    // shows.
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = file.string() + ":" + std::to_string(number) + ": ";
        const auto first = line.find_first_not_of(kBlank);
        if (first == std::string::npos || line[first] == '#') continue;
        // Only the first '=' separates, so a value may hold more of them: "postgres = host=db
        // port=5432" gives the value "host=db port=5432". A '#' after the value is part of it,
        // since comments are recognised only at the start of a line.
        const auto equals = line.find('=');
        if (equals == std::string::npos) return where + "expected name = value";
        std::string name = line.substr(first, equals - first);
        // When nothing but blanks is found, find_last_not_of() returns npos, and adding 1 wraps to
        // 0, so the whole string is erased. The same holds for the value below: "port-file ="
        // yields an empty value, which the setter then accepts or refuses.
        name.erase(name.find_last_not_of(kBlank) + 1);
        std::string value = line.substr(equals + 1);
        value.erase(0, value.find_first_not_of(kBlank));
        value.erase(value.find_last_not_of(kBlank) + 1);
        const Setting* setting = find_flag(name);
        if (setting == nullptr) return where + "unknown setting " + name;
        // Stops at the first bad line; settings from the lines above it have already been written
        // to `options`.
        if (auto e = setting->set(options, value); !e.empty()) return where + name + ": " + e;
    }
    return "";
}

// The settings file named by --config (the last one given) or DEZHBAN_SERVER_CONFIG.
std::optional<std::string> settings_file_of(int argc, const char* const* argv,
                                            const EnvLookup& env) {
    // The environment gives the starting value and each --config replaces it. This pass runs ahead
    // of the normal flag parsing because the file has to be applied before the environment and the
    // flags that override it.
    std::optional<std::string> file = env(kConfigEnv);
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--config" && i + 1 < argc) file = argv[i + 1];
        // 9 is the length of "--config=". With nothing after it the result is an empty name, not
        // an absent one, and parse_server_options() reports that as an error.
        if (arg.rfind("--config=", 0) == 0) file = std::string(arg.substr(9));
    }
    return file;
}

}  // namespace

std::optional<std::string> process_env(std::string_view name) {
    // A string_view need not end in a zero byte, which getenv() requires, hence the temporary
    // string.
    const char* value = std::getenv(std::string(name).c_str());
    // A variable set to nothing counts as not set, so it leaves the default or the settings file's
    // value alone and never reaches a setter.
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

std::vector<std::string_view> server_setting_names() {
    std::vector<std::string_view> names;
    for (const Setting& s : settings()) names.push_back(s.flag);
    return names;
}

// Applies the three sources from weakest to strongest onto the same options, each setter
// overwriting what came before. With "port = 9000" in the file, 9001 in the environment and --port
// 9002, the result is 9002. The first error ends parsing, and the options are then only partly
// filled.
ParsedOptions parse_server_options(int argc, const char* const* argv, const EnvLookup& env) {
    ParsedOptions parsed;
    if (auto file = settings_file_of(argc, argv, env)) {
        if (file->empty()) {
            parsed.error = "--config: expected a file name";
            return parsed;
        }
        if (auto e = apply_settings_file(*file, parsed.options); !e.empty()) {
            parsed.error = e;
            return parsed;
        }
    }
    for (const Setting& s : settings()) {
        if (auto value = env(s.env)) {
            if (auto e = s.set(parsed.options, *value); !e.empty()) {
                parsed.error = std::string(s.env) + ": " + e;
                return parsed;
            }
        }
    }
    // Starts at 1 to pass over the program's name. A flag given twice keeps its last value.
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Returns at once: later arguments are not looked at, and the thread default and the TLS
        // check below are skipped.
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
            return parsed;
        }
        if (arg == "--version") {
            parsed.version = true;
            return parsed;
        }
        if (arg.rfind("--", 0) != 0) {
            parsed.error = "unexpected argument " + std::string(arg);
            return parsed;
        }
        arg.remove_prefix(2);
        std::string value;
        const auto equals = arg.find('=');
        // Without '=' the position is npos and the name is the whole argument. "--port=80" splits
        // into "port" and "80".
        const std::string_view name = arg.substr(0, equals);
        const Setting* setting = find_flag(name);
        if (setting == nullptr && name != "config") {
            parsed.error = "unknown setting --" + std::string(name);
            return parsed;
        }
        if (equals != std::string_view::npos) {
            value = std::string(arg.substr(equals + 1));
        } else if (i + 1 < argc) {
            // The next argument is taken as the value whatever it looks like, and the increment
            // keeps the loop from reading it again as a flag.
            value = argv[++i];
        } else {
            parsed.error = "--" + std::string(name) + " needs a value";
            return parsed;
        }
        if (setting == nullptr) continue;  // --config: read before everything else
        if (auto e = setting->set(parsed.options, value); !e.empty()) {
            parsed.error = "--" + std::string(name) + ": " + e;
            return parsed;
        }
    }
    // Has to wait until all sources are applied, because any of them may choose PostgreSQL. No
    // setter accepts 0, so 0 here means the count was not given, and the network threads need the
    // same default.
    if (parsed.options.threads == 0) {
        // Each PostgreSQL call waits for a round trip on its thread; SQLite's are short.
        parsed.options.threads = parsed.options.postgres.empty() ? 4 : 16;
        parsed.options.front.network_threads = parsed.options.threads;
    }
    // Checked last because the certificate and the key may come from different sources, such as
    // one from the file and the other from a flag.
    if (parsed.options.tls_certificate.empty() != parsed.options.tls_private_key.empty()) {
        parsed.error = "HTTPS needs both --tls-cert and --tls-key";
    }
    return parsed;
}

// The list comes from the same table that does the parsing, so a new row appears here without
// further work.
std::string server_usage() {
    std::string text =
        "usage: dezhban-server [--config FILE] [--setting VALUE]...\n"
        "       dezhban-server --help | --version\n\n"
        "  --config FILE, " +
        std::string(kConfigEnv) +
        "\n      read \"name = value\" lines first, one per setting below, named as its flag\n"
        "      without the dashes; the environment and then the flags override them\n\n"
        "settings (flag, environment):\n";
    for (const Setting& s : settings()) {
        text += "  --" + std::string(s.flag) + ", " + std::string(s.env) + "\n      " +
                std::string(s.help) + "\n";
    }
    return text;
}

}  // namespace backend
