/*
 * Looks up headers and query parameters in a request that has already been read, and cuts a
 * request target at its first '?'. Nothing is decoded ahead of time: split_target leaves the query
 * encoded, and param scans it afresh on each call, decoding through percent_decode and hex_digit.
 * Both lookups return a copy of the first match.
 */
#include "server/http_message.h"

#include <strings.h>

namespace backend {
namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// On false, `out` holds whatever was decoded before the bad escape, so callers must check the
// result before using it.
bool percent_decode(std::string_view in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // For "%41" at i = 0, 2 is below the size 3 and decoding goes on; "%4" stops here
            // instead of reading past the end.
            if (i + 2 >= in.size()) return false;  // needs two hex digits after it
            const int high = hex_digit(in[i + 1]);
            const int low = hex_digit(in[i + 2]);
            if (high < 0 || low < 0) return false;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return true;
}

}  // namespace

std::string HttpRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        // The sizes must match first, or "Host" would also match a longer "Host-Name".
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) {
            return value;
        }
    }
    return {};
}

std::optional<std::string> HttpRequest::param(std::string_view name) const {
    std::string_view rest = query;
    while (!rest.empty()) {
        const auto amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
        const auto eq = pair.find('=');
        std::string key;
        // Names are decoded before comparing, so "a%62=1" answers to "ab"; a badly encoded name is
        // skipped.
        if (!percent_decode(pair.substr(0, eq), key) || key != name) continue;
        const std::string_view raw =
            eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1);
        std::string value;
        // Replaces the partly decoded text that a failed percent_decode leaves in `value`.
        if (!percent_decode(raw, value)) value = std::string(raw);
        return value;
    }
    return std::nullopt;
}

void split_target(std::string_view target, std::string& path, std::string& query) {
    const auto mark = target.find('?');
    path = std::string(target.substr(0, mark));
    query = mark == std::string_view::npos ? std::string() : std::string(target.substr(mark + 1));
}

}  // namespace backend
