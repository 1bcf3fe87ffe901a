// The install's own identifier, which the backend login is keyed by: 128 random bits made
// once and kept in the data folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/store/log.h"

namespace platform {

// 32 lowercase hexadecimal characters, read from "device_id" in `data_dir`. A missing, empty
// or malformed file is replaced by a fresh identifier (a malformed one is kept aside as
// "device_id.bad"). When the file cannot be written the fresh identifier is still returned,
// and an error is logged; it then lasts for this run only.
std::string device_identifier(const std::filesystem::path& data_dir, Log& log);

// Whether `text` has the identifier's form.
bool is_device_identifier(std::string_view text);

}  // namespace platform
