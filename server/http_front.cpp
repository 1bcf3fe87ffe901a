// The front on Boost.Beast and Asio: one strand per connection, asynchronous reads and writes
// under deadlines, and Beast's parser with its header and body limits.
#include "server/http_front.h"

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace backend {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using beast::error_code;

using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

}  // namespace

// The state that the sessions share by reference. Callbacks may run on several network threads and
// handlers on a pool, so the counters are atomic and the address map has a mutex.
class HttpFront::Impl {
  public:
    // The pool gets at least one thread even when `limits.threads` is 0; requests then run on the
    // network thread and the pool stays idle.
    Impl(DeferringHandler handler, RefusalPage refusal, FrontLimits limits)
        : limits(limits),
          handler(std::move(handler)),
          refusal(std::move(refusal)),
          handlers(static_cast<std::size_t>(std::max(1, limits.threads))) {}

    void accept_next();
    template <class Stream>
    void start_session(tcp::socket socket, std::string remote, bool health_only);
    void begin_stop();

    // Counts one more connection from `remote`; false (counting nothing) when that address
    // already holds its share.
    bool take_address_slot(const std::string& remote) {
        // A limit of 0 turns the cap off. release_address_slot tests the same constant, so taking
        // and giving back stay in step.
        if (limits.max_connections_per_address == 0) return true;
        std::lock_guard lock(per_address_mutex);
        // A new address starts at 0, which is below any limit that gets this far, so it is counted
        // at once and a refusal leaves no empty entry behind.
        std::size_t& held = per_address[remote];
        if (held >= limits.max_connections_per_address) return false;
        ++held;
        return true;
    }
    void release_address_slot(const std::string& remote) {
        if (limits.max_connections_per_address == 0) return;
        std::lock_guard lock(per_address_mutex);
        const auto it = per_address.find(remote);
        // An address goes with its last connection, which keeps the map no larger than the set of
        // addresses connected now.
        if (it != per_address.end() && --it->second == 0) per_address.erase(it);
    }

    // Declared before the io_context: sessions still queued in it when it is destroyed use
    // these on their way out.
    const FrontLimits limits;
    const DeferringHandler handler;
    std::atomic<std::size_t> responders{0};  // handed out and not yet called or dropped
    const RefusalPage refusal;
    std::atomic<std::size_t> open{0};
    std::atomic<std::size_t> open_for_health{0};  // taken beyond the cap, for /health only
    std::mutex per_address_mutex;
    std::unordered_map<std::string, std::size_t> per_address;
    // Requests read in full whose answers are not yet written; begin_stop waits for this to reach
    // zero.
    std::atomic<std::size_t> in_flight{0};
    std::atomic<bool> stopping{false};
    std::atomic<bool> is_running{false};
    // Empty means plain HTTP. accept_next reads it without a lock, so it has to be set before
    // run().
    std::optional<ssl::context> tls;

    net::io_context ioc;
    // After the io_context: joined (its queued requests answered) before the context goes.
    net::thread_pool handlers;
    tcp::acceptor acceptor{ioc};
    net::steady_timer retry{ioc};
    net::steady_timer drain{ioc};
    std::chrono::steady_clock::time_point drain_until;
};

namespace {

// One connection, kept alive by the shared pointers its pending callbacks and responders hold;
// when the last goes, the destructor gives the slots back and the socket closes. Control runs from
// start through read, on_header, read_body and on_read to answer, then back to read while the
// connection is kept alive.
template <class Stream>
class Session : public std::enable_shared_from_this<Session<Stream>> {
  public:
    // The address slot is already taken; the session gives it back.
    template <class... Args>
    Session(HttpFront::Impl& front, std::string remote, bool health_only, Args&&... stream_args)
        : front_(front),
          stream_(std::forward<Args>(stream_args)...),
          remote_(std::move(remote)),
          health_only_(health_only) {
        // `health_only_` does not change afterwards, so the destructor lowers the same counter
        // that was raised here.
        ++(health_only_ ? front_.open_for_health : front_.open);
    }
    ~Session() {
        --(health_only_ ? front_.open_for_health : front_.open);
        front_.release_address_slot(remote_);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void start() {
        // The handshake has a deadline of its own; read() then sets a new one for the first
        // request.
        if constexpr (std::is_same_v<Stream, TlsStream>) {
            beast::get_lowest_layer(stream_).expires_after(request_deadline());
            stream_.async_handshake(ssl::stream_base::server,
                                    [self = this->shared_from_this()](error_code ec) {
                                        if (!ec) self->read();
                                    });
        } else {
            read();
        }
    }

  private:
    std::chrono::milliseconds request_deadline() const {
        // A connection beyond the cap gets the shorter of the two deadlines, so a silent one soon
        // frees its place for the next health check.
        return health_only_
                   ? std::min(front_.limits.health_check_deadline, front_.limits.request_deadline)
                   : front_.limits.request_deadline;
    }

    void read() {
        // Returning without starting an operation lets go of the session, so a kept-alive
        // connection ends here during a stop.
        if (front_.stopping) return;
        // A Beast parser serves one message, so each request gets a new one. `buffer_` is kept,
        // because it may already hold the first bytes of the next request.
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(front_.limits.max_header_bytes));
        parser_->body_limit(front_.limits.max_body_bytes);
        // The wait for a next request on a kept-alive connection falls under this deadline too, so
        // idle connections are closed by it.
        beast::get_lowest_layer(stream_).expires_after(request_deadline());
        http::async_read_header(
            stream_, buffer_, *parser_,
            [self = this->shared_from_this()](error_code ec, std::size_t) { self->on_header(ec); });
    }

