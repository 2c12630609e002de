#include "world/geography/config.h"

#include <cstdlib>
#include <system_error>

#include "core/log.h"
#include "core/fatal.h"
#include "core/file.h"
#include "world/util/asset.h"

namespace brennic {

namespace fs = std::filesystem;

namespace {
std::string quoted(const fs::path& path) { return debug_quote(path.native()); }
}  // namespace

// ---- KnowledgeRegister -----------------------------------------------------------------

void KnowledgeRegister::add(const Expertise& expertise, const Lineage& lineage, const Address& address) {
    Learned& learned = professions[expertise.profession()];
    learned[expertise].insert_or_assign(lineage, address);
}

std::optional<Expertise> KnowledgeRegister::learned_from(Profession profession, const Lineage& lineage,
                                                         const Address& address) const {
    const auto p = professions.find(profession);
    if (p == professions.end()) return std::nullopt;
    for (const auto& [expertise, sources] : p->second) {
        const auto it = sources.find(lineage);
        if (it != sources.end() && it->second == address) return expertise;
    }
    return std::nullopt;
}

bool KnowledgeRegister::contains(const Expertise& expertise) const {
    const auto p = professions.find(expertise.profession());
    return p != professions.end() && p->second.contains(expertise);
}

// ---- Config ----------------------------------------------------------------------------

namespace config {

std::optional<fs::path> local_data_dir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && fs::path(xdg).is_absolute()) return fs::path(xdg);
    const char* home = std::getenv("HOME");
    if (!home || !fs::path(home).is_absolute()) return std::nullopt;
    return fs::path(home) / ".local" / "share";
}

std::optional<fs::path> local_path() {
    const auto dir = local_data_dir();
    if (!dir) return std::nullopt;
    return *dir / "brennic-0" / "config.ron";
}

}  // namespace config

std::pair<Config, fs::path> Config::load(const std::optional<fs::path>& given) {
    const std::optional<fs::path> path = given ? given : config::local_path();
    if (!path) throw Fatal("Couldn't work out the path to load config from");

    std::error_code ec;
    const fs::file_status status = fs::status(*path, ec);
    if (status.type() == fs::file_type::not_found) {
        // A first run: start from the initial configuration and save it to `path` at exit.
        return {load_ron_asset<Config>("initial-config.ron"), *path};
    }
    if (ec) throw Fatal("Couldn't open config " + quoted(*path) + ": " + ec.message());

    log::info("Loading config from " + quoted(*path));
    try {
        return {ron::from_file<Config>(*path, kConfigFileLimit), *path};
    } catch (const ron::Error& e) {
        throw Fatal("Couldn't load config from " + quoted(*path) + ": " + e.what());
    }
}

std::optional<std::string> Config::save(const std::optional<fs::path>& given) const {
    const std::optional<fs::path> path = given ? given : config::local_path();
    if (!path) return "Couldn't work out the path to save config to";
    // An empty path or a root names no file inside a directory.
    if (path->empty() || !path->has_filename())
        return "Couldn't work out the directory to save config to";

    log::info("Saving config to " + quoted(*path));
    try {
        // Private: it holds the secret register. A link is kept and its final target replaced.
        write_file_atomic(*path, ron::to_string_pretty(*this), {.new_mode = 0600, .follow_links = true});
    } catch (const std::exception& e) {
        std::string error = "Couldn't save config to " + quoted(*path) + ": " + e.what();
        log::warn(error);
        return error;
    }
    return std::nullopt;
}

void Config::add_address(const Address& address, const std::optional<std::string>& note) {
    for (AddressBookItem& item : addresses) {
        if (item.address == address) {
            if (note) item.note = note;
            return;
        }
    }
    addresses.push_back(AddressBookItem{address, false, note});
}

