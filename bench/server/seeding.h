// Players for the load programs, written straight into a store's tables in one transaction
// (a million through the requests would take minutes), then counted for the leaderboard by
// the store's own upgrade step, as an older store holding those players would be.
#pragma once

#include <filesystem>
#include <string>

namespace bench {

// "LevelPlayer" values from 1 to 200, most players at the low levels, each reached at its
// own time over the last year.
std::string seed_sqlite(const std::filesystem::path& file, long players);
std::string seed_postgres(const std::string& conninfo, long players);

}  // namespace bench
