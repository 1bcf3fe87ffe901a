// A schema of its own in the test PostgreSQL server named by DEZHBAN_TEST_POSTGRES (set by
// tools/with-postgres.sh), dropped with everything in it when the owner ends. Without that
// variable, available() is false and the PostgreSQL cases skip.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "server/crypto.h"
#include "server/pg_db.h"

namespace backend::testing {

class PostgresSchema {
  public:
    PostgresSchema() {
        const char* base = std::getenv("DEZHBAN_TEST_POSTGRES");
        if (base == nullptr || *base == '\0') return;
        name_ = "test_" + random_hex(8);  // made here, never from outside input
        std::string error;
        admin_ = pg::Connection::open(base, error);
        if (!admin_ || !admin_->execute(("CREATE SCHEMA " + name_).c_str()).empty()) {
            admin_.reset();
            return;
        }
        conninfo_ = std::string(base) + " options='-c search_path=" + name_ + "'";
    }
    PostgresSchema(const PostgresSchema&) = delete;
    PostgresSchema& operator=(const PostgresSchema&) = delete;
    ~PostgresSchema() {
        if (admin_) (void)admin_->execute(("DROP SCHEMA " + name_ + " CASCADE").c_str());
    }

    bool available() const { return !conninfo_.empty(); }
    const std::string& conninfo() const { return conninfo_; }
    const std::string& name() const { return name_; }
    // Every row of the schema's tables as text, to look for what must not be stored.
    std::string all_rows() {
        std::string rows;
        for (const char* table : {"players", "sessions", "statistics", "user_data"}) {
            const auto r = admin_->run(
                ("SELECT string_agg(t::text, ' ') FROM " + name_ + "." + table + " t").c_str());
            if (r.ok() && r.rows() > 0) rows += r.text(0, 0) + "\n";
        }
        return rows;
    }
    pg::Connection& admin() { return *admin_; }

  private:
    std::string name_;
    std::string conninfo_;
    std::unique_ptr<pg::Connection> admin_;
};

}  // namespace backend::testing
