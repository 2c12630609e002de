#pragma once
// The world store: every place of the world that has a record, keyed by its address, loaded from
// the user's and the distribution's trees of world-data files and written back, for the files
// that edits touched, once at exit.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ron/error.h"
#include "world/base/address.h"
#include "world/cave/room.h"
#include "world/geography/place.h"
#include "world/util/rectangle.h"

namespace brennic {

struct KnowledgeRegister;

// What a save did: the files written, in order, and the files that could not be written (each
// keeps its previous version on disk).
struct SaveResult {
    struct Failure {
        std::filesystem::path path;
        std::string error;
    };
    std::vector<std::filesystem::path> written;
    std::vector<Failure> failed;

    bool ok() const { return failed.empty(); }
};

// The answer of Geography::replace_link.
struct LinkReplacement {
    bool accepted = false;
    std::optional<Address> previous;  // accepted: the place's earlier other end, if any

    static LinkReplacement refused() { return {}; }
    static LinkReplacement accepted_with(std::optional<Address> previous) { return {true, std::move(previous)}; }
    friend bool operator==(const LinkReplacement&, const LinkReplacement&) = default;
};

class Geography {
public:
    // An empty store that saves into `user_data_dir`, and nowhere when it is absent.
    explicit Geography(std::optional<std::filesystem::path> user_data_dir = std::nullopt);

    // ---- bookkeeping ---------------------------------------------------------------------

    // The address whose world-data file holds the place: the address itself down to Settlement,
    // its settlement for a Building, Room or None address.
    static Address file_key(const Address& address);
    // Queues the file of the address for saving and the address for a fresh check.
    void mark(const Address& address);

    // A copy of the live record, or the default record.
    Place get(const Address& address) const;
    // The live record, or nullptr; no copy.
    const Place* find(const Address& address) const;

    // ---- names ---------------------------------------------------------------------------

    std::optional<std::string> get_name(const Address& address) const;
    // The name, else the English word of the address at `division`.
    std::string get_name_or_division(const Address& address, Division division) const;
    // The name, else the word of the settlement (monuments), the district (groves) or the room.
    std::string get_name_or_original(const RoomInfo& room) const;
    // The place's name and the name of its settlement's monument place.
    std::pair<std::optional<std::string>, std::optional<std::string>> get_qualified_name(const Address& address) const;
    // A live place with exactly this name; which one, when several share it, is not defined.
    std::optional<Address> find_name(std::string_view name) const;

    // ---- lineages, monuments, links ------------------------------------------------------

    // The place's own lineage, else the one recorded at its settlement's monument room.
    std::optional<Lineage> get_lineage(const Address& address) const;
    std::string get_lineage_name(const Lineage& lineage) const;
    std::optional<Place> get_monument_for(const Address& address) const;
    std::optional<Address> get_link(const Address& address, Link kind) const;

    // ---- loading and saving --------------------------------------------------------------

    // <per-user data dir>/brennic-0/world, or none when there is no per-user data dir.
    static std::optional<std::filesystem::path> local_data_dir();
    // Merges every world-data file under `dir` (a missing tree adds nothing; `dir` itself may be
    // a link, links below it are skipped). The first record loaded for an address wins; records
    // with a reject message are set aside. A file, folder or entry that cannot be read is logged
    // and skipped, and the save writes nothing over it or below it. A file that is no valid world
    // data ends the call with its reader error; what was merged before stays.
    [[nodiscard]] std::optional<ron::Error> add_from_pathbuf(std::filesystem::path dir);
    // Writes one file per marked file key into the user's tree. A file that fails keeps its old
    // version and the others are still written. Nothing is written after a failed load, over a
    // file the load could not read, below a folder it could not read, or through a link.
    SaveResult save() const;
    // Where the file of a key is written, relative to the user's tree.
    static std::filesystem::path relative_file_path(const Address& key);

    // ---- consistency check ---------------------------------------------------------------

