// Resolution and creation of the data folder.
#include "platform/store/data_dir.h"

#include <cstdlib>

namespace platform {
namespace {

// Chooses the data folder, then creates it and narrows its permissions. The command line is asked
// first, and the environment only when the option is absent; the choice travels as a
// DataDirResult, and an error at that step skips all work on disk.
constexpr std::string_view kOption = "--data-dir";
constexpr std::string_view kAppFolder = "dezhban";

// Turns an empty value into an unset one, so from_environment moves on to its next variable.
std::optional<std::string> non_empty(std::optional<std::string> value) {
    if (value && value->empty()) return std::nullopt;
    return value;
}

// The folder named on the command line; an error when the option has no value.
std::optional<DataDirResult> from_arguments(int argc, const char* const* argv) {
    // Stays unset when the option is absent, which sends resolve_data_dir to the environment. An
    // option with an empty value yields an error result instead, so nothing falls back silently.
    std::optional<DataDirResult> chosen;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        std::optional<std::string_view> value;
        if (arg == kOption) {
            // The next argument is taken whatever it looks like: "--data-dir --x" names a folder
            // called "--x".
            if (i + 1 < argc)
                value = argv[++i];
            else
                value = "";
        } else if (arg.starts_with(kOption) && arg.size() > kOption.size() &&
                   arg[kOption.size()] == '=') {
            // For "--data-dir=/tmp/a" the option is 10 characters long, so the value starts at
            // index 11 and is "/tmp/a".
            value = arg.substr(kOption.size() + 1);
        } else {
            continue;
        }
        // Starting afresh lets a later valid option clear the error of an earlier empty one, and
        // the reverse.
        chosen = DataDirResult{};
        if (value->empty())
            chosen->error = "--data-dir needs a folder";
        else
            chosen->value = std::filesystem::path(*value);
    }
    return chosen;
}

DataDirResult from_environment(const EnvLookup& env) {
    // Used as given, without kAppFolder appended; a relative path is accepted here and made
    // absolute in make_folder.
    if (auto dir = non_empty(env("DEZHBAN_DATA_DIR"))) return {std::filesystem::path(*dir), {}};
    if (auto xdg = non_empty(env("XDG_DATA_HOME"))) {
        const std::filesystem::path base(*xdg);
        if (base.is_absolute()) return {base / kAppFolder, {}};
    }
    if (auto home = non_empty(env("HOME"))) {
        return {std::filesystem::path(*home) / ".local" / "share" / kAppFolder, {}};
    }
    return {{},
            "no data folder: neither --data-dir, DEZHBAN_DATA_DIR, XDG_DATA_HOME nor HOME is set"};
}

// The folder holds the player's login credential (device_id): owner-only, and so is every file
// already in it, whatever an earlier version or another program left.
void make_private(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    constexpr auto kOthers = fs::perms::group_all | fs::perms::others_all;
    std::error_code ec;
    // Only group and other bits are removed, so 0755 becomes 0700 and the owner's bits stay as
    // they were.
    fs::permissions(folder, kOthers, fs::perm_options::remove, ec);
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        // Symbolic links are skipped because changing permissions through one would alter its
        // target, which may lie outside the folder.
        if (entry.is_regular_file(ec) && !entry.is_symlink(ec))
            fs::permissions(entry.path(), kOthers, fs::perm_options::remove, ec);
    }
}

void make_folder(DataDirResult& result) {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(result.value, ec);
    // Normalising works on the text alone: "/a/b/../c" becomes "/a/c". If no absolute path can be
    // had, the chosen one is kept.
    if (!ec) result.value = absolute.lexically_normal();
    std::filesystem::create_directories(result.value, ec);
    if (ec) {
        result.error = "cannot create data folder " + result.value.string() + ": " + ec.message();
    } else if (!std::filesystem::is_directory(result.value, ec)) {
        result.error = "data folder " + result.value.string() + " is not a folder";
    } else {
        make_private(result.value);
    }
}

}  // namespace

DataDirResult resolve_data_dir(int argc, const char* const* argv, const EnvLookup& env) {
    DataDirResult result;
    if (auto from_args = from_arguments(argc, argv))
        result = std::move(*from_args);
    else
        result = from_environment(env);
    if (result.ok()) make_folder(result);
    return result;
}

DataDirResult resolve_data_dir(int argc, const char* const* argv) {
    return resolve_data_dir(argc, argv, [](std::string_view name) -> std::optional<std::string> {
        // getenv needs a terminated string, which a string_view does not promise, hence the copy.
        const char* value = std::getenv(std::string(name).c_str());
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    });
}

}  // namespace platform
