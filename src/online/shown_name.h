// A display name as the leaderboard shows it. The service checks the names it stores, but the
// game draws what any service sends: no control characters (a newline or an escape would run
// across the rows), no direction overrides, embeddings or isolates (a right-to-left override
// would turn the rest of the row around), and no more letters than a name may hold.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace online {

inline constexpr std::size_t kShownNameMaxLetters = 24;  // the longest name the service takes

// `name` with those characters dropped, cut to kShownNameMaxLetters code points; bytes that are
// not well-formed UTF-8 are dropped too.
std::string shown_name(std::string_view name);

}  // namespace online
