#pragma once
// Finding and reading the data files of the asset folder.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "ron/codec.h"
#include "ron/error.h"

namespace brennic {

// The environment variable naming the folder that holds "assets".
inline constexpr const char* kAssetRootVariable = "BRENNIC_ASSET_ROOT";

// <asset root>/assets/<file_name>; the root is the variable's value when it is set and valid
// UTF-8, else ".". The file name may hold a sub-folder ("pools/home.ron").
std::filesystem::path get_asset_path(std::string_view file_name);

// Text in double quotes with backslash escapes (\" \\ \n \r \t \0, \u{..} for other control
// characters, \xNN for bytes that are not UTF-8), as paths are shown in messages.
std::string debug_quote(std::string_view text);

namespace detail {
// Reads the whole file; throws brennic::Fatal("Could not find " ...) when it cannot be opened
// and "Could not read " when reading fails.
std::string read_asset_text(const std::filesystem::path& path);
[[noreturn]] void asset_parse_failed(const std::filesystem::path& path, const ron::Error& e);
void log_asset_loading(std::string_view file_name);
}  // namespace detail

// Reads an asset data file as T with the reader's default options. Prints `Loading "<name>"` to
// standard error; a missing, unreadable or ill-formed file throws brennic::Fatal.
template <class T>
T load_ron_asset(std::string_view file_name) {
    const std::filesystem::path path = get_asset_path(file_name);
    detail::log_asset_loading(file_name);
    const std::string text = detail::read_asset_text(path);
    try {
        return ron::from_str<T>(text);
    } catch (const ron::Error& e) {
        detail::asset_parse_failed(path, e);
    }
}

}  // namespace brennic
