// One easy handle per request, all on the worker's multi handle. The game's thread only builds
// handles and reads finished answers. Names are looked up by name_lookup.h before a transfer
// starts and handed to libcurl as fixed addresses, so libcurl never runs a lookup of its own:
// its resolver thread is joined when a transfer ends, which would stall the worker, and the
// request's time limit would wait for a name server that never answers.
#include "online/http_transport.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "online/curl_library.h"
#include "online/name_lookup.h"

namespace online {

// The meeting point of one transport and the worker. The transport and each of its transfers hold
// it by shared_ptr, so it lasts until the last of them is gone. The mutex guards both fields
// below.
struct HttpInbox {
    std::mutex mutex;
    bool closed = false;  // the transport is gone: drop its transfers, keep no answers
    std::vector<std::pair<std::uint64_t, HttpResponse>> answers;
};

namespace {

using Clock = std::chrono::steady_clock;

// One request from send() to its answer. It lives behind a unique_ptr and is not copyable, because
// libcurl keeps raw pointers to it and to its error buffer, and because it owns the handle and
// both lists.
struct Transfer {
    std::shared_ptr<HttpInbox> inbox;
    std::uint64_t id = 0;
    std::uint64_t lookup = 0;  // the worker's number for its name lookup
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    curl_slist* resolved = nullptr;
    std::string host;  // empty: numeric, nothing to look up
    long port = 0;
    // Fixed in send(), so the name lookup and the transfer share one time limit.
    Clock::time_point deadline;
    std::string body;
    bool too_large = false;
    char error[CURL_ERROR_SIZE] = {};

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() {
        // The handle goes first, since it still points at both lists: libcurl does not copy them.
        // A handle that was added to the multi handle must be removed from it before this runs.
        if (easy) curl::api().easy_cleanup(easy);
        curl::api().slist_free_all(headers);
        curl::api().slist_free_all(resolved);
    }

    static size_t write(char* data, size_t size, size_t count, void* self) {
        auto& t = *static_cast<Transfer*>(self);
        const size_t bytes = size * count;
        // Checked before appending, so the body never grows past the limit of 262144 bytes. With
        // 262000 held, a piece of 144 still fits and one of 145 ends the transfer. The flag lets
        // finish_done() name the reason instead of a general write error.
        if (t.body.size() + bytes > HttpTransport::kMaxResponseBytes) {
            t.too_large = true;
            return 0;  // ends the transfer with a write error
        }
        t.body.append(data, bytes);
        return bytes;
    }

    bool dropped() {
        std::lock_guard lock(inbox->mutex);
        return inbox->closed;
    }

