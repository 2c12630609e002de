// Loading the world-data trees and saving the files of changed places.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <system_error>

#include "core/log.h"
#include "core/fatal.h"
#include "core/file.h"
#include "world/geography/geography.h"
#include "world/util/asset.h"

namespace brennic {

namespace {

namespace fs = std::filesystem;

// A path as the diagnostics show it: quoted and escaped like the asset messages.
std::string debug_path(const fs::path& path) { return debug_quote(path.native()); }

std::string os_error(int err) { return std::error_code(err, std::system_category()).message(); }

// The whole file, or why not: `opened` is false when it could not even be opened.
struct ReadOutcome {
    bool opened = false;
    std::optional<std::string> text;
    int error = 0;
};

ReadOutcome read_whole(const fs::path& path) {
    ReadOutcome out;
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        out.error = errno;
        return out;
    }
    out.opened = true;
    std::string text;
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            out.error = errno;
            ::close(fd);
            return out;
        }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    out.text = std::move(text);
    return out;
}

// Walks a tree depth-first in the file system's listing order, without following symbolic links
// below the starting path. Entries that cannot be read are skipped. `visit` returns false to stop.
template <class Visit>
bool walk(const fs::path& path, bool is_root, Visit& visit) {
    struct stat st {};
    if ((is_root ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return true;
    if (S_ISREG(st.st_mode)) return visit(path, st);
    if (!S_ISDIR(st.st_mode)) return true;
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    if (ec) return true;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (!walk(it->path(), false, visit)) return false;
    }
    return true;
}

}  // namespace

std::optional<fs::path> Geography::local_data_dir() {
    fs::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && fs::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !fs::path(home).is_absolute()) return std::nullopt;
        base = fs::path(home) / ".local" / "share";
    }
    return base / "brennic-0" / "world";
}

std::optional<ron::Error> Geography::add_from_pathbuf(fs::path dir) {
    std::optional<ron::Error> error;
    auto visit = [&](const fs::path& file, const struct stat& st) -> bool {
        if (file.extension() != ".ron") return true;
        log::info("- " + debug_path(file));
        const ReadOutcome read = read_whole(file);
        // A file that is there but cannot be read must never be replaced by a save.
        const auto id = std::make_pair(static_cast<uintmax_t>(st.st_dev), static_cast<uintmax_t>(st.st_ino));
        if (!read.opened) {
            unreadable_files_.insert(id);
            return true;
        }
        GeographyData data;
        try {
            if (!read.text) throw ron::Error(ron::ErrorKind::Io, ron::Pos{0, 0}, os_error(read.error));
            data = ron::from_str<GeographyData>(*read.text);
        } catch (const ron::Error& e) {
            unreadable_files_.insert(id);
            load_failed_ = true;
            error = e;
            return false;
        } catch (const Fatal&) {
            unreadable_files_.insert(id);
            load_failed_ = true;
            throw;
        }
        unsigned __int128 added = 0;
        for (auto& [address, place] : data.places) {
            if (place.reject) {
                log::info("Skipped " + address.to_debug() + ": " + *place.reject);
                rejected_places_.try_emplace(address, std::move(place));
                continue;
            }
            const bool has_lineage = place.lineage.has_value();
            if (live_places_.try_emplace(address, std::move(place)).second) {
                ++added;
                if (has_lineage) ++loaded_lineage_count_;
            }
        }
        loaded_place_count_ += added;
        return true;
    };
    walk(dir, true, visit);
    return error;
}

fs::path Geography::relative_file_path(const Address& key) {
    const std::vector<std::string> words = key.to_latin_segments();
    fs::path out;
    if (words.empty()) return out;
    // An empty word would vanish from the path and let two keys share one file; "_" is no
    // letter of any word, so it keeps every key's path apart.
    for (size_t i = 0; i + 1 < words.size(); ++i) out /= words[i].empty() ? std::string("_") : words[i];
    out /= words.back() + "i.ron";
    return out;
}

SaveResult Geography::save() const {
    SaveResult result;
    if (!user_data_dir_ || dirty_files_.empty()) return result;
    if (load_failed_) {
        log_line("Not saving world data: it was not loaded completely");
        return result;
    }

    // Every place of a marked key, the live record replacing a rejected one at the same address.
    std::unordered_map<Address, std::unordered_map<Address, const Place*>> groups;
    for (const auto* places : {&rejected_places_, &live_places_}) {
        for (const auto& [address, place] : *places) {
            const Address key = file_key(address);
            if (dirty_files_.count(key)) groups[key][address] = &place;
        }
    }
    std::vector<const Address*> keys;
    keys.reserve(groups.size());
    for (const auto& [key, group] : groups) keys.push_back(&key);
    std::sort(keys.begin(), keys.end(), [](const Address* a, const Address* b) { return *a < *b; });

    const fs::path& root = *user_data_dir_;
    for (const Address* key : keys) {
        const fs::path relative = relative_file_path(*key);
        const fs::path path = root / relative;
        auto fail = [&](std::string error) {
            log_line("Couldn't save " + debug_path(path) + ": " + error);
            result.failed.push_back({path, std::move(error)});
        };
        if (relative.empty()) {
            fail("not enough segments to derive filename");
            continue;
        }
        // Writing never goes through a symbolic link planted inside the tree.
        std::optional<std::string> refused;
        fs::path prefix = root;
        for (const fs::path& part : relative.parent_path()) {
            prefix /= part;
            struct stat st {};
            if (::lstat(prefix.c_str(), &st) != 0) break;  // missing: created below
            if (S_ISLNK(st.st_mode)) {
                refused = "the folder " + debug_path(prefix) + " is a symbolic link";
                break;
            }
        }
        if (refused) {
            fail(*refused);
            continue;
        }
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 &&
            unreadable_files_.count({static_cast<uintmax_t>(st.st_dev), static_cast<uintmax_t>(st.st_ino)})) {
            fail("the file could not be read when the world was loaded, so it is left as it is");
            continue;
        }

        const auto& group = groups.at(*key);
        std::vector<std::pair<const Address*, const Place*>> entries;
        entries.reserve(group.size());
        for (const auto& [address, place] : group) entries.emplace_back(&address, place);
        try {
            write_file_atomic(path, ron::write_pretty(ron::encode_places(std::move(entries))));
        } catch (const std::system_error& e) {
            fail(e.code().message());
            continue;
        } catch (const ron::Error& e) {
            fail(e.what());
            continue;
        }
        result.written.push_back(path);
    }
    return result;
}

}  // namespace brennic
