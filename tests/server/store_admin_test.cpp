// The SQLite store's file handling, the admin command and the service's settings.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "running_service.h"
#include "server/admin.h"
#include "server/crypto.h"
#include "server/options.h"
#include "server/rate_limiter.h"
#include "server/validation.h"

using namespace backend;
using backend::testing::ScratchFolder;

namespace {

// These tests drive the player store, the admin command, the option parser, the rate limiter and
// the text checks in process, with inputs given by hand instead of taken from the machine. Store
// tests open a database in a scratch folder of their own, write through the store's calls and read
// the result back, some with threads or a second process on the same file. Settings come from a
// map in place of the real environment, where a name not in the map reads as unset and not as
// empty. The lookup owns its map, so a temporary may be passed in. Times are plain arguments too,
// so expiry and refill are tested without sleeping.
EnvLookup env_of(std::map<std::string, std::string> values) {
    return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
        auto it = values.find(std::string(name));
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}

// The tests expect three statuses: 0 when the command did its work, 1 when what it was pointed at
// is not there (no data file, no such device), and 2 when the command line or the settings file is
// refused.
struct AdminRun {
    int status;
    std::string out;
    std::string err;
};

// The lookup passed on is empty, so the --db placed before the caller's arguments is what names
// the data file, whatever is set in the shell that runs the tests.
AdminRun admin(const std::filesystem::path& db, std::vector<std::string> args) {
    std::vector<std::string> all{"dezhban-admin", "--db", db.string()};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers lead into the strings of the vector above, so it must be complete before this
    // loop and outlive the call. Adding an argument afterwards could move the strings and leave
    // the pointers dangling.
    std::vector<const char*> argv;
    for (const auto& a : all) argv.push_back(a.c_str());
    std::ostringstream out;
    std::ostringstream err;
    const int status = run_admin(static_cast<int>(argv.size()), argv.data(), env_of({}), out, err);
    return {status, out.str(), err.str()};
}

// A refusal comes back as a null store with the reason in the error string. Three causes are
// tried: a file that is no database, a database of a later layout, and a path in a folder that
// does not exist.
TEST(SqliteStore, RefusesFilesItCannotUse) {
    ScratchFolder folder;
    const auto garbage = folder.path() / "garbage.db";
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before the store opens it. A page of the letter x lacks the header that SQLite looks for.
    std::ofstream(garbage) << std::string(4096, 'x');
    std::string error;
    EXPECT_EQ(SqlitePlayerStore::open(garbage, error), nullptr);
    EXPECT_FALSE(error.empty());

    const auto newer = folder.path() / "newer.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(newer.c_str(), &db), SQLITE_OK);
    // The user_version number is kept in the database's header, so setting it is enough to make a
    // valid file that claims layout 99. The store has to notice the number itself, as SQLite gives
    // it no meaning.
    sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(SqlitePlayerStore::open(newer, error), nullptr);
    EXPECT_NE(error.find("newer"), std::string::npos) << error;

    // SQLite creates a missing file but not the folders above it, so this open cannot succeed.
    EXPECT_EQ(SqlitePlayerStore::open(folder.path() / "no" / "such" / "dir.db", error), nullptr);
}

TEST(SqliteStore, UsesWriteAheadLoggingAndKeepsFewSessionsPerPlayer) {
    ScratchFolder folder;
    std::string error;
    auto store = SqlitePlayerStore::open(folder.path() / "b.db", error);
    ASSERT_TRUE(store) << error;
    std::vector<std::string> tickets;
    for (int i = 0; i < 12; ++i) {
        // The hash is kept, not the ticket's text, because find_session is later asked for the
        // same value that login was given.
        tickets.push_back(sha256_hex("ticket" + std::to_string(i)));
        // All twelve logins carry the same device hash and so count against one player, although
        // each offers a fresh player id. The times rise from 1000 to 1011, which makes the first
        // ticket the oldest. The expiries start at 100000, far beyond those times, so a ticket
        // that is gone was dropped for the limit and not for its age.
        const LoginRequest r{.custom_id_hash = sha256_hex("device-1234"),
                             .create_account = true,
                             .new_player_id = random_hex(16),
                             .ticket_hash = tickets.back(),
                             .now = 1000 + i,
                             .ticket_expires_at = 100000 + i};
        ASSERT_TRUE(store->login(r).ok());
    }
    EXPECT_FALSE(store->find_session(tickets.front()).value.has_value())
        << "the oldest was dropped";
    EXPECT_TRUE(store->find_session(tickets.back()).value.has_value());
    // This is checked while the store is open, because SQLite normally deletes the log when the
    // last connection to the file closes.
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "b.db-wal"));
}