    void answer(HttpResponse response) {
        std::lock_guard lock(inbox->mutex);
        // The check and the append share one lock with the destructor's write to closed, so
        // nothing is added once the transport is gone.
        if (!inbox->closed) inbox->answers.emplace_back(id, std::move(response));
    }
};

// Certificate and TLS failures count as no connection. Codes not listed, such as a write error,
// become a bad answer.
HttpFailure failure_of(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return HttpFailure::time_out;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
            return HttpFailure::no_connection;
        default:
            return HttpFailure::bad_answer;
    }
}

// The host to look up and the port, from the request's address; false when it has none.
bool read_host(const std::string& url, std::string& host, long& port) {
    CURLU* u = curl::api().url();
    if (!u) return false;
    char* h = nullptr;
    char* p = nullptr;
    // The port falls back to the scheme's default, 443 for https, because the fixed address entry
    // built later must name the port libcurl will connect to.
    const bool ok = curl::api().url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
                    curl::api().url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK &&
                    curl::api().url_get(u, CURLUPART_PORT, &p, CURLU_DEFAULT_PORT) == CURLUE_OK;
    if (ok) {
        host = h;
        port = std::strtol(p, nullptr, 10);
        // An IPv6 host comes with brackets, which are cut off: "[::1]" has five characters, and
        // substr(1, 3) leaves "::1". As a numeric address it then clears the host, and the lookup
        // is skipped.
        if (host.size() > 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
        if (is_numeric_address(host)) host.clear();
    }
    // These run on failure too, when either pointer may still be null; curl_free accepts that.
    curl::api().free(h);
    curl::api().free(p);
    curl::api().url_cleanup(u);
    return ok;
}

// The process's one network thread. It is made on first use and never destroyed: a thread
// inside libcurl cannot be joined at exit without waiting with it.
class Worker {
  public:
    static Worker* get() {
        // The static is initialised once, even with several callers. A failed start is kept as
        // null, so later requests fail at once instead of trying again.
        static Worker* worker = start();
        return worker;
    }

    void submit(std::unique_ptr<Transfer> t) {
        {
            std::lock_guard lock(mutex_);
            incoming_.push_back(std::move(t));
        }
        // curl_multi_wakeup may be called from another thread. If the worker is not waiting yet,
        // its next poll returns at once, so a request handed in between is not left until the poll
        // runs out.
        curl::api().multi_wakeup(multi_);
    }

    // Lets the worker notice transports that closed since it last looked.
    void wake() { curl::api().multi_wakeup(multi_); }

  private:
    static Worker* start() {
        if (!curl::load()) return nullptr;
        curl::api().global_init(CURL_GLOBAL_DEFAULT);
        CURLM* multi = curl::api().multi_init();
        if (!multi) return nullptr;
        auto* worker = new Worker(multi);
        std::thread([worker] { worker->run(); }).detach();
        return worker;
    }

    explicit Worker(CURLM* multi) : multi_(multi) {}

    // The order matters: new requests are taken before lookup results, and closed or late ones are
    // dropped before libcurl moves the rest on. Finished transfers are collected before the wait,
    // so their answers do not sit through it.
    [[noreturn]] void run() {
        for (;;) {
            take_incoming();
            take_lookups();
            drop_closed_and_late();
            int running = 0;
            curl::api().multi_perform(multi_, &running);
            finish_done();
            curl::api().multi_poll(multi_, nullptr, 0, wait_ms(), nullptr);
        }
    }

    void take_incoming() {
        std::vector<std::unique_ptr<Transfer>> taken;
        {
            std::lock_guard lock(mutex_);
            // The swap keeps the lock short and lets look_up() be called without it, as its
            // callback takes the same mutex.
            taken.swap(incoming_);
        }
        for (auto& t : taken) {
            if (t->host.empty()) {
                begin(std::move(t));
                continue;
            }
            // Request ids start at 1 in every transport, so two transports can use the same one.
            // This number is unique within the worker and ties a result to its transfer.
            t->lookup = ++lookups_started_;
            look_up(t->host, [this, n = t->lookup](LookupResult result) {
                {
                    std::lock_guard lock(mutex_);
                    looked_up_.emplace_back(n, std::move(result));
                }
                curl::api().multi_wakeup(multi_);
            });
            resolving_.push_back(std::move(t));
        }
    }

    void take_lookups() {
        std::vector<std::pair<std::uint64_t, LookupResult>> taken;
        {
            std::lock_guard lock(mutex_);
            taken.swap(looked_up_);
        }
        for (auto& [n, result] : taken) {
            auto it = std::find_if(resolving_.begin(), resolving_.end(),
                                   [n = n](const auto& t) { return t->lookup == n; });
            if (it == resolving_.end()) continue;  // dropped or out of time meanwhile
            std::unique_ptr<Transfer> t = std::move(*it);
            resolving_.erase(it);
            if (result.value.empty()) {
                t->answer(HttpResponse::failed(result.error, HttpFailure::no_connection));
                continue;
            }
            // "host:port:addr,addr": libcurl tries them in turn, as with its own lookup.
            std::string entry = t->host + ":" + std::to_string(t->port) + ":";
            for (std::size_t i = 0; i < result.value.size(); ++i) {
                const std::string& a = result.value[i];
                if (i > 0) entry += ",";
                // Colons already separate the parts of the entry, so an address that contains them
                // is put in brackets.
                entry += a.find(':') != std::string::npos ? "[" + a + "]" : a;
            }
            t->resolved = curl::api().slist_append(nullptr, entry.c_str());
            curl::api().easy_setopt(t->easy, CURLOPT_RESOLVE, t->resolved);
            begin(std::move(t));
        }
    }

    void begin(std::unique_ptr<Transfer> t) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(t->deadline - Clock::now());
        // What the lookup used is taken off the limit: of 10000 ms, a lookup of 1200 leaves 8800.
        // At least 1 is passed, because libcurl reads 0 as no limit for the whole transfer.
        const long left_ms = std::max<long>(1, static_cast<long>(left.count()));
        curl::api().easy_setopt(t->easy, CURLOPT_TIMEOUT_MS, left_ms);
        curl::api().easy_setopt(t->easy, CURLOPT_CONNECTTIMEOUT_MS, left_ms);
        if (curl::api().multi_add_handle(multi_, t->easy) != CURLM_OK) {
            t->answer(
                HttpResponse::failed("the request could not be started", HttpFailure::not_sent));
            return;
        }
        running_.push_back(std::move(t));
    }

    void drop_closed_and_late() {
        const auto now = Clock::now();
        // Only lookups are timed here; a running transfer has its limit from begin(), and libcurl
        // reports it as timed out.
        std::erase_if(resolving_, [now](const std::unique_ptr<Transfer>& t) {
            if (t->dropped()) return true;
            if (now < t->deadline) return false;
            t->answer(HttpResponse::failed("the name lookup of " + t->host + " ran out of time",
                                           HttpFailure::time_out));
            return true;
        });
        std::erase_if(running_, [this](const std::unique_ptr<Transfer>& t) {
            if (!t->dropped()) return false;
            // The handle must leave the multi handle before erase_if destroys the transfer and
            // cleans it up.
            curl::api().multi_remove_handle(multi_, t->easy);
            return true;
        });
    }

    void finish_done() {
        int left = 0;
        while (CURLMsg* msg = curl::api().multi_info_read(multi_, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            char* self = nullptr;
            // The private pointer set in send() leads from libcurl's handle back to the transfer.
            curl::api().easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &self);
            auto* t = reinterpret_cast<Transfer*>(self);
            HttpResponse response;
            if (msg->data.result == CURLE_OK) {
                // Any HTTP status is an answer, so a 404 or 503 keeps its body and carries no
                // error.
                curl::api().easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &response.status);
                response.body = std::move(t->body);
            } else if (t->too_large) {
                response = HttpResponse::failed("the answer is too large", HttpFailure::bad_answer);
            } else {
                // libcurl may leave the error buffer empty; the general text for the code is used
                // then.
                response = HttpResponse::failed(
                    t->error[0] ? t->error : curl::api().easy_strerror(msg->data.result),
                    failure_of(msg->data.result));
            }
            t->answer(std::move(response));
            // msg is not valid after the handle is removed, so its result is read above. The erase
            // comes last because it destroys the transfer t points to.
            curl::api().multi_remove_handle(multi_, t->easy);
            std::erase_if(running_, [t](const auto& p) { return p.get() == t; });
        }
    }

