// A thin layer over libpq for the PostgreSQL store: owned results, values always sent as bound
// parameters (never spliced into SQL), and a fixed pool of connections that request threads
// borrow one at a time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct pg_conn;
struct pg_result;

namespace backend::pg {

// The rows of one statement, or the reason it failed.
class Result {
  public:
    Result() = default;
    explicit Result(pg_result* result);
    Result(Result&& other) noexcept;
    Result& operator=(Result&& other) noexcept;
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    ~Result();

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    int rows() const;
    std::string text(int row, int column) const;
    std::int64_t integer(int row, int column) const;
    bool boolean(int row, int column) const;
    // Rows an INSERT, UPDATE or DELETE touched.
    std::int64_t affected() const;
    // The command's tag ("COMMIT", or "ROLLBACK" for a COMMIT of a failed transaction).
    std::string command() const;

  private:
    pg_result* result_ = nullptr;
    std::string error_;
};

// One parameter: text, or a number sent as its decimal text.
struct Param {
    Param(std::string_view text) : value(text) {}
    Param(const std::string& text) : value(text) {}
    Param(const char* text) : value(text) {}
    Param(std::int64_t number) : value(std::to_string(number)) {}
    std::string value;
};

// A one-dimensional array parameter (`$1::text[]`, `$2::bigint[]`): every text element quoted,
// so any text, commas and braces included, arrives as it was.
Param text_array(const std::vector<std::string>& items);
Param integer_array(const std::vector<std::int64_t>& items);

class Connection {
  public:
    // Connects with a libpq connection string or URI. Nullptr with `error` set on failure.
    static std::unique_ptr<Connection> open(const std::string& conninfo, std::string& error);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    Result run(const char* sql, const std::vector<Param>& params = {});
    struct Statement {
        const char* sql;
        std::vector<Param> params;
    };
    // The statements sent at once and run in order, one round trip for all: a result for each
    // (a statement after a failed one is not run, and its result says so), or fewer results
    // when the connection failed.
    std::vector<Result> run_together(const std::vector<Statement>& statements);
    // Text without parameters (schema steps). Empty string on success.
    std::string execute(const char* sql);
    // Reconnects when the server dropped the connection; false when it is still down.
    bool usable();

  private:
    explicit Connection(pg_conn* conn) : conn_(conn) {}
    pg_conn* conn_;
    std::unordered_map<std::string, std::string> prepared_;  // statement text -> its name
};

// A fixed set of connections; borrow() waits while all are out.
class Pool {
  public:
    class Lease {
      public:
        Lease(Pool& pool, std::unique_ptr<Connection> conn)
            : pool_(&pool), conn_(std::move(conn)) {}
        Lease(Lease&&) = default;
        ~Lease() {
            if (conn_) pool_->give_back(std::move(conn_));
        }
        Connection* operator->() { return conn_.get(); }
        Connection& operator*() { return *conn_; }

      private:
        Pool* pool_;
        std::unique_ptr<Connection> conn_;
    };

    explicit Pool(std::vector<std::unique_ptr<Connection>> connections)
        : free_(std::move(connections)) {}
    Lease borrow();

  private:
    void give_back(std::unique_ptr<Connection> conn);

    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<Connection>> free_;
};

// BEGIN now; ROLLBACK at the end of scope unless commit() succeeded.
class Transaction {
  public:
    explicit Transaction(Connection& conn);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    const std::string& error() const { return error_; }
    bool ok() const { return error_.empty(); }
    std::string commit();

  private:
    Connection& conn_;
    std::string error_;
    bool open_ = false;
};

}  // namespace backend::pg
