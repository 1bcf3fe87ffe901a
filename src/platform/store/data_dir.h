// Where the game keeps its files (progress, device identifier, log): chosen from the command
// line, then the environment, and created when missing.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/data/result.h"

namespace platform {

// The folder chosen, set even when it could not be made; the error is empty when the folder
// exists and is a folder.
using DataDirResult = Result<std::filesystem::path>;

// Reads one environment variable; nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The first of: "--data-dir DIR" or "--data-dir=DIR" (the last one given wins),
// $DEZHBAN_DATA_DIR, $XDG_DATA_HOME/dezhban, $HOME/.local/share/dezhban. Empty values count
// as unset, and a relative $XDG_DATA_HOME is ignored as the XDG rules ask. The folder and its
// parents are created.
DataDirResult resolve_data_dir(int argc, const char* const* argv, const EnvLookup& env);
// The same, reading the process environment.
DataDirResult resolve_data_dir(int argc, const char* const* argv);

}  // namespace platform