    // Until the nearest lookup runs out of time; libcurl shortens it for its own timers.
    int wait_ms() const {
        auto wait = std::chrono::milliseconds(1000);
        const auto now = Clock::now();
        for (const auto& t : resolving_) {
            // Rounded up, so that 0.4 ms left waits 1 ms instead of spinning on 0. Lookups with
            // 2500 and 300 ms left give 1000, then 300; one past its deadline gives 0.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(t->deadline - now);
            wait = std::clamp(left, std::chrono::milliseconds(0), wait);
        }
        return static_cast<int>(wait.count());
    }

    CURLM* multi_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Transfer>> incoming_;                // guarded by mutex_
    std::vector<std::pair<std::uint64_t, LookupResult>> looked_up_;  // guarded by mutex_
    std::vector<std::unique_ptr<Transfer>> resolving_;               // the worker's own
    std::vector<std::unique_ptr<Transfer>> running_;                 // the worker's own
    std::uint64_t lookups_started_ = 0;
};

}  // namespace

HttpTransport::HttpTransport(BackendSettings settings)
    : settings_(std::move(settings)), inbox_(std::make_shared<HttpInbox>()) {}

HttpTransport::~HttpTransport() {
    {
        std::lock_guard lock(inbox_->mutex);
        inbox_->closed = true;
    }
    // With nothing waiting, the worker has no transfer of this transport to drop. Otherwise it is
    // woken to drop them now, not when its poll ends.
    if (!waiting_.empty())
        if (Worker* worker = Worker::get()) worker->wake();
}

void HttpTransport::send(const HttpRequest& request, HttpCallback done) {
    if (!settings_.configured()) return fail_later(std::move(done), "no backend address is set");
    Worker* worker = Worker::get();
    if (!worker) return fail_later(std::move(done), "the network library could not start");

    auto t = std::make_unique<Transfer>();
    const std::string url = settings_.url + request.path;
    if (!read_host(url, t->host, t->port))
        return fail_later(std::move(done), "the service address cannot be read");
    t->easy = curl::api().easy_init();
    if (!t->easy) return fail_later(std::move(done), "the network library could not start");
    t->inbox = inbox_;
    // The id is the link between the answer and its callback in waiting_.
    t->id = next_id_++;
    t->deadline = Clock::now() + std::chrono::milliseconds(settings_.timeout_ms);

    CURL* e = t->easy;
    curl::api().easy_setopt(e, CURLOPT_URL, url.c_str());
    curl::api().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed; its 3xx status comes back as the answer.
    curl::api().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its time limits, which is not sound in a program with
    // several threads.
    curl::api().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl::api().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl::api().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings_.ca_file.empty())
        curl::api().easy_setopt(e, CURLOPT_CAINFO, settings_.ca_file.c_str());
    curl::api().easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::write);
    curl::api().easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl::api().easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    curl::api().easy_setopt(e, CURLOPT_PRIVATE, t.get());

    t->headers = curl::api().slist_append(t->headers, "Accept: application/json");
    if (!request.bearer.empty()) {
        t->headers = curl::api().slist_append(t->headers,
                                              ("Authorization: Bearer " + request.bearer).c_str());
    }
    if (request.method == "POST") {
        t->headers = curl::api().slist_append(t->headers, "Content-Type: application/json");
        // The size must be set before the copy: COPYPOSTFIELDS takes that many bytes, and without
        // it would stop at the first zero byte. The copy is needed because the request may be gone
        // before the worker sends it.
        curl::api().easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
        curl::api().easy_setopt(e, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
    }
    curl::api().easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

    // The id is read before the transfer is moved away. From submit() on, the transfer belongs to
    // the worker and must not be touched here.
    waiting_.emplace(t->id, std::move(done));
    worker->submit(std::move(t));
}

std::vector<std::pair<std::uint64_t, HttpResponse>> HttpTransport::take_answers() {
    std::vector<std::pair<std::uint64_t, HttpResponse>> answers;
    std::lock_guard lock(inbox_->mutex);
    // The swap empties the inbox under the lock; pump() runs the callbacks after it is released,
    // so they never hold up the worker.
    answers.swap(inbox_->answers);
    return answers;
}

}  // namespace online
