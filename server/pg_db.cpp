// libpq calls behind the PostgreSQL store's connection, result, pool and transaction types.
#include "server/pg_db.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace backend::pg {

// Takes ownership of the libpq result, which the destructor clears. An empty error_ is what marks
// success.
Result::Result(pg_result* result) : result_(result) {
    if (result_ == nullptr) {
        error_ = "no answer from the database";
        return;
    }
    const auto status = PQresultStatus(result_);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const char* message = PQresultErrorMessage(result_);
        // Some failures carry no message; then the status name is used, so that error_ cannot stay
        // empty and pass for success. A statement skipped in a pipeline after an earlier failure
        // reads "PGRES_PIPELINE_ABORTED".
        error_ = (message != nullptr && *message != '\0') ? message : PQresStatus(status);
        while (!error_.empty() && (error_.back() == '\n' || error_.back() == ' '))
            error_.pop_back();
    }
}

// The source gives up its pointer, otherwise both destructors would clear the same result.
Result::Result(Result&& other) noexcept : result_(other.result_), error_(std::move(other.error_)) {
    other.result_ = nullptr;
}

Result& Result::operator=(Result&& other) noexcept {
    if (this != &other) {
        if (result_ != nullptr) PQclear(result_);
        result_ = other.result_;
        error_ = std::move(other.error_);
        other.result_ = nullptr;
    }
    return *this;
}

Result::~Result() {
    if (result_ != nullptr) PQclear(result_);
}

// 0 for a failed result, so a loop over the rows does nothing. The readers below make no such
// check: the row must be under this count and the column must exist.
int Result::rows() const {
    return result_ != nullptr && ok() ? PQntuples(result_) : 0;
}

std::string Result::text(int row, int column) const {
    const char* value = PQgetvalue(result_, row, column);
    return std::string(value, static_cast<std::size_t>(PQgetlength(result_, row, column)));
}

// An SQL NULL arrives as an empty string, which reads as 0 here, as false in boolean() and as ""
// in text().
std::int64_t Result::integer(int row, int column) const {
    return std::strtoll(PQgetvalue(result_, row, column), nullptr, 10);
}

bool Result::boolean(int row, int column) const {
    return PQgetvalue(result_, row, column)[0] == 't';
}

// libpq gives an empty string for commands that have no row count, which becomes 0.
std::int64_t Result::affected() const {
    const char* count = result_ != nullptr ? PQcmdTuples(result_) : "";
    return std::strtoll(count, nullptr, 10);
}

// Builds a PostgreSQL array literal. Every item is quoted and its quotes and backslashes escaped,
// so commas, braces, an empty item or the word NULL stay plain text: a"b and c become
// {"a\"b","c"}. No items give {}.
Param text_array(const std::vector<std::string>& items) {
    std::string out = "{";
    for (const std::string& item : items) {
        if (out.size() > 1) out += ',';
        out += '"';
        for (const char c : item) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    out += '}';
    return Param(out);
}

Param integer_array(const std::vector<std::int64_t>& items) {
    std::string out = "{";
    for (const std::int64_t item : items) {
        if (out.size() > 1) out += ',';
        out += std::to_string(item);
    }
    out += '}';
    return Param(out);
}

std::string Result::command() const {
    return result_ != nullptr ? PQcmdStatus(result_) : "";
}

std::unique_ptr<Connection> Connection::open(const std::string& conninfo, std::string& error) {
    pg_conn* conn = PQconnectdb(conninfo.c_str());
    if (conn == nullptr || PQstatus(conn) != CONNECTION_OK) {
        // libpq's message names the host and the failure, never the password.
        error = conn != nullptr ? PQerrorMessage(conn) : "out of memory";
        while (!error.empty() && error.back() == '\n') error.pop_back();
        // A failed connection is still an object that must be freed, and only after its message
        // has been copied.
        if (conn != nullptr) PQfinish(conn);
        return nullptr;
    }
    return std::unique_ptr<Connection>(new Connection(conn));
}

Connection::~Connection() {
    PQfinish(conn_);
}

// The values are pointers into `params`, which therefore must outlive the call. They are sent as
// text, with the types left to the server to infer.
Result Connection::run(const char* sql, const std::vector<Param>& params) {
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const Param& p : params) values.push_back(p.value.c_str());
    // Each statement is parsed and planned once per connection, then reused: planning the
    // rank statements costs more than running them.
    auto [it, added] = prepared_.try_emplace(sql, "s" + std::to_string(prepared_.size()));
    if (added) {
        Result made(
            PQprepare(conn_, it->second.c_str(), sql, static_cast<int>(values.size()), nullptr));
        if (!made.ok()) {
            // Forgetting the failed statement lets the next call prepare it again. Names come from
            // the count before insertion: with two statements held the new one is "s2", and after
            // this erase "s2" is free again.
            prepared_.erase(it);
            return made;
        }
    }
    return Result(PQexecPrepared(conn_, it->second.c_str(), static_cast<int>(values.size()),
                                 values.data(), nullptr, nullptr, 0));
}