// Player "p1" with session ticket "t".
bool log_in_first_player(SqlitePlayerStore& store) {
    // The fields named as hashes get short plain strings. The tests that use this player pass the
    // same "t" to find_session, so no hashing is needed.
    return store
        .login({.custom_id_hash = "h",
                .create_account = true,
                .new_player_id = "p1",
                .ticket_hash = "t",
                .now = 1,
                .ticket_expires_at = 2})
        .ok();
}

// In write-ahead mode new pages are appended to a log, and a writer may begin again at its start
// only once the log is copied into the database and no reader still depends on it. Four readers
// without a pause make such a moment rare, which is the case tested here.
TEST(SqliteStore, TheLogStartsOverWhileReadersAndWritersKeepOn) {
    ScratchFolder folder;
    std::string error;
    auto store = SqlitePlayerStore::open(folder.path() / "b.db", error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(log_in_first_player(*store));
    // Readers that never pause would keep a log that only grows, unless it is made to restart
    // (from 4 MiB here instead of 64, so that a few thousand writes show it).
    store->set_log_pages_before_restart(1024);
    std::atomic<bool> done{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        // Only the overlap of the reads matters, so their results are dropped. The threads use the
        // store and the flag by reference, so both must outlive them, which is why the flag is set
        // and the threads are joined before the test ends.
        readers.emplace_back([&] {
            while (!done) (void)store->find_session("t");
        });
    }
    const auto log = folder.path() / "b.db-wal";
    constexpr int kWrites = 4000;  // about 48 MiB of log if it never started over
    std::uintmax_t largest = 0;
    for (int i = 0; i < kWrites; ++i) {
        // The loop counter serves as both value and time, so the value read at the end tells which
        // write was the last to be kept.
        ASSERT_TRUE(store->set_statistics("p1", {{"LevelPlayer", i}}, i).ok());
        // Forty samples, at writes 0, 100 and so on to 3900, record the largest size seen. The
        // size at the end alone would miss a log that had grown large and was cut back late.
        if (i % 100 == 0) largest = std::max(largest, std::filesystem::file_size(log));
    }
    done = true;
    for (auto& t : readers) t.join();
    // 24 MiB is six times the 4 MiB mark and half of what an endless log would reach. Readers may
    // therefore delay a restart several times over without failing the test, while a log that
    // never restarts does fail it.
    EXPECT_LT(largest, std::uintmax_t{24} << 20) << "the log was cut back as it went";
    // The same statistic was written each time, so it must be one row holding 3999 and not a row
    // for each write.
    EXPECT_EQ(store->player("p1").value->statistics.at(0).value, kWrites - 1);
}

// An admin command run beside the service (another process on the same file) must see the
// service's connections: were it to think itself the last, it would fold the log into the file
// and delete the log and its index while the service still writes to them, losing those
// writes and failing the service's next readers.
TEST(SqliteStore, AnotherProcessClosingTheFileLeavesTheServicesLogInPlace) {
    ScratchFolder folder;
    const auto file = folder.path() / "b.db";
    // The pipe holds the child back: its read blocks until the parent has opened the store and
    // written to it, which fixes the order of the two processes without sleeping.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    // The other process is forked before this one has threads, and opens the file on a signal.
    const pid_t admin = fork();
    if (admin == 0) {
        // The child must drop its own copy of the writing end. If it kept it, a parent that ended
        // without sending the byte would never appear as end of file, and the child would wait
        // forever instead of leaving with status 2.
        close(go[1]);
        char byte = 0;
        if (read(go[0], &byte, 1) != 1) _exit(2);
        std::string error;
        auto store = SqlitePlayerStore::open(file, error);
        const bool listed = store && store->list_players(0, 10).ok();
        // The store is closed by hand because _exit runs no destructors, and this close, made
        // while the parent still has the file open, is the event under test.
        store.reset();
        // _exit ends the child at once. Returning would let the forked copy carry on with the test
        // runner, and a normal exit would flush output buffers it shares with the parent.
        _exit(listed ? 0 : 1);
    }
    close(go[0]);
    std::string error;
    auto store = SqlitePlayerStore::open(file, error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(log_in_first_player(*store));
    // This write is made before the signal, so there is logged data at stake when the child opens
    // and closes the file.
    ASSERT_TRUE(store->set_statistics("p1", {{"LevelPlayer", 1}}, 1).ok());
    ASSERT_EQ(write(go[1], "x", 1), 1);
    close(go[1]);
    int status = 0;
    ASSERT_EQ(waitpid(admin, &status, 0), admin);
    // The exit status has a meaning only if the child ended by itself, so WIFEXITED is tested
    // first. Status 1 means that the child could not open the file or list players, 2 that no
    // signal came.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // The -wal file is the log and the -shm file its shared index. SQLite removes both when the
    // last connection closes, so finding them here shows that the child did not take itself for
    // the last.
    EXPECT_TRUE(std::filesystem::exists(file.string() + "-wal"));
    EXPECT_TRUE(std::filesystem::exists(file.string() + "-shm"));
    ASSERT_TRUE(store->set_statistics("p1", {{"LevelPlayer", 2}}, 2).ok());
    // Every reading connection, those that open the log only now among them.
    std::atomic<int> failures{0};
    std::vector<std::thread> readers;
    // There are twice as many threads as kReaders, with 20 lookups each, to press all reading
    // connections into use at the same time.
    for (int i = 0; i < 2 * SqlitePlayerStore::kReaders; ++i) {
        readers.emplace_back([&] {
            for (int n = 0; n < 20; ++n) {
                const auto found = store->find_session("t");
                // A failed call and a successful one that finds no session both count, since a
                // reader on the wrong log could show either.
                if (!found.ok() || !found.value) ++failures;
            }
        });
    }
    for (auto& t : readers) t.join();
    EXPECT_EQ(failures, 0);
    // The store is closed before it is opened again, so the value below comes from the files and
    // not from a connection that was open all along. It must be 2, the write made after the child
    // had closed.
    store.reset();
    store = SqlitePlayerStore::open(file, error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->player("p1").value->statistics.at(0).value, 2) << "a write was lost";
}

// The limit passed is 2 keys and applies to the keys the player would hold after the write, not to
// those in the request. Keys a and b fill it, rewriting a leaves the count at two, and a with c
// would make three.
TEST(SqliteStore, UserDataBeyondThePlayersKeyLimitIsRefusedWhole) {
    ScratchFolder folder;
    std::string error;
    auto store = SqlitePlayerStore::open(folder.path() / "b.db", error);
    ASSERT_TRUE(store);
    const auto login = store->login({.custom_id_hash = "h",
                                     .create_account = true,
                                     .new_player_id = "p1",
                                     .ticket_hash = "t",
                                     .now = 1,
                                     .ticket_expires_at = 2});
    ASSERT_TRUE(login.ok());
    EXPECT_EQ(store->set_user_data("p1", {{"a", "1"}, {"b", "2"}}, 2, 1).value,
              UserDataWrite::written);
    EXPECT_EQ(store->set_user_data("p1", {{"a", "3"}}, 2, 1).value, UserDataWrite::written)
        << "rewrites are free";
    // The new value for a would be allowed alone, so finding a still at 3 afterwards shows that
    // the keys of one request are stored together or not at all.
    EXPECT_EQ(store->set_user_data("p1", {{"a", "4"}, {"c", "5"}}, 2, 1).value,
              UserDataWrite::too_many_keys);
    const auto details = store->player("p1");
    EXPECT_EQ(details.value->user_data, (TextMap{{"a", "3"}, {"b", "2"}}))
        << "nothing of the refused write";
}

TEST(AdminCommand, SetsTheOfferSwitchesAndReadsPlayers) {
    ScratchFolder folder;
    const auto db = folder.path() / "b.db";
    // This has to run before the block below creates the file: a missing data file is reported,
    // not taken as one without entries.
    EXPECT_EQ(admin(db, {"title"}).status, 1) << "no data file yet";
    {
        // The inner scope closes the store before the admin commands open the same file.
        std::string error;
        auto store = SqlitePlayerStore::open(db, error);
        ASSERT_TRUE(store
                        ->login({.custom_id_hash = sha256_hex("device-42424242"),
                                 .create_account = true,
                                 .new_player_id = "player-one",
                                 .ticket_hash = "t",
                                 .now = 5,
                                 .ticket_expires_at = 9})
                        .ok());
    }
    // The three words go by position to Pack_Offone, pack_Limited1 and pack_Limited2, as the
    // listing after it shows.
    EXPECT_EQ(admin(db, {"offers", "on", "off", "on"}).status, 0);
    EXPECT_EQ(admin(db, {"title"}).out,
              "Pack_Offone = on\npack_Limited1 = off\npack_Limited2 = on\n");
    EXPECT_EQ(admin(db, {"offers", "on", "Off", "on"}).status, 2) << "only on or off";
    // Here the value is stored as typed: On with a capital, which the offers command would refuse,
    // comes back as On in the next listing.
    EXPECT_EQ(admin(db, {"title", "set", "pack_Limited1", "On"}).status, 0)
        << "any value through title set";
    EXPECT_EQ(admin(db, {"title", "remove", "pack_Limited2"}).status, 0);
    EXPECT_EQ(admin(db, {"title"}).out, "Pack_Offone = on\npack_Limited1 = On\n");
    EXPECT_EQ(admin(db, {"title", "set", std::string(65, 'k'), "x"}).status, 2);

    EXPECT_NE(admin(db, {"players"}).out.find("player-one"), std::string::npos);
    // The command is given the plain device id while the store holds its hash, so it has to hash
    // its argument in the same way as the login above.
    EXPECT_EQ(admin(db, {"find", "device-42424242"}).out, "player-one\n");
    EXPECT_EQ(admin(db, {"find", "device-00000000"}).status, 1);
    // The 5 is the time given to the login that created the player.
    EXPECT_NE(admin(db, {"player", "player-one"}).out.find("created 5"), std::string::npos);
    EXPECT_EQ(admin(db, {"players", "x"}).status, 2);
    EXPECT_EQ(admin(db, {"frobnicate"}).status, 2);
}

TEST(Admin, FindsTheServicesDataThroughItsSettingsFile) {
    ScratchFolder folder;
    const auto db = folder.path() / "service.db";
    std::string error;
    // The returned store is a temporary and is closed again within this statement. What stays is
    // an empty database for the commands to open.
    ASSERT_NE(SqlitePlayerStore::open(db, error), nullptr) << error;
    ASSERT_EQ(admin(db, {"title", "set", "Pack_Offone", "on"}).status, 0);
    const auto conf = (folder.path() / "server.conf").string();
    // The file also sets a port, which the admin command has no use for but must accept, because
    // it reads the same file as the service.
    std::ofstream(conf) << "port = 8470\ndb = " << db.string() << "\n";
    // Unlike the helper at the top, this adds only the program name, so each call decides for
    // itself whether --config, --db or both are given.
    auto run = [&](std::vector<std::string> all) {
        all.insert(all.begin(), "dezhban-admin");
        std::vector<const char*> argv;
        for (const auto& a : all) argv.push_back(a.c_str());
        std::ostringstream out, err;
        const int status =
            run_admin(static_cast<int>(argv.size()), argv.data(), env_of({}), out, err);
        return AdminRun{status, out.str(), err.str()};
    };
    EXPECT_EQ(run({"--config", conf, "title"}).out, "Pack_Offone = on\n");
    const auto elsewhere = (folder.path() / "other.db").string();
    // The settings file names a database that exists and the flag one that does not. Status 1
    // therefore proves that the flag was followed.
    EXPECT_EQ(run({"--config=" + conf, "--db", elsewhere, "title"}).status, 1)
        << "--db wins, and names no file";
    // Opening the file again empties it, so the unknown setting is its only line.
    std::ofstream(conf) << "colour = blue\n";
    const AdminRun bad = run({"--config", conf, "title"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("unknown setting colour"), std::string::npos) << bad.err;
}

// A flag beats the environment, and the environment beats the default: the port is given as 8000
// and 9000 and ends as 9000, while the host comes from the environment alone. Flags are written
// both as two words and with an equals sign.
TEST(ServerOptions, EnvironmentThenFlags) {
    const char* argv[] = {"dezhban-server", "--port", "9000", "--db=/tmp/x.db", "--rate-player=2"};
    const auto parsed = parse_server_options(
        5, argv, env_of({{"DEZHBAN_SERVER_PORT", "8000"}, {"DEZHBAN_SERVER_HOST", "0.0.0.0"}}));
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.port, 9000);
    EXPECT_EQ(parsed.options.host, "0.0.0.0");
    EXPECT_EQ(parsed.options.database, "/tmp/x.db");
    EXPECT_EQ(parsed.options.service.per_player.per_second, 2);

    // The count of 1 hides the flags in the same array, so only the program name is seen and the
    // defaults show.
    const auto defaults = parse_server_options(1, argv, env_of({}));
    EXPECT_EQ(defaults.options.host, "127.0.0.1") << "loopback unless told";

    // A port has 16 bits, so 65535 is the largest and 70000 must be refused, not cut down to fit.
    const char* bad_port[] = {"dezhban-server", "--port", "70000"};
    EXPECT_NE(parse_server_options(3, bad_port, env_of({})).error, "");
    const char* unknown[] = {"dezhban-server", "--secret", "x"};
    EXPECT_NE(parse_server_options(3, unknown, env_of({})).error, "");
    // A flag at the end of the line has no value to take, which must be an error and not a read
    // past the array.
    const char* dangling[] = {"dezhban-server", "--port"};
    EXPECT_NE(parse_server_options(2, dangling, env_of({})).error, "");
    EXPECT_NE(parse_server_options(1, argv, env_of({{"DEZHBAN_SERVER_THREADS", "many"}})).error,
              "");
}

// The settings file is read from the same table as the flags: every flag, including any added
// later, can be set there.
TEST(ServerOptions, SettingsFileThenEnvironmentThenFlags) {
    backend::testing::ScratchFolder dir;
    const auto conf = (dir.path() / "server.conf").string();
    // The text holds what the reader must cope with: a comment, an empty line, spaces around a
    // line and its equals sign, none at all, a space inside a value, and a setting given twice.
    std::ofstream(conf) << "# comment\n\n  port = 9100  \nhost=0.0.0.0\ndb = /var/lib/x/a b.db\n"
                           "rate-player = 2\nrate-player = 3\naccess-log = off\n";
    const char* argv[] = {"dezhban-server", "--config", conf.c_str(), "--port=9300"};
    // The count stops before --port=9300, so the file's 9100 stands. The call with a count of 4
    // lets the flag in and gets 9300.
    const auto from_file = parse_server_options(2 + 1, argv, env_of({}));
    ASSERT_EQ(from_file.error, "");
    EXPECT_EQ(from_file.options.port, 9100);
    EXPECT_EQ(from_file.options.host, "0.0.0.0");
    EXPECT_EQ(from_file.options.database, "/var/lib/x/a b.db") << "inner spaces kept";
    EXPECT_EQ(from_file.options.service.per_player.per_second, 3) << "the later line wins";
    EXPECT_FALSE(from_file.options.access_log);

    const auto overridden = parse_server_options(4, argv, env_of({{"DEZHBAN_SERVER_HOST", "::1"}}));
    ASSERT_EQ(overridden.error, "");
    EXPECT_EQ(overridden.options.host, "::1") << "the environment over the file";
    EXPECT_EQ(overridden.options.port, 9300) << "a flag over both";

    const auto by_env = parse_server_options(1, argv, env_of({{"DEZHBAN_SERVER_CONFIG", conf}}));
    EXPECT_EQ(by_env.options.port, 9100);

    // The value is a control character that many settings may refuse, and such an error is
    // accepted here. Only "unknown setting" fails the test, so a name added to the list is covered
    // without a change to this loop.
    for (const std::string_view name : server_setting_names()) {
        std::ofstream(conf) << name << " = \x01\n";
        const auto parsed = parse_server_options(3, argv, env_of({}));
        EXPECT_EQ(parsed.error.find("unknown setting"), std::string::npos)
            << name << ": " << parsed.error;
    }
}

TEST(ServerOptions, SettingsFileFaultsNameTheFileAndLine) {
    backend::testing::ScratchFolder dir;
    const auto conf = (dir.path() / "server.conf").string();
    // Each expected text follows directly on the path of the file, as in ":2: unknown setting
    // secret". Comments and valid lines count as lines. Names are written without dashes, and a
    // settings file cannot name another one.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"port = 9100\nsecret = x\n", ":2: unknown setting secret"},
        {"# fine\nport 9100\n", ":2: expected name = value"},
        {"port = 70000\n", ":1: port: expected a number"},
        {"--port = 1\n", ":1: unknown setting --port"},
        {"config = other.conf\n", ":1: unknown setting config"},
    };
    const char* argv[] = {"dezhban-server", "--config", conf.c_str()};
    for (const auto& c : cases) {
        std::ofstream(conf) << c.text;
        const auto parsed = parse_server_options(3, argv, env_of({}));
        EXPECT_NE(parsed.error.find(conf + c.error), std::string::npos) << parsed.error;
    }
    // A file that was asked for must exist: a wrong path is an error and does not fall back to the
    // defaults. The same goes for an empty path.
    const char* missing[] = {"dezhban-server", "--config=/nonexistent/server.conf"};
    EXPECT_NE(parse_server_options(2, missing, env_of({})).error, "");
    const char* empty[] = {"dezhban-server", "--config="};
    EXPECT_NE(parse_server_options(2, empty, env_of({})).error, "");
    const char* version[] = {"dezhban-server", "--version"};
    EXPECT_TRUE(parse_server_options(2, version, env_of({})).version);
}

TEST(ServerOptions, StoreChoiceAndTheFrontsLimits) {
    const char* argv[] = {"dezhban-server",
                          "--threads",
                          "24",
                          "--max-connections=500",
                          "--request-timeout-ms",
                          "2500",
                          "--max-header-bytes",
                          "4096",
                          "--max-connections-per-address=0"};
    const auto parsed = parse_server_options(
        9, argv, env_of({{"DEZHBAN_SERVER_POSTGRES", "host=/run/postgresql dbname=dezhban"}}));
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.postgres, "host=/run/postgresql dbname=dezhban");
    EXPECT_EQ(parsed.options.threads, 24);
    // The thread setting also sets the front's thread count. Here 24 is given together with
    // Postgres, so it beats the 16 that Postgres gets when no count is named.
    EXPECT_EQ(parsed.options.front.network_threads, 24) << "the threads that run requests";
    EXPECT_EQ(parsed.options.front.max_connections, 500u);
    EXPECT_EQ(parsed.options.front.request_deadline, std::chrono::milliseconds(2500));
    EXPECT_EQ(parsed.options.front.max_header_bytes, 4096u);
    EXPECT_EQ(parsed.options.front.max_connections_per_address, 0u) << "behind a balancer";
    const auto sqlite = parse_server_options(1, argv, env_of({}));
    EXPECT_EQ(sqlite.options.front.max_connections_per_address, kConnectionsPerAddress);
    EXPECT_TRUE(sqlite.options.postgres.empty()) << "SQLite unless told";
    EXPECT_EQ(sqlite.options.front.network_threads, 4);
    const auto postgres = parse_server_options(1, argv, env_of({{"DEZHBAN_SERVER_POSTGRES", "x"}}));
    EXPECT_EQ(postgres.options.front.network_threads, 16) << "round trips wait on their threads";

    // Each value lies outside its setting's range, two of them below and above the same one. Zero
    // is refused for all connections together but was accepted above for one address, and an empty
    // Postgres setting is an error instead of a choice of SQLite.
    for (const char* bad :
         {"--max-connections=0", "--request-timeout-ms=10", "--max-header-bytes=100",
          "--max-header-bytes=99999999", "--postgres=", "--max-connections-per-address=-1"}) {
        const char* args[] = {"dezhban-server", bad};
        EXPECT_NE(parse_server_options(2, args, env_of({})).error, "") << bad;
    }
}

