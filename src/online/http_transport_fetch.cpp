// The browser's HttpTransport: each request is one fetch of the page's own browser, which runs
// it beside the game's frames; its answer waits in the transport until pump() hands it on, so
// the callbacks run where the desktop build runs them. The time limit is the fetch's own.
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

#include "online/http_transport.h"

namespace online {

// The fetch callbacks reach this struct through a raw pointer in userData, so it must stay at one
// address while a fetch runs. A transfer sits in `running` until its fetch ends; its outcome then
// waits in `answers` under the same id until pump() takes it.
struct HttpInbox {
    struct Transfer {
        std::uint64_t id = 0;
        emscripten_fetch_t* fetch = nullptr;
        std::vector<std::string> header_text;  // owned strings behind `headers`
        std::vector<const char*> headers;
        // The fetch reads the POST body from this string by pointer, so it must stay alive and
        // unchanged until the fetch ends.
        std::string body;
    };
    // Held by pointer so that a Transfer keeps its address when the vector grows or shrinks.
    std::vector<std::unique_ptr<Transfer>> running;
    std::vector<std::pair<std::uint64_t, HttpResponse>> answers;

    // Ends a transfer exactly once: a fetch that is no longer in `running` is ignored. The id is
    // read before the erase destroys the Transfer, and the close comes last because it releases
    // the fetch.
    void finish(emscripten_fetch_t* fetch, HttpResponse response) {
        auto it = std::find_if(running.begin(), running.end(),
                               [fetch](const auto& t) { return t->fetch == fetch; });
        if (it == running.end()) return;
        answers.emplace_back((*it)->id, std::move(response));
        running.erase(it);
        emscripten_fetch_close(fetch);
    }
};

namespace {

void on_success(emscripten_fetch_t* fetch) {
    auto* inbox = static_cast<HttpInbox*>(fetch->userData);
    if (fetch->numBytes > static_cast<uint64_t>(HttpTransport::kMaxResponseBytes))
        return inbox->finish(
            fetch, HttpResponse::failed("the answer is too large", HttpFailure::bad_answer));
    HttpResponse response;
    response.status = fetch->status;
    response.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
    inbox->finish(fetch, std::move(response));
}

void on_error(emscripten_fetch_t* fetch) {
    auto* inbox = static_cast<HttpInbox*>(fetch->userData);
    // A status that came with an error is still an answer (a 4xx or 5xx of the service).
    if (fetch->status >= 100) {
        HttpResponse response;
        response.status = fetch->status;
        response.body.assign(fetch->data ? fetch->data : "",
                             fetch->data ? static_cast<std::size_t>(fetch->numBytes) : 0);
        return inbox->finish(fetch, std::move(response));
    }
    // The browser does not say which: a time-out and a refused connection look alike here.
    inbox->finish(
        fetch, HttpResponse::failed(
                   fetch->status == 0 ? "the request failed or ran out of time" : fetch->statusText,
                   HttpFailure::no_connection));
}

}  // namespace

HttpTransport::HttpTransport(BackendSettings settings)
    : settings_(std::move(settings)), inbox_(std::make_shared<HttpInbox>()) {}

HttpTransport::~HttpTransport() {
    // Closing a fetch under way stops it; its callbacks never run.
    for (auto& t : inbox_->running) emscripten_fetch_close(t->fetch);
    inbox_->running.clear();
}

void HttpTransport::send(const HttpRequest& request, HttpCallback done) {
    if (!settings_.configured()) return fail_later(std::move(done), "no backend address is set");

    auto t = std::make_unique<HttpInbox::Transfer>();
    t->id = next_id_++;
    t->body = request.body;
    // Names and values alternate in this list, so entries must be added in pairs.
    t->header_text = {"Accept", "application/json"};
    if (!request.bearer.empty()) {
        t->header_text.push_back("Authorization");
        t->header_text.push_back("Bearer " + request.bearer);
    }
    if (request.method == "POST") {
        t->header_text.push_back("Content-Type");
        t->header_text.push_back("application/json");
    }
    // Pointers are taken only after the last string is added: a later push_back could move the
    // strings and leave these pointers dangling. The null added next ends the list.
    for (const std::string& h : t->header_text) t->headers.push_back(h.c_str());
    t->headers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    // Any method other than "POST" goes out as GET. The init call zeroes the struct, so copying at
    // most size - 1 characters keeps the terminator.
    std::strncpy(attr.requestMethod, request.method == "POST" ? "POST" : "GET",
                 sizeof attr.requestMethod - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(settings_.timeout_ms);
    attr.requestHeaders = t->headers.data();
    if (request.method == "POST") {
        attr.requestData = t->body.data();
        attr.requestDataSize = t->body.size();
    }
    attr.userData = inbox_.get();
    attr.onsuccess = on_success;
    attr.onerror = on_error;

    const std::string url = settings_.url + request.path;
    waiting_.emplace(t->id, std::move(done));
    // `t` is empty after the move, so the raw pointer is kept to store the fetch handle, which
    // finish() later matches on.
    HttpInbox::Transfer* raw = t.get();
    inbox_->running.push_back(std::move(t));
    raw->fetch = emscripten_fetch(&attr, url.c_str());
}

std::vector<std::pair<std::uint64_t, HttpResponse>> HttpTransport::take_answers() {
    std::vector<std::pair<std::uint64_t, HttpResponse>> answers;
    answers.swap(inbox_->answers);
    return answers;
}

}  // namespace online
