// The service's network front: HTTP/1.1 (optionally over TLS) on a few threads that never
// wait for a client. A slow or idle client holds a socket and a few kilobytes, not a thread;
// every limit is checked while the request is read:
//   - one deadline for the whole request (not per read), and one for writing the answer;
//   - the request line and headers together at most `max_header_bytes` (431 above it);
//   - the body at most `max_body_bytes`, from Content-Length or as chunks arrive (413);
//   - at most `max_connections` open connections, and `max_connections_per_address` from one
//     client address; one more is closed at once. Beyond the cap a few connections more are
//     taken for health checks only (`/health`, one request each, a short deadline), so a
//     load balancer still learns the instance is up while every slot is held.
// Complete requests go to the handler, one at a time per connection: by default on the network
// thread that read them (a handler waiting for a commit then holds that thread only, never a
// connection's turn on another), or on a separate pool of handler threads.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "server/http_message.h"

namespace backend {

struct FrontLimits {
    std::size_t max_header_bytes = 8 * 1024;
    std::size_t max_body_bytes = 16 * 1024;
    // From the moment a connection waits for a request until the request is read whole; an
    // idle keep-alive connection is closed when it runs out.
    std::chrono::milliseconds request_deadline{5000};
    std::chrono::milliseconds write_deadline{5000};
    std::size_t max_connections = 2000;
    std::size_t max_connections_per_address = 0;  // 0: no cap of its own
    std::size_t health_check_connections = 16;    // beyond max_connections, for /health only
    std::chrono::milliseconds health_check_deadline{1000};
    int threads = 0;           // handler threads; 0 runs handlers on the network threads
    int network_threads = 16;  // reading and writing sockets, and running handlers inline
};

using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;
// A handler that may answer later: it calls the responder exactly once.
using DeferringHandler = std::function<void(const HttpRequest&, Responder)>;
// The answer to a request the front refuses by itself (400, 413, 431, 500).
using RefusalPage = std::function<HttpResponse(int status)>;

class HttpFront {
  public:
    HttpFront(HttpHandler handler, RefusalPage refusal, FrontLimits limits);
    HttpFront(DeferringHandler handler, RefusalPage refusal, FrontLimits limits);
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;
    ~HttpFront();

    // Serves HTTPS with these PEM files. Empty on success, else why not.
    std::string use_tls(const std::filesystem::path& certificate,
                        const std::filesystem::path& private_key);
    // Listens on `host`:`port` (0 picks a free port). The bound port, or -1 with `error` set.
    int bind(const std::string& host, int port, std::string& error);
    // Serves until stop(); the calling thread is one of the network threads. Returns once
    // every responder handed out has been called or dropped.
    void run();
    // From any thread: stops accepting, lets the requests in progress finish (up to the write
    // deadline), then makes run() return.
    void stop();
    bool running() const;
    std::size_t open_connections() const;

    class Impl;  // in the source file only: keeps Asio and Beast out of this header

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace backend