    // A client that asks before sending its body (libcurl does above 1 KiB) is told to go on;
    // the deadline set before the head still covers the body.
    void on_header(error_code ec) {
        if (ec) return on_read(ec);
        const auto& head = parser_->get();
        if (beast::iequals(head[http::field::expect], "100-continue") && !parser_->is_done()) {
            // async_write does not copy the message, so the member keeps it alive until the write
            // is done.
            go_on_ = std::make_shared<http::response<http::empty_body>>(http::status::continue_,
                                                                        head.version());
            http::async_write(stream_, *go_on_,
                              [self = this->shared_from_this()](error_code e, std::size_t) {
                                  if (!e) self->read_body();
                              });
            return;
        }
        read_body();
    }

    void read_body() {
        // A request without a body is complete once its head is read, so it goes straight on with
        // no error.
        if (parser_->is_done()) return on_read({});
        http::async_read(
            stream_, buffer_, *parser_,
            [self = this->shared_from_this()](error_code ec, std::size_t) { self->on_read(ec); });
    }

    void on_read(error_code ec) {
        if (ec) {
            // A closed, reset or timed-out connection is dropped; a request the parser refused
            // is answered once, then the connection is closed.
            const bool refused_by_parser =
                ec.category() == http::make_error_code(http::error::end_of_stream).category() &&
                ec != http::error::end_of_stream && ec != http::error::partial_message;
            // Timeouts and socket errors belong to other categories than the parser's. Of the
            // parser's own errors, end_of_stream is a close between requests and partial_message a
            // close in the middle of one; neither leaves anyone to answer.
            if (!refused_by_parser) return;
            const int status = ec == http::error::header_limit ? 431
                               : ec == http::error::body_limit ? 413
                                                               : 400;
            // The request may have no usable version, so the answer goes out as HTTP/1.1 (11). The
            // connection must close, since where the next request would begin is unknown.
            return answer(front_.refusal(status), 11, /*keep_alive=*/false);
        }
        auto& message = parser_->get();
        if (health_only_ &&
            (message.target() != "/health" || message.method() != http::verb::get)) {
            // Every ordinary slot is taken: only the health check is served beyond the cap.
            return answer(front_.refusal(503), message.version(), /*keep_alive=*/false);
        }
        // Counted only from here: the refusals above leave `counted_` false, so done_writing does
        // not lower the counter for them.
        ++front_.in_flight;
        counted_ = true;
        // Shared by the copies of `run` and freed when the last is gone, so a handler that answers
        // later must copy what it needs from the request.
        auto request = std::make_shared<HttpRequest>();
        request->method = std::string(message.method_string());
        split_target(std::string_view(message.target().data(), message.target().size()),
                     request->path, request->query);
        for (const auto& field : message) {
            request->headers.emplace_back(std::string(field.name_string()),
                                          std::string(field.value()));
        }
        request->body = std::move(message.body());
        request->remote_address = remote_;
        const unsigned version = message.version();
        // A connection beyond the cap closes after one answer, which frees its place.
        const bool keep_alive = message.keep_alive() && !health_only_;
        // The answer goes back through the connection's strand, from whichever thread gives it.
        struct Counted {
            // Copies of the responder share one Counted, so the count falls when the last copy is
            // destroyed, whether or not it was called.
            std::atomic<std::size_t>& count;
            explicit Counted(std::atomic<std::size_t>& c) : count(c) { ++count; }
            Counted(const Counted&) = delete;
            Counted& operator=(const Counted&) = delete;
            ~Counted() { --count; }
        };
        Responder reply = [self = this->shared_from_this(), version, keep_alive,
                           counted = std::make_shared<Counted>(front_.responders)](
                              HttpResponse response) {
            const auto strand = beast::get_lowest_layer(self->stream_).get_executor();
            net::dispatch(strand, [self, response = std::move(response), version,
                                   keep_alive]() mutable {
                // `stopping` is read again when the answer is given, so a stop that began while
                // the handler worked still closes the connection.
                self->answer(std::move(response), version, keep_alive && !self->front_.stopping);
            });
        };
        auto run = [front = &front_, request, reply] {
            try {
                // An exception must not leave this lambda, where it would escape into a network or
                // pool thread; it becomes the 500 page instead.
                front->handler(*request, reply);
            } catch (...) {
                reply(front->refusal(500));
            }
        };
        if (front_.limits.threads <= 0) {
            run();  // handlers that answer at once save two thread switches here
        } else {
            net::post(front_.handlers, std::move(run));
        }
    }

