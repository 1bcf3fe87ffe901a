// Where the presentation layer reports problems: standard error by default, capturable in tests.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

using LogSink = std::function<void(std::string_view)>;

// Writes one line through the current sink.
void present_log(std::string_view message);
// Replaces the sink; an empty sink restores standard error. Returns the previous sink.
LogSink set_present_log_sink(LogSink sink);

}  // namespace platform