// Two requests at once use up the burst of 2. Half a second at 2 per second earns one more, so one
// passes and the next is refused. An hour would earn 7200, yet only 2 pass, because a bucket never
// holds more than its burst.
TEST(RateLimiter, RefillsAtItsRateUpToTheBurst) {
    RateLimiter limiter({.per_second = 2, .burst = 2});
    const auto t0 = RateLimiter::Clock::time_point{} + std::chrono::hours(1);
    EXPECT_TRUE(limiter.allow("a", t0));
    EXPECT_TRUE(limiter.allow("a", t0));
    EXPECT_FALSE(limiter.allow("a", t0));
    EXPECT_TRUE(limiter.allow("b", t0)) << "keys have their own buckets";
    EXPECT_TRUE(limiter.allow("a", t0 + std::chrono::milliseconds(500)));
    EXPECT_FALSE(limiter.allow("a", t0 + std::chrono::milliseconds(500)));
    const auto later = t0 + std::chrono::hours(1);
    EXPECT_TRUE(limiter.allow("a", later));
    EXPECT_TRUE(limiter.allow("a", later));
    EXPECT_FALSE(limiter.allow("a", later)) << "idle time does not bank past the burst";
}

TEST(Validation, DisplayNames) {
    struct Case {
        const char* name;
        bool ok;
    };
    // The non-joiner, bytes e2 80 8c, passes inside a Persian name but not at the end after a
    // Latin letter. Marks need an Arabic-script letter directly before them: a shadda with one
    // vowel is allowed, a third mark is not.
    const Case cases[] = {
        {"دژبان", true},
        {"Ali 2", true},
        {"نام‌خانوادگی", true},
        {"۱۲۳", true},
        {"", false},
        {"a\xe2\x80\x8c", false},
        {"a\tb", false},
        {"a_b", false},
        {"\xed\xa0\x80", false},  // a UTF-16 surrogate
        {"\xc0\xaf", false},      // an overlong slash
        {"😀", false},
        {"مُحَمَّد", true},                             // a shadda and a vowel on one letter
        {"\u064b\u064c\u064d\u064e\u064f", false},  // marks alone
        {"بَُّ", false},                               // three marks on one letter
        {"a\u064e", false},                         // on a Latin letter
        {"۱\u064e", false},                         // on a digit
        {"ب \u064e", false},                        // after a space
        {"ب\u200c\u064e", false},                   // after the non-joiner
    };
    for (const auto& c : cases) EXPECT_EQ(check_display_name(c.name).empty(), c.ok) << c.name;
    std::string stacked = "ب";
    // The name comes to 17 characters, below the limit of 24, so it is the pile of marks and not
    // the length that gets it refused.
    for (int i = 0; i < 16; ++i) stacked += "\u0650";
    EXPECT_FALSE(check_display_name(stacked).empty()) << "one letter under 16 marks";
}