    // `response_` must stay untouched until the write ends, so a connection can have only one
    // answer under way.
    void answer(HttpResponse out, unsigned version, bool keep_alive) {
        response_ = {};
        response_.version(version);
        response_.result(static_cast<unsigned>(out.status));
        response_.set(http::field::content_type, out.content_type);
        // insert rather than set: a header name that appears twice in `headers` is sent twice.
        for (auto& [name, value] : out.headers) response_.insert(name, value);
        response_.body() = std::move(out.body);
        response_.keep_alive(keep_alive);
        // Works out Content-Length from the body, so it must come after the body is in place.
        response_.prepare_payload();
        beast::get_lowest_layer(stream_).expires_after(front_.limits.write_deadline);
        http::async_write(
            stream_, response_,
            [self = this->shared_from_this(), keep_alive](error_code ec, std::size_t) {
                self->done_writing();
                // The next request is read only after this answer is fully written, which keeps
                // answers in the order of their requests.
                if (!ec && keep_alive) self->read();
            });
        // Without keep-alive, the last owner going away closes the socket.
    }

    void done_writing() {
        // Reached after a failed write as well, so a client that went away does not hold up a
        // stop.
        if (counted_) --front_.in_flight;
        counted_ = false;
    }

    HttpFront::Impl& front_;
    Stream stream_;
    std::string remote_;
    bool health_only_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::string_body> response_;
    std::shared_ptr<http::response<http::empty_body>> go_on_;
    bool counted_ = false;
};

}  // namespace

template <class Stream>
void HttpFront::Impl::start_session(tcp::socket socket, std::string remote, bool health_only) {
    error_code ec;
    socket.set_option(tcp::no_delay(true), ec);  // answers are small: send them at once
    if constexpr (std::is_same_v<Stream, TlsStream>) {
        std::make_shared<Session<TlsStream>>(*this, std::move(remote), health_only,
                                             std::move(socket), *tls)
            ->start();
    } else {
        std::make_shared<Session<PlainStream>>(*this, std::move(remote), health_only,
                                               std::move(socket))
            ->start();
    }
}

void HttpFront::Impl::accept_next() {
    // Each socket gets a strand of its own, so one connection's callbacks do not overlap even with
    // several network threads. A single accept is pending at a time.
    acceptor.async_accept(net::make_strand(ioc), [this](error_code ec, tcp::socket socket) {
        // Returning without another accept_next() ends the accept loop; closing the acceptor in
        // begin_stop leads here.
        if (ec == net::error::operation_aborted || stopping) return;
        if (ec) {
            // Out of descriptors or memory: wait a little instead of spinning.
            retry.expires_after(std::chrono::milliseconds(50));
            retry.async_wait([this](error_code wait) {
                if (!wait) accept_next();
            });
            return;
        }
        // This fails when the peer has already gone; the address is then left empty, and such
        // connections share one count.
        const auto endpoint = socket.remote_endpoint(ec);
        std::string remote = ec ? std::string() : endpoint.address().to_string();
        // Over a cap: refused at once, before any byte is read.
        const bool health_only = open.load() >= limits.max_connections;
        // With 100 ordinary places and 4 for health checks, connections 101 to 104 are taken for
        // /health and the 105th is closed. The address slot is tried last, so a connection refused
        // by the health cap holds none.
        if ((health_only && open_for_health.load() >= limits.health_check_connections) ||
            !take_address_slot(remote)) {
            socket.close(ec);
        } else if (tls) {
            start_session<TlsStream>(std::move(socket), std::move(remote), health_only);
        } else {
            start_session<PlainStream>(std::move(socket), std::move(remote), health_only);
        }
        accept_next();
    });
}