std::optional<size_t> Config::next_undeleted_address(size_t index, int64_t step) const {
    if (step == 0) throw Fatal("assertion failed: step != 0");
    const size_t n = addresses.size();
    if (n == 0) return std::nullopt;
    // One pass over the whole book from `index` meets every entry once; a walk that finds no
    // undeleted entry in it never will.
    const uint64_t magnitude = step < 0 ? static_cast<uint64_t>(-(step + 1)) + 1 : static_cast<uint64_t>(step);
    const size_t start = index % n;
    // The walk meets the entries in this order, `start` itself last; it ends when it comes back
    // to `index` (which only an index inside the book can do).
    const bool index_inside = index < n;
    std::vector<size_t> undeleted;
    for (size_t k = 1; k <= n; ++k) {
        const size_t pos = step > 0 ? (start + k) % n : (start + n - k % n) % n;
        if (k == n && index_inside) break;
        if (!addresses[pos].deleted) undeleted.push_back(pos);
    }
    if (index_inside) {
        if (magnitude <= undeleted.size()) return undeleted[magnitude - 1];
        // Back at `index` before counting down: unless the whole book is forgotten.
        if (undeleted.empty() && addresses[index].deleted) return std::nullopt;
        return index;
    }
    // Outside the book the walk never comes back to `index`: it goes round the undeleted entries.
    if (undeleted.empty()) return std::nullopt;
    return undeleted[(magnitude - 1) % undeleted.size()];
}

std::optional<fs::path> Config::get_screenshot_path(const Address& address) {
    const auto dir = config::local_data_dir();
    if (!dir) return std::nullopt;
    return *dir / "brennic-0" / (address.to_latin() + ".png");
}

// ---- stored form -----------------------------------------------------------------------

namespace ron {

AddressBookItem Codec<AddressBookItem>::decode(const Value& v, const Ctx& ctx) {
    const RecordReader r(v, ctx, "AddressBookItem");
    AddressBookItem item;
    item.address = r.required<Address>("address");
    item.deleted = r.or_default<bool>("deleted", false);
    item.note = r.optional<std::string>("note");
    return item;
}

Value Codec<AddressBookItem>::encode(const AddressBookItem& item) {
    RecordWriter w;
    w.field("address", item.address);
    w.field_if(item.deleted, "deleted", true);
    w.optional("note", item.note);
    return w.finish();
}

KnowledgeRegister Codec<KnowledgeRegister>::decode(const Value& v, const Ctx& ctx) {
    KnowledgeRegister out;
    // A key given twice, at either level: the later entry replaces the earlier one's whole value
    // (keeping its position in the ordered map), as in every map of the data files.
    for (const auto& [pk, learned] : detail::entries(v)) {
        KnowledgeRegister::Learned into;
        for (const auto& [ek, sources] : detail::entries(learned))
            into.insert_or_assign(ron::decode<Expertise>(ek, ctx), ron::decode<KnowledgeRegister::Sources>(sources, ctx));
        out.professions.insert_or_assign(ron::decode<Profession>(pk, ctx), std::move(into));
    }
    return out;
}

Value Codec<KnowledgeRegister>::encode(const KnowledgeRegister& k) {
    Entries professions;
    for (const auto& [profession, learned] : k.professions) {
        Entries expertises;
        for (const auto& [expertise, sources] : learned)
            expertises.emplace_back(ron::encode(expertise), ron::encode(sources));
        professions.emplace_back(ron::encode(profession), Value::map(std::move(expertises)));
    }
    sort_by_key_text(professions);  // a hash map: keep its order stable from save to save
    return Value::map(std::move(professions));
}

Config Codec<Config>::decode(const Value& v, const Ctx& ctx) {
    const RecordReader r(v, ctx, "Config");
    Config c;
    c.addresses = r.or_default<std::vector<AddressBookItem>>("addresses");
    c.secrets = r.or_default<SecretRegister>("secrets");
    c.knowledge = r.or_default<KnowledgeRegister>("knowledge");
    return c;
}

Value Codec<Config>::encode(const Config& c) {
    RecordWriter w;
    w.field_if(!c.addresses.empty(), "addresses", c.addresses);
    // Written whenever it holds anything, so puzzles in progress survive a restart.
    w.field_if(!c.secrets.empty(), "secrets", c.secrets);
    w.field_if(!c.knowledge.empty(), "knowledge", c.knowledge);
    return w.finish();
}

}  // namespace ron

}  // namespace brennic
