// Name lookups on threads that nobody waits for. A lookup whose name server never answers
// holds only its own thread, which ends whenever the system resolver gives up.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace online {

struct LookupResult {
    // Numeric, e.g. "127.0.0.1" or "::1", in the resolver's order; none when the lookup failed.
    std::vector<std::string> addresses;
    std::string error;
};

// Looks `host` up; `done` runs exactly once, on the lookup's own thread.
void look_up(const std::string& host, std::function<void(LookupResult)> done);

// True for "127.0.0.1", "::1" and other numeric addresses, which need no lookup.
bool is_numeric_address(const std::string& host);

}  // namespace online
