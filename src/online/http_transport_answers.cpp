// The side of the transport that both back ends share: answers handed to their callbacks on the
// game's thread, and requests failed before they were sent.
#include "online/http_transport.h"

namespace online {

void HttpTransport::fail_later(HttpCallback done, std::string why) {
    ready_.emplace_back(std::move(done),
                        HttpResponse::failed(std::move(why), HttpFailure::not_sent));
}

void HttpTransport::pump() {
    // Callbacks may send: take what is due first, then run it.
    std::vector<std::pair<HttpCallback, HttpResponse>> due;
    due.swap(ready_);
    for (auto& [id, response] : take_answers()) {
        const auto it = waiting_.find(id);
        if (it == waiting_.end()) continue;
        due.emplace_back(std::move(it->second), std::move(response));
        waiting_.erase(it);
    }
    for (auto& [callback, response] : due)
        if (callback) callback(response);
}

std::size_t HttpTransport::in_flight() const {
    return waiting_.size() + ready_.size();
}

}  // namespace online
