// The player's best daily run of the latest day played, kept in the progress store until the
// service has acknowledged it (a battle played offline is sent at a later login), and kept
// after that for watching. The store holds 32-bit numbers only, so the record's bytes are
// packed four to a key:
//
//   "DailyRun_day", "DailyRun_score", "DailyRun_bytes"   the day, the score, the record's length
//   "DailyRun_0" ... "DailyRun_N"                         its bytes, four to a value
//   "UnsentRecord_DailyRun"                               1 until the service has it
#pragma once

#include <optional>

#include "daily/run_record.h"

namespace platform {
class ProgressStore;
}

namespace daily {

// Keeps `record` when it is of a later day than the kept one, or beats it on the same day.
// One durable commit. True when it was kept.
bool keep_run(platform::ProgressStore& store, const RunRecord& record);
std::optional<RunRecord> kept_run(const platform::ProgressStore& store);
bool kept_run_unsent(const platform::ProgressStore& store);
// Called with the acknowledged record's day and score; a run kept since stays unsent.
void mark_run_sent(platform::ProgressStore& store, int32_t day, int32_t score);

}  // namespace daily
