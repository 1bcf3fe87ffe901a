// dezhban-admin: the studio's administration of a service's data file, run on the service's
// machine. Access is the file's own permissions; there is no network and no shared secret.
//
//   dezhban-admin [--db FILE] title                      list the title data
//   dezhban-admin [--db FILE] title set KEY VALUE        set one title-data entry
//   dezhban-admin [--db FILE] title remove KEY
//   dezhban-admin [--db FILE] offers on|off on|off on|off
//                             "Pack_Offone", "pack_Limited1", "pack_Limited2" at once
//   dezhban-admin [--db FILE] players [OFFSET [LIMIT]]   oldest account first
//   dezhban-admin [--db FILE] player PLAYER_ID           profile, statistics, user data
//   dezhban-admin [--db FILE] find CUSTOM_ID             the player of a device identifier
//   dezhban-admin [--db FILE] leaderboard [COUNT]        top "LevelPlayer" values
// Instead of --db, --config FILE takes the data file or PostgreSQL database from the service's
// settings file, read as the service reads it.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "server/options.h"

namespace backend {

// Exit status: 0 done, 1 the data file failed, 2 a bad command line.
int run_admin(int argc, const char* const* argv, const EnvLookup& env, std::ostream& out,
              std::ostream& err);

}  // namespace backend
