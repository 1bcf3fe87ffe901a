// The service over real HTTP on loopback, once on the SQLite file and once on a PostgreSQL
// schema of its own: the fixture of the request tests (service_test.cpp, backup_test.cpp).
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "postgres_schema.h"
#include "running_service.h"
#include "server/postgres_player_store.h"

namespace backend::testing {

struct Answer {
    int status = 0;
    nlohmann::json body;
};

enum class StoreKind { sqlite, postgres };

// The name of a case's store in the test's name: "sqlite" or "postgres".
inline std::string store_name(const ::testing::TestParamInfo<StoreKind>& store) {
    return store.param == StoreKind::sqlite ? "sqlite" : "postgres";
}

class ServiceOnBothStores : public ::testing::TestWithParam<StoreKind> {
  protected:
    void SetUp() override {
        if (GetParam() == StoreKind::postgres && !schema_.available()) {
            GTEST_SKIP() << "no test PostgreSQL server (run under tools/with-postgres.sh)";
        }
        start();
    }
    // (Re)starts the service on the case's store with these settings.
    void start(ServiceSettings settings = unlimited_settings()) {
        client_.reset();
        service_.reset();
        if (GetParam() == StoreKind::postgres) {
            std::string error;
            postgres_store_.reset();
            postgres_store_ = PostgresPlayerStore::open(schema_.conninfo(), 4, error);
            ASSERT_TRUE(postgres_store_) << error;
            service_ = std::make_unique<RunningService>(*postgres_store_, std::move(settings),
                                                        clock_.function());
        } else {
            service_ = std::make_unique<RunningService>(folder_.path() / "backend.db",
                                                        std::move(settings), clock_.function());
        }
        ASSERT_TRUE(service_->ok()) << service_->error();
        client_ = std::make_unique<httplib::Client>("127.0.0.1", service_->port());
        client_->set_read_timeout(5, 0);
    }

    // One request; a status of 0 when no answer came. The body is sent with POST only.
    Answer call(const std::string& method, const std::string& path, const std::string& body = "",
                const std::string& ticket = "") {
        httplib::Headers headers;
        if (!ticket.empty()) headers.emplace("Authorization", "Bearer " + ticket);
        auto result = method == "GET"
                          ? client_->Get(path.c_str(), headers)
                          : client_->Post(path.c_str(), headers, body, "application/json");
        if (!result) return {};
        return {result->status, nlohmann::json::parse(result->body, nullptr, false)};
    }

    ScratchFolder folder_;
    PostgresSchema schema_;
    ManualClock clock_;
    std::unique_ptr<PostgresPlayerStore> postgres_store_;
    std::unique_ptr<RunningService> service_;
    std::unique_ptr<httplib::Client> client_;
};

}  // namespace backend::testing
