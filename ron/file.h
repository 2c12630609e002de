#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace brennic::ron {

// Reads a whole file. Throws ron::Error of kind Io (position 0:0) carrying the system's error text.
std::string read_file(const std::filesystem::path& path);

// Writes a whole file so that a failure never leaves a half-written target: creates the missing
// directories, writes a temporary file beside the target (its name does not end in ".ron"),
// flushes, fsyncs, closes with its result checked, then renames it over the target. Refuses to
// write through a symbolic link at the target. Throws std::system_error carrying the OS error;
// on failure the old target is untouched and the temporary file removed.
void write_file_atomic(const std::filesystem::path& path, std::string_view contents);

}  // namespace brennic::ron