// Each limit holds exactly at its edge: the last length accepted and the first refused.
TEST(Validation, LimitsAtTheirEdges) {
    EXPECT_TRUE(check_custom_id(std::string(custom_id_min_length, 'a')).empty());
    EXPECT_FALSE(check_custom_id(std::string(custom_id_min_length - 1, 'a')).empty());
    EXPECT_TRUE(check_custom_id(std::string(custom_id_max_length, 'a')).empty());
    EXPECT_FALSE(check_custom_id(std::string(custom_id_max_length + 1, 'a')).empty());

    // The limit counts characters: 24 of these letters take 48 bytes and pass, and a 25th is
    // refused.
    std::string longest_name;
    for (std::size_t i = 0; i < display_name_max_chars; ++i) longest_name += "ژ";
    EXPECT_TRUE(check_display_name(longest_name).empty()) << "24 two-byte letters";
    EXPECT_FALSE(check_display_name(longest_name + "ژ").empty());

    EXPECT_TRUE(check_data_value(std::string(data_value_max_bytes, 'v')).empty());
    EXPECT_FALSE(check_data_value(std::string(data_value_max_bytes + 1, 'v')).empty());
    EXPECT_TRUE(check_data_value("").empty());
    // Two-byte letters are added while they still fit, so the value ends at the byte limit, or one
    // byte below it if the limit is odd.
    std::string persian_value;
    while (persian_value.size() + 2 <= data_value_max_bytes) persian_value += "ک";
    EXPECT_TRUE(check_data_value(persian_value).empty()) << "counted in bytes, not letters";

    EXPECT_TRUE(check_data_key(std::string(data_key_max_bytes, 'k')).empty());
    EXPECT_FALSE(check_data_key(std::string(data_key_max_bytes + 1, 'k')).empty());
}

