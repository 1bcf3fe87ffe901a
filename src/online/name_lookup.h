// Name lookups on threads that nobody waits for. A lookup whose name server never answers
// holds only its own thread, which ends whenever the system resolver gives up.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/data/result.h"

namespace online {

// Numeric addresses, e.g. "127.0.0.1" or "::1", in the resolver's order; none, with the error,
// when the lookup failed.
using LookupResult = platform::Result<std::vector<std::string>>;

// Looks `host` up; `done` runs exactly once, on the lookup's own thread.
void look_up(const std::string& host, std::function<void(LookupResult)> done);

// True for "127.0.0.1", "::1" and other numeric addresses, which need no lookup.
bool is_numeric_address(const std::string& host);

}  // namespace online
