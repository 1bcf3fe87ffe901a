// Each command checks its arguments with the same rules the service applies to clients.
#include "server/admin.h"

#include <charconv>
#include <optional>
#include <ostream>
#include <vector>

#include "server/crypto.h"
#include "server/postgres_player_store.h"
#include "server/service.h"
#include "server/sqlite_player_store.h"
#include "server/validation.h"

namespace backend {
namespace {

// Turns a command line into one operation on a player store and an exit status. run_admin
// separates options from command words, settles which store to open, opens it and hands the words
// to Command, whose run picks a method by the first word. Results go to out and problems to err,
// so a script can read the two apart. Store calls return a result object, and its ok() is tested
// before its value is read.
constexpr const char* kUsage =
    "usage: dezhban-admin [--db FILE | --config FILE] COMMAND\n"
    "  title                      list the title data\n"
    "  title set KEY VALUE        set one title-data entry\n"
    "  title remove KEY           remove one title-data entry\n"
    "  offers A B C               set Pack_Offone, pack_Limited1, pack_Limited2 (on or off)\n"
    "  players [OFFSET [LIMIT]]   list accounts, oldest first\n"
    "  player PLAYER_ID           one player's profile, statistics and user data\n"
    "  find CUSTOM_ID             the player of a device identifier\n"
    "  leaderboard [COUNT]        the top LevelPlayer values\n"
    "The data file is --db, else $DEZHBAN_SERVER_DB, else dezhban-backend.db; with\n"
    "$DEZHBAN_SERVER_POSTGRES set, the PostgreSQL database it names instead. --config\n"
    "reads both from the service's settings file (such as /etc/dezhban/server.conf),\n"
    "as the service does; --db still wins.\n";

// One parsed command bound to an open store. It owns its words but only refers to the store and
// the streams, so these must outlive it. args[0] is the command name and its arguments start at
// args[1], which is why the size checks below count one more than the arguments a command takes.
struct Command {
    PlayerStore& store;
    std::vector<std::string> args;
    std::ostream& out;
    std::ostream& err;

    // Returns 2, the status for a bad command line, so a caller can write return usage(...) and
    // end in one step. failed does the same with status 1 and leaves out the usage text, since the
    // command itself was well formed.
    int usage(std::string_view problem) {
        err << "dezhban-admin: " << problem << "\n" << kUsage;
        return 2;
    }
    int failed(const std::string& error) {
        err << "dezhban-admin: " << error << "\n";
        return 1;
    }
    // Reads the optional argument at index into value and returns false if it is unusable. A
    // missing argument gives the fallback and counts as success. The end pointer must reach the
    // end of the text, so "12x" is refused although from_chars reads 12 from it; a negative
    // number, one above max or one too large for int is refused too. After false, value may hold
    // the fallback or the refused number, so callers must not use it.
    bool number(std::size_t index, int fallback, int max, int& value) {
        value = fallback;
        if (index >= args.size()) return true;
        const std::string& text = args[index];
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        return ec == std::errc() && end == text.data() + text.size() && value >= 0 && value <= max;
    }