TEST(Validation, DataValuesMustBeWellFormedUtf8) {
    // Two of the strings are split before the letter b because a hex escape takes in all hex
    // digits that follow, and b would become part of the number.
    const char* refused[] = {
        "\xc0\xaf",          // an overlong slash
        "\xe0\x80\xaf",      // the same in three bytes
        "\xf0\x80\x80\xaf",  // and in four
        "\xed\xa0\x80",      // a UTF-16 surrogate
        "\xed\xbf\xbf",      // the last surrogate
        "\xf4\x90\x80\x80",  // above U+10FFFF
        "ok\xe2\x80",        // cut short
        "a\x07"
        "b",  // a control character
        "a\xc2\x85"
        "b",  // a C1 control character
    };
    for (const char* value : refused) EXPECT_FALSE(check_data_value(value).empty()) << value;
    // These are the closest valid neighbours: U+D7FF and U+E000 on either side of the surrogates,
    // and U+10FFFF, the last code point. They catch a check that refuses one value too many.
    for (const char* value : {"orvane", "\xed\x9f\xbf", "\xee\x80\x80", "\xf4\x8f\xbf\xbf"}) {
        EXPECT_TRUE(check_data_value(value).empty()) << "next to the refused ranges: " << value;
    }
}

}  // namespace
