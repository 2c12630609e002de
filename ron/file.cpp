#include "ron/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "ron/error.h"

namespace brennic::ron {

namespace {

std::string os_error_text(int err) { return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")"; }

[[noreturn]] void throw_os(int err, const std::string& what) {
    throw std::system_error(std::error_code(err, std::system_category()), what);
}

// Closes a descriptor on every path out of a scope unless released.
struct Fd {
    int fd = -1;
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

}  // namespace

std::string read_file(const std::filesystem::path& path) {
    Fd f;
    do {
        f.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (f.fd < 0 && errno == EINTR);
    if (f.fd < 0) throw Error(ErrorKind::Io, Pos{0, 0}, os_error_text(errno));
    std::string out;
    struct stat st {};
    if (::fstat(f.fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) out.reserve(size_t(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Error(ErrorKind::Io, Pos{0, 0}, os_error_text(errno));
        }
        if (n == 0) break;
        out.append(buf, size_t(n));
    }
    return out;
}

void write_file_atomic(const std::filesystem::path& path, std::string_view contents) {
    const std::string what = "cannot write " + path.string();
    if (path.filename().empty()) throw_os(EISDIR, what);
    std::filesystem::path dir = path.parent_path();
    if (dir.empty()) dir = ".";

    // Missing directories are created with 0777 before the umask.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw std::system_error(ec, what + ": cannot create " + dir.string());

    // Never write through a symbolic link at the target.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) throw_os(ELOOP, what + ": the target is a symbolic link");

    // The temporary file sits beside the target (same file system, so the rename is atomic) and
    // its name does not end in ".ron", so a crash never leaves something that looks like data.
    std::filesystem::path temp;
    Fd f;
    for (int attempt = 0; f.fd < 0; ++attempt) {
        std::string name = ".";
        name += path.filename().string();
        name += ".tmp-";
        name += std::to_string(::getpid());
        name += '-';
        name += std::to_string(temp_counter.fetch_add(1));
        temp = dir / name;
        f.fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (f.fd < 0 && !((errno == EEXIST && attempt < 100) || errno == EINTR)) throw_os(errno, what);
    }

    auto fail = [&](int err) {
        if (f.fd >= 0) ::close(f.release());
        ::unlink(temp.c_str());
        throw_os(err, what);
    };
    if (!write_all(f.fd, contents)) fail(errno);
    if (::fsync(f.fd) != 0) fail(errno);
    if (::close(f.release()) != 0) fail(errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) fail(errno);

    // Make the rename itself durable. The new file is in place already, so a failure here is
    // not reported as a failed write.
    Fd d;
    d.fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d.fd >= 0) (void)::fsync(d.fd);
}

}  // namespace brennic::ron