    int title() {
        if (args.size() == 1) {
            auto data = store.title_data();
            if (!data.ok()) return failed(data.error);
            for (const auto& [key, value] : data.value) out << key << " = " << value << "\n";
            return 0;
        }
        if (args[1] == "set" && args.size() == 4) return set_title(args[2], args[3]);
        if (args[1] == "remove" && args.size() == 3) {
            // Removing a key that isn't there is not an error: the output says so and the status
            // is still 0.
            auto removed = store.remove_title_data(args[2]);
            if (!removed.ok()) return failed(removed.error);
            out << (removed.value ? "removed " : "no such key ") << args[2] << "\n";
            return 0;
        }
        return usage("title takes nothing, set KEY VALUE or remove KEY");
    }
    int set_title(const std::string& key, const std::string& value) {
        // Both checks run before the loop starts, and a problem with the key is reported ahead of
        // one with the value. Nothing is written until both come back empty.
        for (const std::string& problem : {check_data_key(key), check_data_value(value)})
            if (!problem.empty()) return usage(problem);
        auto status = store.set_title_data(key, value, seconds_since_epoch());
        if (!status.ok()) return failed(status.error);
        out << key << " = " << value << "\n";
        return 0;
    }
    int offers() {
        if (args.size() != 4) return usage("offers takes three values");
        // All three words are checked before the first write, so a mistyped one leaves every offer
        // as it was.
        for (std::size_t i = 1; i < 4; ++i)
            if (args[i] != "on" && args[i] != "off") return usage("each offer is on or off");
        const char* keys[] = {"Pack_Offone", "pack_Limited1", "pack_Limited2"};
        // keys is indexed from 0 but the words from 1, hence args[i + 1]. The first status other
        // than 0 ends the loop and becomes the command's own.
        for (std::size_t i = 0; i < 3; ++i)
            if (int rc = set_title(keys[i], args[i + 1]); rc != 0) return rc;
        return 0;
    }
    int players() {
        int offset = 0;
        int limit = 0;
        // The size test comes first and cuts off the parsing. With "players 20" the offset becomes
        // 20 and the limit falls back to 50.
        if (args.size() > 3 || !number(1, 0, 1'000'000'000, offset) ||
            !number(2, 50, 10'000, limit)) {
            return usage("players takes an offset and a limit");
        }
        auto list = store.list_players(offset, limit);
        if (!list.ok()) return failed(list.error);
        for (const auto& p : list.value) {
            out << p.player_id << "  created " << p.created_at << "  last login " << p.last_login_at
                << "  name \"" << p.display_name << "\"\n";
        }
        return 0;
    }
    int player() {
        if (args.size() != 2) return usage("player takes a player id");
        auto found = store.player(args[1]);
        if (!found.ok()) return failed(found.error);
        // Two different misses are told apart here: ok() false means the lookup itself failed,
        // while an empty value means it worked and found nobody. Both end with status 1.
        if (!found.value) return failed("no player " + args[1]);
        const auto& d = *found.value;
        out << "player " << d.profile.player_id << "\nname \"" << d.profile.display_name
            << "\"\ncreated " << d.profile.created_at << "\nlast login " << d.profile.last_login_at
            << "\n";
        for (const auto& s : d.statistics)
            out << "statistic " << s.name << " = " << s.value << "\n";
        for (const auto& [k, v] : d.user_data) out << "data " << k << " = " << v << "\n";
        return 0;
    }
    int find() {
        if (args.size() != 2) return usage("find takes a custom id");
        if (auto problem = check_custom_id(args[1]); !problem.empty()) return usage(problem);
        // The store is searched by the SHA-256 hex of the identifier, not by its text, so the
        // argument must match the original exactly; one changed character gives an unrelated hash.
        auto id = store.player_id_for_custom_id_hash(sha256_hex(args[1]));
        if (!id.ok()) return failed(id.error);
        if (!id.value) return failed("no player has that custom id");
        out << *id.value << "\n";
        return 0;
    }
    int leaderboard() {
        int count = 0;
        if (args.size() > 2 || !number(1, 10, 1000, count))
            return usage("leaderboard takes a count");
        auto entries = store.leaderboard("LevelPlayer", 0, count);
        if (!entries.ok()) return failed(entries.error);
        for (const auto& e : entries.value) {
            out << e.position << ". " << e.value << "  " << e.player_id << "  \"" << e.display_name
                << "\"\n";
        }
        return 0;
    }
    // Needs at least one word in args, because it reads args[0] unchecked; run_admin returns
    // before this point when there are none.
    int run() {
        const std::string& name = args[0];
        if (name == "title") return title();
        if (name == "offers") return offers();
        if (name == "players") return players();
        if (name == "player") return player();
        if (name == "find") return find();
        if (name == "leaderboard") return leaderboard();
        return usage("unknown command " + name);
    }
};

}  // namespace

int run_admin(int argc, const char* const* argv, const EnvLookup& env, std::ostream& out,
              std::ostream& err) {
    std::filesystem::path database = env("DEZHBAN_SERVER_DB").value_or("dezhban-backend.db");
    std::optional<std::string> postgres = env("DEZHBAN_SERVER_POSTGRES");
    std::optional<std::filesystem::path> database_flag;
    std::optional<std::string> config;
    std::vector<std::string> args;
    // Options may stand before or after the command word, and a repeated one replaces the earlier
    // value. The two-word forms take whatever follows as their value, so "--db --help" names a
    // file called --help. With nothing after it, "--db" falls through to the command words.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            out << kUsage;
            return 0;
        }
        if (arg == "--db" && i + 1 < argc) {
            database_flag = argv[++i];
        } else if (arg.rfind("--db=", 0) == 0) {
            database_flag = std::string(arg.substr(5));
        } else if (arg == "--config" && i + 1 < argc) {
            config = argv[++i];
        } else if (arg.rfind("--config=", 0) == 0) {
            config = std::string(arg.substr(9));
        } else {
            args.emplace_back(arg);
        }
    }
    if (args.empty()) {
        err << kUsage;
        return 2;
    }
    if (config) {
        // The service's own reading of its settings, so both find the same data.
        const char* service_argv[] = {"dezhban-server", "--config", config->c_str()};
        const ParsedOptions service = parse_server_options(3, service_argv, env);
        if (!service.error.empty()) {
            err << "dezhban-admin: " << service.error << "\n";
            return 2;
        }
        database = service.options.database;
        if (!service.options.postgres.empty()) postgres = service.options.postgres;
    }
    if (database_flag) database = *database_flag;
    std::string error;
    std::unique_ptr<PlayerStore> store;
    if (postgres) {
        store = PostgresPlayerStore::open(*postgres, 1, error);
    } else if (!std::filesystem::exists(database)) {
        // A path that doesn't exist stops here, before open is called, so a mistyped name is
        // reported as such.
        err << "dezhban-admin: no data file at " << database.string() << "\n";
        return 1;
    } else {
        store = SqlitePlayerStore::open(database, error);
    }
    if (!store) {
        err << "dezhban-admin: " << error << "\n";
        return 1;
    }
    // The temporary Command borrows the store, which stays alive in the local pointer until run
    // has returned its status.
    return Command{*store, std::move(args), out, err}.run();
}

}  // namespace backend
