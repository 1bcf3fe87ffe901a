// One easy handle per request, all on one multi handle; nothing here waits on a socket.
#include "online/http_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace online {
namespace {

CURLM* as_multi(void* p) {
    return static_cast<CURLM*>(p);
}

void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

struct HttpTransport::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpCallback done;
    std::string body;
    bool too_large = false;
    char error[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }

    static size_t write(char* data, size_t size, size_t count, void* self) {
        auto& t = *static_cast<Transfer*>(self);
        const size_t bytes = size * count;
        if (t.body.size() + bytes > kMaxResponseBytes) {
            t.too_large = true;
            return 0;  // ends the transfer with a write error
        }
        t.body.append(data, bytes);
        return bytes;
    }
};

HttpTransport::HttpTransport(BackendSettings settings) : settings_(std::move(settings)) {
    global_init();
    multi_ = curl_multi_init();
}

HttpTransport::~HttpTransport() {
    for (auto& t : transfers_) curl_multi_remove_handle(as_multi(multi_), t->easy);
    transfers_.clear();
    if (multi_) curl_multi_cleanup(as_multi(multi_));
}

void HttpTransport::fail_later(HttpCallback done, std::string why) {
    ready_.emplace_back(std::move(done),
                        HttpResponse{.status = 0, .body = {}, .error = std::move(why)});
}

void HttpTransport::send(const HttpRequest& request, HttpCallback done) {
    if (!settings_.configured()) return fail_later(std::move(done), "no backend address is set");
    if (!multi_) return fail_later(std::move(done), "the network library could not start");

    auto t = std::make_unique<Transfer>();
    t->easy = curl_easy_init();
    if (!t->easy) return fail_later(std::move(done), "the network library could not start");
    t->done = std::move(done);

    const std::string url = settings_.url + request.path;
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, settings_.timeout_ms);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, settings_.timeout_ms);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings_.ca_file.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, settings_.ca_file.c_str());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());

    t->headers = curl_slist_append(t->headers, "Accept: application/json");
    if (!request.bearer.empty()) {
        t->headers =
            curl_slist_append(t->headers, ("Authorization: Bearer " + request.bearer).c_str());
    }
    if (request.method == "POST") {
        t->headers = curl_slist_append(t->headers, "Content-Type: application/json");
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

    if (curl_multi_add_handle(as_multi(multi_), e) != CURLM_OK) {
        return fail_later(std::move(t->done), "the request could not be started");
    }
    transfers_.push_back(std::move(t));
}

void HttpTransport::pump() {
    // Callbacks may send: take what is due first, then run it.
    std::vector<std::pair<HttpCallback, HttpResponse>> due;
    due.swap(ready_);

    if (multi_ && !transfers_.empty()) {
        int running = 0;
        curl_multi_perform(as_multi(multi_), &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(as_multi(multi_), &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            char* self = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &self);
            auto* t = reinterpret_cast<Transfer*>(self);
            HttpResponse response;
            if (msg->data.result == CURLE_OK) {
                curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &response.status);
                response.body = std::move(t->body);
            } else if (t->too_large) {
                response.error = "the answer is too large";
            } else {
                response.error = t->error[0] ? t->error : curl_easy_strerror(msg->data.result);
            }
            curl_multi_remove_handle(as_multi(multi_), t->easy);
            auto it = std::find_if(transfers_.begin(), transfers_.end(),
                                   [t](const auto& p) { return p.get() == t; });
            due.emplace_back(std::move(t->done), std::move(response));
            transfers_.erase(it);
        }
    }
    for (auto& [callback, response] : due)
        if (callback) callback(response);
}

std::size_t HttpTransport::in_flight() const {
    return transfers_.size() + ready_.size();
}

}  // namespace online
