// HTTP requests on libcurl's multi interface, moved on by one worker thread that the whole
// process shares: name lookups, connecting, TLS and the teardown of a transfer never run on the
// game's thread. send() returns at once; pump() (once per frame, on the game's thread) runs the
// callbacks of the requests that ended. Every request has a time limit; none is retried.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "online/backend_settings.h"

namespace online {

struct HttpRequest {
    std::string method = "GET";  // "GET" or "POST"
    std::string path;            // appended to the service address, e.g. "/v1/login"
    std::string body;            // JSON, for POST
    std::string bearer;          // session ticket; empty: no Authorization header
};

// Why no answer came.
enum class HttpFailure {
    none,           // an answer came (whatever its status)
    time_out,       // the request's time limit ran out
    no_connection,  // the name lookup failed, or the service refused or dropped the connection
    bad_answer,     // what came was not an HTTP answer, or was too large
    not_sent,       // no address, not logged in, or the network library could not start
};

struct HttpResponse {
    long status = 0;  // HTTP status; 0 when no answer came
    std::string body;
    std::string error;  // empty when an answer came (whatever its status)
    HttpFailure failure = HttpFailure::none;
    bool answered() const { return error.empty(); }
    // An answer that did not come, and why.
    static HttpResponse failed(std::string why, HttpFailure kind) {
        return {.status = 0, .body = {}, .error = std::move(why), .failure = kind};
    }
};

using HttpCallback = std::function<void(const HttpResponse&)>;

// Where the worker leaves the answers of one transport; shared, so either side may go first.
struct HttpInbox;

class HttpTransport {
  public:
    static constexpr std::size_t kMaxResponseBytes = 256 * 1024;

    explicit HttpTransport(BackendSettings settings);
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;
    // Returns at once: transfers still running are dropped by the worker, their callbacks
    // never run.
    ~HttpTransport();

    // Starts a request. Its callback runs exactly once, from a later pump(), never inside send().
    void send(const HttpRequest& request, HttpCallback done);
    // Answers `done` with a failure from the next pump(), without sending anything.
    void fail_later(HttpCallback done, std::string why);
    // Never blocks. Callbacks may send further requests.
    void pump();

    std::size_t in_flight() const;
    const BackendSettings& settings() const { return settings_; }

  private:
    // The answers the back end has received since the last call, by request id.
    std::vector<std::pair<std::uint64_t, HttpResponse>> take_answers();

    BackendSettings settings_;
    std::shared_ptr<HttpInbox> inbox_;
    std::uint64_t next_id_ = 1;
    std::unordered_map<std::uint64_t, HttpCallback> waiting_;   // sent, not yet answered
    std::vector<std::pair<HttpCallback, HttpResponse>> ready_;  // failed before they started
};

}  // namespace online
