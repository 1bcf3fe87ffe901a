#include "seeding.h"

#include <sqlite3.h>

#include "server/pg_db.h"
#include "server/postgres_player_store.h"
#include "server/sqlite_player_store.h"

namespace bench {
namespace {

// Seconds since the epoch, fixed so runs are alike: the players reached their levels in the
// year before it.
constexpr long kSeedTime = 1'790'000'000;

}  // namespace

std::string seed_sqlite(const std::filesystem::path& file, long players) {
    std::string error;
    if (!backend::SqlitePlayerStore::open(file, error)) return error;  // the schema
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return "cannot open " + file.string();
    const std::string sql =
        "BEGIN; "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(players) +
        ") INSERT INTO players (player_id, custom_id_hash, display_name, created_at, "
        "last_login_at) SELECT printf('seed%09d', i), printf('seedhash%09d', i), "
        "printf('بازیکن %d', i), 1, 1 FROM n; "
        "INSERT INTO statistics (player_id, name, value, updated_at) "
        "SELECT player_id, 'LevelPlayer', 1 + (abs(random()) % 200) * (abs(random()) % 200) / "
        "200, " +
        std::to_string(kSeedTime) +
        " - abs(random()) % 31536000 FROM players WHERE player_id LIKE 'seed%'; "
        "DROP TABLE rank_by_value; DROP TABLE rank_by_time; PRAGMA user_version = 2; COMMIT;";
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        error = message ? message : "seeding failed";
        sqlite3_free(message);
    }
    sqlite3_close(db);
    if (!error.empty()) return error;
    if (!backend::SqlitePlayerStore::open(file, error)) return error;  // counts them
    return {};
}

std::string seed_postgres(const std::string& conninfo, long players) {
    std::string error;
    if (!backend::PostgresPlayerStore::open(conninfo, 1, error)) return error;
    auto conn = backend::pg::Connection::open(conninfo, error);
    if (!conn) return error;
    const std::string sql =
        "BEGIN; INSERT INTO players (player_id, custom_id_hash, display_name, created_at, "
        "last_login_at) SELECT 'seed' || lpad(i::text, 9, '0'), 'seedhash' || lpad(i::text, 9, "
        "'0'), 'بازیکن ' || i, 1, 1 FROM generate_series(1, " +
        std::to_string(players) +
        ") i ON CONFLICT DO NOTHING; "
        "INSERT INTO statistics (player_id, name, value, updated_at) "
        "SELECT player_id, 'LevelPlayer', 1 + floor(random() * 200)::int * floor(random() * "
        "200)::int / 200, " +
        std::to_string(kSeedTime) +
        " - floor(random() * 31536000)::bigint FROM players WHERE player_id LIKE 'seed%' "
        "ON CONFLICT DO NOTHING; "
        "DROP TABLE rank_by_value; DROP TABLE rank_by_time; "
        "DELETE FROM schema_migrations WHERE version >= 2; COMMIT; ANALYZE;";
    if (auto e = conn->execute(sql.c_str()); !e.empty()) return e;
    if (!backend::PostgresPlayerStore::open(conninfo, 1, error)) return error;  // counts them
    return {};
}

}  // namespace bench
