#pragma once
// The text catalogue: every text the player reads, by fixed key, action, obstacle or
// profession level. The texts are voiced markup with placeholders that the callers fill.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "game/messages/markup.h"
#include "ron/codec.h"
#include "world/geography/action.h"
#include "world/geography/profession.h"

namespace brennic {

// The catalogue's file in the asset folder.
inline constexpr std::string_view kMessagesFileName = "en_GB.messages.ron";

// What a user that cannot go on without the catalogue stops with.
inline constexpr std::string_view kMessagesNotFound = "Messages not found";

struct Messages {
    // Fixed keys are looked up by view without building a string.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    using FixedTexts = std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>>;
    using LevelNames = std::unordered_map<ProfessionLevel, std::string>;

    // Read from the file but looked up by nothing.
    std::string lang;
    std::string star_name;
    std::string lineage_name;
    std::unordered_map<Profession, LevelNames> professions;
    std::unordered_map<Action, std::string> actions;
    std::unordered_map<ActionObstacle, std::string> action_obstacles;
    FixedTexts fixed;

    // The text of a fixed key ("title:ExaminePouch"), case counting. A missing key stops the
    // program with "Fixed key <key> not found in messages file".
    Markup get_fixed(std::string_view key) const;
    // The text that names an action in menus; missing: "Action <Reply(1)> not found in messages
    // file".
    Markup get_action(const Action& action) const;
    // Why an action is blocked; missing: "Action obstacle <...> not found in messages file".
    Markup get_action_obstacle(const ActionObstacle& obstacle) const;
    // The profession's name at the level that `count` known objects reach, or none when the
    // catalogue has no name for the profession or for that level.
    std::optional<Markup> get_profession_level(Profession profession, uint64_t count) const;

    // The level `count` known objects reach: 0 Default, 1 Beginner, 10 Initiate, 20 Apprentice,
    // 50 Journeyman, 100 Adept, 500 Master, 2000 Elder.
    static ProfessionLevel level_for_count(uint64_t count);

    // Parses a catalogue document; throws ron::Error.
    static Messages from_str(std::string_view text);
    // Reads a catalogue file. A missing file stops the program with "Could not find " and the
    // path, an unreadable or ill-formed one with "Could not read ", the path and the reason.
    static Messages load(const std::filesystem::path& path);
    // The catalogue of the asset folder.
    static Messages load() { return load(get_path()); }
    // As load(), but a failure is logged as an error and gives none: the catalogue then never
    // becomes available and its users act as while it is loading.
    static std::optional<Messages> try_load(const std::filesystem::path& path);
    static std::filesystem::path get_path();
};

namespace ron {
// `Messages(lang: ..., ...)` or an unnamed structure; all seven fields required, other fields
// ignored.
template <>
struct Codec<Messages> {
    static Messages decode(const Value& v, const Ctx& ctx);
};
}  // namespace ron

}  // namespace brennic
