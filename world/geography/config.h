#pragma once
// The player's saved state between runs: the address book, the puzzle progress and what the
// player has learned. Read once at start, written once at exit.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <tsl/ordered_map.h>

#include "ron/codec.h"
#include "world/base/address.h"
#include "world/geography/expertise.h"
#include "world/geography/lineage.h"
#include "world/geography/profession.h"
#include "world/geography/secret_register.h"

namespace brennic {

struct AddressBookItem {
    Address address{};
    bool deleted = false;  // forgotten: kept in the list, skipped when stepping through it
    std::optional<std::string> note;

    friend bool operator==(const AddressBookItem&, const AddressBookItem&) = default;
};

// What the player has learned: per profession, per expertise (in the order first learned), per
// lineage, the place where it was learned.
struct KnowledgeRegister {
    using Sources = std::unordered_map<Lineage, Address>;
    using Learned = tsl::ordered_map<Expertise, Sources>;
    struct ProfessionHash {
        size_t operator()(Profession p) const noexcept { return static_cast<size_t>(p); }
    };
    std::unordered_map<Profession, Learned, ProfessionHash> professions;

    bool empty() const { return professions.empty(); }

    // Records that the lineage taught the expertise at the address (replacing an earlier address).
    void add(const Expertise& expertise, const Lineage& lineage, const Address& address);
    // The first expertise of the profession that the lineage taught at exactly this address. An
    // expertise not learned from the lineage is passed over.
    std::optional<Expertise> learned_from(Profession profession, const Lineage& lineage, const Address& address) const;
    // Learned from any lineage.
    bool contains(const Expertise& expertise) const;

    friend bool operator==(const KnowledgeRegister&, const KnowledgeRegister&) = default;
};

struct Config {
    std::vector<AddressBookItem> addresses;
    SecretRegister secrets;
    KnowledgeRegister knowledge;

    // Reads the configuration from `path`, else from the default path. A file that does not
    // exist is replaced by the asset "initial-config.ron"; any other failure (no path, a file that
    // cannot be read or parsed) throws brennic::Fatal, so the player's file is never overwritten.
    // Returns the configuration and the path to save it to.
    static std::pair<Config, std::filesystem::path> load(const std::optional<std::filesystem::path>& path);

    // Writes the configuration to `path`, else to the default path, replacing the old file only
    // once the new one is complete. Returns the error text (also printed on standard error), or
    // none on success.
    std::optional<std::string> save(const std::optional<std::filesystem::path>& path) const;

    // Remembers a place; an entry already in the book only takes a new note (and stays deleted if
    // it was).
    void add_address(const Address& address, const std::optional<std::string>& note);

    // The entry `step` undeleted entries away from `index` (negative: backwards), wrapping around.
    // `index` itself when it is the only undeleted entry; none when the book is empty or every
    // entry is deleted. A zero step throws brennic::Fatal.
    std::optional<size_t> next_undeleted_address(size_t index, int64_t step) const;

    // <local data dir>/brennic-0/<latin address>.png; none without a local data dir.
    static std::optional<std::filesystem::path> get_screenshot_path(const Address& address);

    friend bool operator==(const Config&, const Config&) = default;
};

namespace config {
// The per-user local data directory: $XDG_DATA_HOME when set and absolute, else
// $HOME/.local/share; none when neither is usable.
std::optional<std::filesystem::path> local_data_dir();
// <local data dir>/brennic-0/config.ron.
std::optional<std::filesystem::path> local_path();
}  // namespace config

namespace ron {
template <>
struct Codec<AddressBookItem> {
    static AddressBookItem decode(const Value& v, const Ctx& ctx);
    static Value encode(const AddressBookItem& item);
};
template <>
struct Codec<KnowledgeRegister> {
    static KnowledgeRegister decode(const Value& v, const Ctx& ctx);
    static Value encode(const KnowledgeRegister& k);
};
template <>
struct Codec<Config> {
    static Config decode(const Value& v, const Ctx& ctx);
    static Value encode(const Config& c);
};
}  // namespace ron

}  // namespace brennic
