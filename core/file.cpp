#include "core/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <system_error>

namespace brennic {

namespace {

[[noreturn]] void throw_os(int err, const std::string& what) {
    throw std::system_error(std::error_code(err, std::system_category()), what);
}

// Closes a descriptor on every path out of a scope unless released.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    int release() {
        int f = fd;
        fd = -1;
        return f;
    }
};

bool write_all(int fd, std::string_view data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    return true;
}

std::atomic<unsigned> temp_counter{0};
constexpr std::string_view kTempMark = ".tmp-";

// The file a chain of links finally names; the path itself when it is no link. Dangling links
// resolve to where the file would be.
std::filesystem::path final_target(const std::filesystem::path& path) {
    std::filesystem::path p = path;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        if (hops == 40) throw_os(ELOOP, "cannot write " + path.string());
        std::error_code ec;
        std::filesystem::path next = std::filesystem::read_symlink(p, ec);
        if (ec) throw std::system_error(ec, "cannot write " + path.string());
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
}

bool process_alive(long pid) {
    if (pid <= 0) return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Folders already cleaned of stale temporaries in this run.
std::mutex cleaned_mutex;
std::set<std::string> cleaned;

void clean_once(const std::filesystem::path& dir) {
    {
        std::lock_guard lock(cleaned_mutex);
        if (!cleaned.insert(dir.string()).second) return;
    }
    remove_stale_temporaries(dir);
}

}  // namespace

FileError::FileError(Kind kind, int os_error, const std::string& reason)
    : std::runtime_error(reason), kind_(kind), os_error_(os_error) {}

std::string os_error_text(int err) {
    return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

std::string read_file(const std::filesystem::path& path, const ReadOptions& options) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused just below.
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    if (!options.follow_links) flags |= O_NOFOLLOW;
    Fd f;
    do {
        f.fd = ::open(path.c_str(), flags);
    } while (f.fd < 0 && errno == EINTR);
    if (f.fd < 0) {
        const int err = errno;
        if (err == ENOENT) throw FileError(FileError::Kind::Missing, err, os_error_text(err));
        if (err == ELOOP && !options.follow_links) {
            struct stat st {};
            if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
                throw FileError(FileError::Kind::Link, err, "it is a symbolic link");
        }
        throw FileError(FileError::Kind::Io, err, os_error_text(err));
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) throw FileError(FileError::Kind::Io, errno, os_error_text(errno));
    if (!S_ISREG(st.st_mode)) {
        const char* what = S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not a regular file";
        throw FileError(FileError::Kind::NotRegular, 0, what);
    }
    auto too_large = [&] {
        return FileError(FileError::Kind::TooLarge, 0,
                         "it is larger than " + std::to_string(options.limit >> 20) + " MiB, far above any real file of its kind");
    };
    if (std::uint64_t(st.st_size) > options.limit) throw too_large();

    std::string out;
    out.reserve(size_t(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError(FileError::Kind::Io, errno, os_error_text(errno));
        }
        if (n == 0) break;
        // The file may grow while it is read (or lie about its size, as some special files do).
        if (out.size() + size_t(n) > options.limit) throw too_large();
        out.append(buf, size_t(n));
    }
    return out;
}

bool is_temporary_name(std::string_view name) {
    // ".<file name>.tmp-<pid>-<n>"
    if (name.size() < 2 || name[0] != '.') return false;
    const size_t mark = name.rfind(kTempMark);
    if (mark == std::string_view::npos || mark < 2) return false;
    std::string_view rest = name.substr(mark + kTempMark.size());
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size()) return false;
    for (size_t i = 0; i < rest.size(); ++i)
        if (i != dash && (rest[i] < '0' || rest[i] > '9')) return false;
    return true;
}

int remove_stale_temporaries(const std::filesystem::path& dir) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return 0;
    int removed = 0;
    const long self = long(::getpid());
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (!is_temporary_name(name)) continue;
        const std::string_view rest = name.substr(name.rfind(kTempMark) + kTempMark.size());
        const long pid = std::strtol(std::string(rest.substr(0, rest.find('-'))).c_str(), nullptr, 10);
        // Ours from this run are in flight or already gone; another live process may be writing.
        if (pid == self || process_alive(pid)) continue;
        const std::filesystem::path p = dir / std::string(name);
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(p.c_str()) == 0) ++removed;
    }
    ::closedir(d);
    return removed;
}

void write_file_atomic(const std::filesystem::path& requested, std::string_view contents, const WriteOptions& options) {
    const std::string what = "cannot write " + requested.string();
    if (requested.filename().empty()) throw_os(EISDIR, what);

    struct stat st {};
    const bool is_link = ::lstat(requested.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    if (is_link && !options.follow_links) throw_os(ELOOP, what + ": the target is a symbolic link");
    const std::filesystem::path path = is_link ? final_target(requested) : requested;
    if (path.filename().empty()) throw_os(EISDIR, what);

    std::filesystem::path dir = path.parent_path();
    if (dir.empty()) dir = ".";

    // Missing folders are created with 0777 before the umask.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw std::system_error(ec, what + ": cannot create " + dir.string());

    // The old file's permission bits and owner carry over to the new one.
    struct stat old {};
    const bool had_old = ::lstat(path.c_str(), &old) == 0;
    if (had_old && S_ISDIR(old.st_mode)) throw_os(EISDIR, what);

    clean_once(dir);

    // The temporary file sits beside the target (same file system, so the rename is atomic) and
    // its name does not end in ".ron", so a crash never leaves something that looks like data.
    std::filesystem::path temp;
    Fd f;
    const mode_t create_mode = had_old ? 0600 : options.new_mode;
    for (int attempt = 0; f.fd < 0; ++attempt) {
        std::string name = ".";
        name += path.filename().string();
        name += kTempMark;
        name += std::to_string(::getpid());
        name += '-';
        name += std::to_string(temp_counter.fetch_add(1));
        temp = dir / name;
        f.fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, create_mode);
        if (f.fd < 0 && !((errno == EEXIST && attempt < 100) || errno == EINTR)) throw_os(errno, what);
    }

    auto fail = [&](int err) {
        if (f.fd >= 0) ::close(f.release());
        ::unlink(temp.c_str());
        throw_os(err, what);
    };
    if (had_old && S_ISREG(old.st_mode)) {
        // The owner first: changing it may clear set-id bits, which the mode then restores.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) (void)::fchown(f.fd, old.st_uid, old.st_gid);
        if (::fchmod(f.fd, old.st_mode & 07777) != 0) fail(errno);
    }
    if (!write_all(f.fd, contents)) fail(errno);
    if (::fsync(f.fd) != 0) fail(errno);
    if (::close(f.release()) != 0) fail(errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) fail(errno);

    // Make the rename itself durable. The new file is in place already, so a failure here is
    // not reported as a failed write.
    Fd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d.fd >= 0) (void)::fsync(d.fd);
}

}  // namespace brennic