    // Refills an empty carousel (true), otherwise checks the last queued address (false).
    bool advance_carousel();
    // The reject message of the place, or none; turns plain secret answers into proofs.
    std::optional<std::string> check_address(const Address& address);

    // ---- edits ---------------------------------------------------------------------------

    // Returns whether the record was created.
    bool set_name(const Address& address, std::optional<std::string> name);
    // Gives the settlement to the lineage and links it with the home both ways. A settlement that
    // already has a lineage is left as it is (logged); returns whether it was claimed.
    bool claim(const Address& settlement, const Address& home, const Lineage& lineage);
    // Stores the speciality together with the knowledge it brings to the place's lineage.
    bool set_speciality(const Address& address, Speciality speciality);
    // One side only.
    void set_single_link(const Address& address, Link kind, const Address& other);
    void remove_single_link(const Address& address, Link kind);
    // Both sides.
    LinkReplacement replace_link(const Address& address, Link kind, const Address& other);
    std::optional<Address> remove_link(const Address& address, Link kind);
    // Returns whether the place had no decal before.
    bool place_decal(const Address& address, const Decal& decal, uint32_t x, uint32_t y);
    void remove_decal(const Address& address, uint32_t x, uint32_t y);
    void remove_decals(const Address& address, const Rectangle& rect);
    // Applies `change(Place&)` to the record (created when absent), then marks the address.
    // Returns whether the record was created.
    template <class Change>
    bool set(const Address& address, Change&& change) {
        auto [it, created] = live_places_.try_emplace(address);
        change(it->second);
        mark(address);
        return created;
    }
    // What the inhabitant discloses to the player, recorded in the player's register. Reads the
    // store only.
    std::optional<Speciality> disclose_speciality(const Address& address, KnowledgeRegister& knowledge) const;

    // ---- state (read-only views, for the game's diagnostics and tests) -------------------

    const std::unordered_map<Address, Place>& live_places() const { return live_places_; }
    const std::unordered_map<Address, Place>& rejected_places() const { return rejected_places_; }
    const std::unordered_set<Address>& dirty_files() const { return dirty_files_; }
    const std::vector<Address>& carousel() const { return carousel_; }
    size_t carousel_size() const { return carousel_size_; }
    const std::optional<std::filesystem::path>& user_data_dir() const { return user_data_dir_; }
    unsigned __int128 loaded_place_count() const { return loaded_place_count_; }
    unsigned __int128 loaded_lineage_count() const { return loaded_lineage_count_; }

private:
    // The room of the monument of the address's settlement: none above Settlement.
    static std::optional<RoomInfo> find_monument(const Address& address);
    // Removes `other`'s reverse link back to `address`, or reports a broken invariant.
    void unlink_other_end(const Address& address, Link kind, const Address& other);
    static void log_line(const std::string& line);
    template <class Visit>
    bool walk(const std::filesystem::path& path, bool is_root, Visit& visit);
    // Why the file of a key may not be written, or none.
    std::optional<std::string> save_refusal(const std::filesystem::path& root,
                                            const std::filesystem::path& relative) const;

    std::unordered_map<Address, Place> live_places_;
    std::unordered_map<Address, Place> rejected_places_;
    std::unordered_set<Address> dirty_files_;
    std::vector<Address> carousel_;  // a stack: the last address is checked next
    size_t carousel_size_ = 0;
    std::optional<std::filesystem::path> user_data_dir_;
    unsigned __int128 loaded_place_count_ = 0;
    unsigned __int128 loaded_lineage_count_ = 0;

    // What the load could not read is never written over: files by device and inode, folders
    // that could not be listed by device and inode, and every path (made absolute) that could
    // not be listed or examined, with everything below it.
    std::set<std::pair<uintmax_t, uintmax_t>> unreadable_files_;
    std::set<std::pair<uintmax_t, uintmax_t>> unreadable_folders_;
    std::vector<std::filesystem::path> unreadable_paths_;
    bool load_failed_ = false;
};

}  // namespace brennic
