#pragma once
// The one way our code reads and writes whole files.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace brennic {

// Size limits by kind of file: far above any real file of the kind, so that a wrong file (a
// linked /dev/zero, a stray log) is refused with a message instead of filling memory.
inline constexpr std::uint64_t kWorldFileLimit = std::uint64_t(32) << 20;   // one world-data file
inline constexpr std::uint64_t kConfigFileLimit = std::uint64_t(32) << 20;  // config.ron
inline constexpr std::uint64_t kAssetFileLimit = std::uint64_t(64) << 20;   // data tables, catalogue
inline constexpr std::uint64_t kImageFileLimit = std::uint64_t(256) << 20;  // PNG atlases, screenshots

// A failed read. what() is the reason alone ("No such file or directory (os error 2)", "not a
// regular file", ...), so callers put the path and their own words around it.
class FileError : public std::runtime_error {
public:
    enum class Kind {
        Missing,     // nothing at the path
        Link,        // a symbolic link where links are refused
        NotRegular,  // a folder, FIFO, device or socket
        TooLarge,    // above the limit of its kind
        Io,          // any other failure of the system
    };
    FileError(Kind kind, int os_error, const std::string& reason);
    Kind kind() const { return kind_; }
    int os_error() const { return os_error_; }  // 0 when the system reported nothing

private:
    Kind kind_;
    int os_error_;
};

// "<strerror> (os error <n>)", the form every message of ours gives an OS error in.
std::string os_error_text(int err);

struct ReadOptions {
    std::uint64_t limit = kAssetFileLimit;
    bool follow_links = true;  // false: a link at the path itself is a Link error
};

// Reads a whole regular file. Never blocks on a FIFO and never reads past `limit`. Throws
// FileError.
std::string read_file(const std::filesystem::path& path, const ReadOptions& options);

struct WriteOptions {
    // Permission bits of a new file (before the umask). An existing file keeps its own bits,
    // and its owner where the system allows.
    mode_t new_mode = 0666;
    // false: a link at the target is refused. true: the link is kept and the file it finally
    // names is replaced, beside itself (people keep configuration in a dotfiles folder).
    bool follow_links = false;
};

// Writes a whole file so that a failure never leaves a half-written target: creates the missing
// folders, writes a temporary file beside the target (its name does not end in ".ron"), flushes,
// fsyncs, closes with its result checked, renames it over the target and syncs the folder. The
// first write into a folder in a run also removes our temporary files that a killed process left
// there. Throws std::system_error carrying the OS error; on failure the old target is untouched
// and the temporary file removed.
void write_file_atomic(const std::filesystem::path& path, std::string_view contents,
                       const WriteOptions& options = {});

// Removes the temporary files of ours in `dir` that no running process is writing. Returns how
// many were removed; errors are ignored (a later save tries again).
int remove_stale_temporaries(const std::filesystem::path& dir);

// True when `name` has the form of our temporary files.
bool is_temporary_name(std::string_view name);

}  // namespace brennic