void HttpFront::Impl::begin_stop() {
    // Set before the acceptor closes, so that callbacks on other network threads start no new
    // accept or read from here on.
    stopping = true;
    error_code ec;
    acceptor.close(ec);
    drain_until = std::chrono::steady_clock::now() + limits.write_deadline;
    // Requests in progress finish; idle connections are dropped with the io_context.
    struct Drain {
        Impl* self;
        void operator()(error_code) const {
            // Looks again every 10 ms until no request is in progress or the write deadline has
            // passed since the stop began.
            if (self->in_flight == 0 || std::chrono::steady_clock::now() >= self->drain_until) {
                self->ioc.stop();
                return;
            }
            self->drain.expires_after(std::chrono::milliseconds(10));
            self->drain.async_wait(*this);
        }
    };
    // Called directly the first time, so a front with nothing in progress stops without waiting.
    Drain{this}(error_code{});
}

HttpFront::HttpFront(DeferringHandler handler, RefusalPage refusal, FrontLimits limits)
    : impl_(std::make_unique<Impl>(std::move(handler), std::move(refusal), limits)) {}

// Turns a handler that returns its answer into a deferring one. What it throws passes through to
// the session, which answers 500.
HttpFront::HttpFront(HttpHandler handler, RefusalPage refusal, FrontLimits limits)
    : HttpFront(DeferringHandler([handler = std::move(handler)](const HttpRequest& request,
                                                                const Responder& reply) {
                    reply(handler(request));
                }),
                std::move(refusal), limits) {}

HttpFront::~HttpFront() = default;

// An empty text means success. The context is built aside and moved in only once both files have
// loaded, so a failure leaves the earlier setting in place.
std::string HttpFront::use_tls(const std::filesystem::path& certificate,
                               const std::filesystem::path& private_key) {
    try {
        ssl::context context(ssl::context::tls_server);
        // With these versions switched off, TLS 1.2 is the oldest a client can use.
        context.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                            ssl::context::no_sslv3 | ssl::context::no_tlsv1 |
                            ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
        // The certificate goes first: OpenSSL then checks the private key against it and reports a
        // pair that does not match.
        context.use_certificate_chain_file(certificate.string());
        context.use_private_key_file(private_key.string(), ssl::context::pem);
        impl_->tls.emplace(std::move(context));
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// Returns the port really bound, so asking for port 0 gives the one the system chose; -1 with
// `error` set on failure. `host` must be a numeric address, as names are not looked up.
int HttpFront::bind(const std::string& host, int port, std::string& error) {
    error_code ec;
    const auto address = net::ip::make_address(host, ec);
    if (ec) {
        error = "not an address: " + host;
        return -1;
    }
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    auto& acceptor = impl_->acceptor;
    acceptor.open(endpoint.protocol(), ec);
    // Must come before bind to have an effect; it allows a restart on the same port while old
    // connections linger. Each step runs only if the one before succeeded, so `ec` keeps the first
    // failure.
    if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        error = ec.message();
        // The message is copied out first because close() overwrites `ec`. Closing also lets bind
        // be called again.
        acceptor.close(ec);
        return -1;
    }
    return acceptor.local_endpoint().port();
}

void HttpFront::run() {
    // Comes before ioc.run(), which would return at once if the context had no work.
    impl_->accept_next();
    impl_->is_running = true;
    std::vector<std::thread> extra;
    // Counts from 1 because the calling thread is a network thread too: a setting of 4 starts
    // three more.
    for (int i = 1; i < impl_->limits.network_threads; ++i) {
        extra.emplace_back([this] { impl_->ioc.run(); });
    }
    impl_->ioc.run();
    for (auto& t : extra) t.join();
    impl_->handlers.join();
    // A responder still out (a write not yet committed) holds a connection of this front:
    // wait for it, so nothing outlives the io_context (bounded: stores give up within seconds).
    for (int i = 0; i < 10'000 && impl_->responders > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    impl_->is_running = false;
}

void HttpFront::stop() {
    // Posted, so the stop begins on a network thread and the caller does not wait for the drain;
    // run() returns when it is over. A later call finds `stopping` set and does nothing.
    net::post(impl_->ioc, [impl = impl_.get()] {
        if (!impl->stopping) impl->begin_stop();
    });
}

bool HttpFront::running() const {
    // Stays true while requests drain and until run() has finished waiting for threads and
    // responders.
    return impl_->is_running;
}

std::size_t HttpFront::open_connections() const {
    // Ordinary connections only; those taken beyond the cap for /health are counted apart.
    return impl_->open;
}

}  // namespace backend