// Sends all statements in one round trip through libpq's pipeline mode. Results come back in
// statement order, but there can be fewer of them than statements: a failed prepare returns its
// error alone, and a lost connection cuts the list short. Callers must check the size before
// indexing.
std::vector<Result> Connection::run_together(const std::vector<Statement>& statements) {
    std::vector<Result> results;
    // Prepared first, each in a round trip of its own the first time, as run() does.
    std::vector<const std::string*> names;
    for (const Statement& s : statements) {
        auto [it, added] = prepared_.try_emplace(s.sql, "s" + std::to_string(prepared_.size()));
        if (added) {
            Result made(PQprepare(conn_, it->second.c_str(), s.sql,
                                  static_cast<int>(s.params.size()), nullptr));
            if (!made.ok()) {
                prepared_.erase(it);
                results.push_back(std::move(made));
                return results;
            }
        }
        // These pointers are used after further insertions, so prepared_ must be a container that
        // does not move its elements.
        names.push_back(&it->second);
    }
    if (PQenterPipelineMode(conn_) != 1) return results;
    std::size_t sent = 0;
    for (; sent < statements.size(); ++sent) {
        std::vector<const char*> values;
        for (const Param& p : statements[sent].params) values.push_back(p.value.c_str());
        if (PQsendQueryPrepared(conn_, names[sent]->c_str(), static_cast<int>(values.size()),
                                values.data(), nullptr, nullptr, 0) != 1) {
            break;
        }
    }
    if (PQpipelineSync(conn_) == 1) {
        for (std::size_t i = 0; i < sent; ++i) {
            results.emplace_back(PQgetResult(conn_));
            while (pg_result* more = PQgetResult(conn_)) PQclear(more);  // up to the end marker
            if (PQstatus(conn_) != CONNECTION_OK) break;
        }
        // The sync's own result.
        for (int tries = 0; tries < 8 && PQstatus(conn_) == CONNECTION_OK; ++tries) {
            pg_result* r = PQgetResult(conn_);
            if (r == nullptr) continue;
            const bool synced = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
            PQclear(r);
            if (synced) break;
        }
    }
    (void)PQexitPipelineMode(conn_);
    return results;
}

std::string Connection::execute(const char* sql) {
    Result r(PQexec(conn_, sql));
    return r.error();
}

// Reconnects with the original parameters when the connection is known to be broken. PQstatus()
// sends nothing to the server, so a good connection costs no round trip.
bool Connection::usable() {
    if (PQstatus(conn_) == CONNECTION_OK) return true;
    PQreset(conn_);
    prepared_.clear();  // a new session holds none of them
    return PQstatus(conn_) == CONNECTION_OK;
}

// Waits without a time limit until a connection is free. The lock is released before usable(),
// because a reconnect can take long and would otherwise keep other threads from borrowing or
// returning.
Pool::Lease Pool::borrow() {
    std::unique_lock lock(mutex_);
    returned_.wait(lock, [this] { return !free_.empty(); });
    auto conn = std::move(free_.back());
    free_.pop_back();
    lock.unlock();
    conn->usable();  // a dropped connection is reopened; a failed one reports on first use
    return Lease(*this, std::move(conn));
}

void Pool::give_back(std::unique_ptr<Connection> conn) {
    {
        std::lock_guard lock(mutex_);
        free_.push_back(std::move(conn));
    }
    returned_.notify_one();
}

// If BEGIN fails, the transaction stays closed: the destructor then sends nothing and commit()
// returns the error kept here.
Transaction::Transaction(Connection& conn) : conn_(conn) {
    error_ = conn_.execute("BEGIN");
    open_ = error_.empty();
}

Transaction::~Transaction() {
    if (open_) (void)conn_.execute("ROLLBACK");
}

std::string Transaction::commit() {
    if (!open_) return error_.empty() ? "no transaction" : error_;
    // Cleared before COMMIT is sent, so the destructor does not follow it with a ROLLBACK whatever
    // the outcome, and a second commit() answers "no transaction".
    open_ = false;
    return conn_.execute("COMMIT");
}

}  // namespace backend::pg
