// HTTP requests on libcurl's multi interface, driven from the game's main thread: send()
// returns at once, pump() (once per frame) moves every transfer on without waiting and runs
// the callbacks of those that ended. Every request has a time limit; none is retried.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "online/backend_settings.h"

namespace online {

struct HttpRequest {
    std::string method = "GET";  // "GET" or "POST"
    std::string path;            // appended to the service address, e.g. "/v1/login"
    std::string body;            // JSON, for POST
    std::string bearer;          // session ticket; empty: no Authorization header
};

struct HttpResponse {
    long status = 0;  // HTTP status; 0 when no answer came
    std::string body;
    std::string error;  // empty when an answer came (whatever its status)
    bool answered() const { return error.empty(); }
};

using HttpCallback = std::function<void(const HttpResponse&)>;

class HttpTransport {
  public:
    static constexpr std::size_t kMaxResponseBytes = 256 * 1024;

    explicit HttpTransport(BackendSettings settings);
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;
    // Drops transfers still running; their callbacks never run.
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
    struct Transfer;

    BackendSettings settings_;
    void* multi_ = nullptr;  // CURLM*
    std::vector<std::unique_ptr<Transfer>> transfers_;
    std::vector<std::pair<HttpCallback, HttpResponse>> ready_;  // failed before they started
};

}  // namespace online
