/*
 * Turns catalogue text into lookup maps and hands their entries out as markup. load() reads the
 * file's text, from_str() passes it to the codec at the end, and the getters then search the
 * filled maps. They wrap the stored string as source markup, so marks and placeholders are still
 * unread when the caller gets it. Fixed, action and obstacle lookups throw Fatal on a missing
 * entry, while profession names come back as none.
 */
#include "game/messages/messages.h"

#include "core/fatal.h"
#include "core/log.h"
#include "world/util/asset.h"

namespace brennic {

Markup Messages::get_fixed(std::string_view key) const {
    const auto found = fixed.find(key);
    if (found == fixed.end()) throw Fatal("Fixed key " + std::string(key) + " not found in messages file");
    return Markup(found->second);
}

Markup Messages::get_action(const Action& action) const {
    const auto found = actions.find(action);
    if (found == actions.end()) throw Fatal("Action " + action.to_string() + " not found in messages file");
    return Markup(found->second);
}

Markup Messages::get_action_obstacle(const ActionObstacle& obstacle) const {
    const auto found = action_obstacles.find(obstacle);
    if (found == action_obstacles.end())
        throw Fatal("Action obstacle " + obstacle.to_string() + " not found in messages file");
    return Markup(found->second);
}

std::optional<Markup> Messages::get_profession_level(Profession profession, uint64_t count) const {
    const auto names = professions.find(profession);
    if (names == professions.end()) return std::nullopt;
    // Only the exact level is looked up, with no fall back to a lower one: if the map stops at
    // Initiate, a count of 20 gives Apprentice and so none.
    const auto name = names->second.find(level_for_count(count));
    if (name == names->second.end()) return std::nullopt;
    return Markup(name->second);
}

ProfessionLevel Messages::level_for_count(uint64_t count) {
    if (count == 0) return ProfessionLevel::Default;
    if (count < 10) return ProfessionLevel::Beginner;
    // The limits must stay in rising order, since each test relies on the ones above it: 19 fails
    // "< 10", passes here and gives Initiate.
    if (count < 20) return ProfessionLevel::Initiate;
    if (count < 50) return ProfessionLevel::Apprentice;
    if (count < 100) return ProfessionLevel::Journeyman;
    if (count < 500) return ProfessionLevel::Adept;
    if (count < 2000) return ProfessionLevel::Master;
    return ProfessionLevel::Elder;
}

Messages Messages::from_str(std::string_view text) { return ron::from_str<Messages>(text); }

Messages Messages::load(const std::filesystem::path& path) {
    detail::log_asset_loading(path.filename().string());
    // Read outside the try, so a Fatal about the file itself passes through unchanged and only
    // ron::Error is reported as a parse failure.
    const std::string text = detail::read_asset_text(path);
    try {
        return from_str(text);
    } catch (const ron::Error& e) {
        detail::asset_parse_failed(path, e);
    }
}

std::optional<Messages> Messages::try_load(const std::filesystem::path& path) {
    try {
        return load(path);
    } catch (const Fatal& e) {
        log::error(std::string("Failed to load the text catalogue: ") + e.what());
        return std::nullopt;
    }
}

std::filesystem::path Messages::get_path() { return get_asset_path(kMessagesFileName); }

namespace ron {

Messages Codec<Messages>::decode(const Value& v, const Ctx& ctx) {
    const RecordReader r(v, ctx, "Messages");
    Messages m;
    m.lang = r.required<std::string>("lang");
    m.star_name = r.required<std::string>("star_name");
    m.lineage_name = r.required<std::string>("lineage_name");
    // decltype keeps the decoded type in step with the member's declaration.
    m.professions = r.required<decltype(m.professions)>("professions");
    m.actions = r.required<decltype(m.actions)>("actions");
    m.action_obstacles = r.required<decltype(m.action_obstacles)>("action_obstacles");
    m.fixed = r.required<Messages::FixedTexts>("fixed");
    return m;
}

}  // namespace ron

}  // namespace brennic
