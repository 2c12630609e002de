// Loading the world-data trees and saving the files of changed places.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>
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

std::pair<uintmax_t, uintmax_t> id_of(const struct stat& st) {
    return {static_cast<uintmax_t>(st.st_dev), static_cast<uintmax_t>(st.st_ino)};
}

// The path made absolute and without "." or ".." parts, so that the load's and the save's
// spellings of one place compare equal.
fs::path normal(const fs::path& path) {
    std::error_code ec;
    fs::path out = fs::absolute(path, ec);
    if (ec) out = path;
    out = out.lexically_normal();
    if (!out.has_filename() && out.has_parent_path() && out != out.root_path()) out = out.parent_path();
    return out;
}

// Whether `path` is `base` or lies below it, by their parts.
bool within(const fs::path& path, const fs::path& base) {
    auto p = path.begin();
    for (auto b = base.begin(); b != base.end(); ++b, ++p)
        if (p == path.end() || *p != *b) return false;
    return true;
}

bool is_world_file_name(const fs::path& path) { return path.extension() == ".ron"; }

}  // namespace

// Walks a tree depth-first in the file system's listing order. Links below the starting path are
// not followed (and logged when they stand for a world file or a folder); every folder that cannot
// be listed and every entry that cannot be examined is logged and remembered, so that the save
// writes nothing below it. `visit(path, st, follow_links)` reads one world file and returns false
// to stop the walk.
template <class Visit>
bool Geography::walk(const fs::path& path, bool is_root, Visit& visit) {
    struct stat st {};
    if ((is_root ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) {
        const int err = errno;
        // Nothing there (a missing tree, an entry gone since it was listed): nothing to keep.
        if (err == ENOENT || (is_root && err == ENOTDIR)) return true;
        log::warn("Couldn't examine " + debug_path(path) + ": " + os_error_text(err) +
                  "; nothing at or below it will be saved");
        unreadable_paths_.push_back(normal(path));
        return true;
    }
    if (S_ISLNK(st.st_mode)) {
        struct stat target {};
        const bool to_folder = ::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
        if (to_folder || is_world_file_name(path))
            log::warn("Skipped " + debug_path(path) +
                      ": it is a symbolic link, and links inside the world tree are not followed");
        return true;
    }
    if (!S_ISDIR(st.st_mode)) return is_world_file_name(path) ? visit(path, st, is_root) : true;

    // The names first, then the descent: one open folder at a time, however deep the tree.
    std::vector<fs::path> entries;
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    while (!ec && it != fs::directory_iterator()) {
        entries.push_back(it->path());
        it.increment(ec);
    }
    if (ec) {
        log::warn("Couldn't read the folder " + debug_path(path) + ": " + os_error_text(ec.value()) +
                  "; nothing below it will be saved");
        unreadable_folders_.insert(id_of(st));
        unreadable_paths_.push_back(normal(path));
    }
    for (const fs::path& entry : entries)
        if (!walk(entry, false, visit)) return false;
    return true;
}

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
    auto visit = [&](const fs::path& file, const struct stat& st, bool follow_links) -> bool {
        log::info("- " + debug_path(file));
        // A file that is there but cannot be read must never be replaced by a save.
        std::string text;
        try {
            text = read_file(file, ReadOptions{.limit = kWorldFileLimit, .follow_links = follow_links});
        } catch (const FileError& e) {
            unreadable_files_.insert(id_of(st));
            if (e.kind() == FileError::Kind::Link)
                log::warn("Skipped " + debug_path(file) +
                          ": it is a symbolic link, and links inside the world tree are not followed");
            else
                log::warn("Couldn't read " + debug_path(file) + ": " + e.what() + "; it will not be saved over");
            return true;
        }
        GeographyData data;
        try {
            data = ron::from_str<GeographyData>(text);
        } catch (const ron::Error& e) {
            unreadable_files_.insert(id_of(st));
            load_failed_ = true;
            error = e;
            return false;
        } catch (const Fatal&) {
            unreadable_files_.insert(id_of(st));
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

std::optional<std::string> Geography::save_refusal(const fs::path& root, const fs::path& relative) const {
    const fs::path path = root / relative;
    const fs::path normal_path = normal(path);
    for (const fs::path& unreadable : unreadable_paths_)
        if (within(normal_path, unreadable))
            return debug_path(unreadable) + " could not be read when the world was loaded, so nothing below it is written";

    // The root may be a link (the tree kept elsewhere); below it, writing never goes through one.
    fs::path prefix = root;
    struct stat st {};
    if (::stat(prefix.c_str(), &st) != 0) return std::nullopt;  // missing: created by the write
    for (auto part = relative.begin();; ++part) {
        if (S_ISDIR(st.st_mode) && unreadable_folders_.count(id_of(st)))
            return "the folder " + debug_path(prefix) +
                   " could not be read when the world was loaded, so nothing below it is written";
        if (part == relative.end()) break;
        prefix /= *part;
        if (::lstat(prefix.c_str(), &st) != 0) return std::nullopt;
        const bool last = std::next(part) == relative.end();
        if (S_ISLNK(st.st_mode))
            return last ? "it is a symbolic link, and the world tree is never written through one"
                        : "the folder " + debug_path(prefix) + " is a symbolic link";
        if (last) {
            if (unreadable_files_.count(id_of(st)))
                return "the file could not be read when the world was loaded, so it is left as it is";
            break;
        }
    }
    return std::nullopt;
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
        if (std::optional<std::string> refused = save_refusal(root, relative)) {
            fail(*std::move(refused));
            continue;
        }

        const auto& group = groups.at(*key);
        std::vector<std::pair<const Address*, const Place*>> entries;
        entries.reserve(group.size());
        for (const auto& [address, place] : group) entries.emplace_back(&address, place);
        try {
            write_file_atomic(path, ron::write_pretty(ron::encode_places(std::move(entries))));
        } catch (const std::system_error& e) {
            fail(os_error_text(e.code().value()));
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
