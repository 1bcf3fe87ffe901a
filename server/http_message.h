// One HTTP request as the service sees it, and the answer it gives: plain values, independent
// of the network front that read them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace backend {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method;  // "GET", "POST", ...
    std::string path;    // the target before '?', as sent
    std::string query;   // after '?', still percent-encoded
    HeaderList headers;
    std::string body;
    std::string remote_address;

    // The first header of that name (names compare without case); empty when absent.
    std::string header(std::string_view name) const;
    // A query parameter, percent-decoded ('+' is a space); nullopt when absent. A badly
    // encoded value comes back as sent, which no checked parameter accepts.
    std::optional<std::string> param(std::string_view name) const;
};

struct HttpResponse {
    int status = 200;
    std::string content_type = "application/json";
    HeaderList headers;
    std::string body;
};

// Answers a request once, from any thread, now or later (after a commit, say).
using Responder = std::function<void(HttpResponse)>;

// Splits "path?query" into its parts.
void split_target(std::string_view target, std::string& path, std::string& query);

}  // namespace backend
