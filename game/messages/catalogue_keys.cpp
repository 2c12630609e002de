#include "game/messages/catalogue_keys.h"

namespace brennic::catalogue {

namespace {

// Grouped by the module that looks the key up or passes it to the chat.
constexpr FixedKeyUse kFixedKeys[] = {
    // Panel layout: the subject, one option row, the stand-in for a missing title, the
    // district words of an address (Expanse, Realm, Region, District).
    {"layout:SubjectWithinSettlement", 1},
    {"prompt:NumberedOption", 2},
    {"prompt:IndividualNamePlaceholder", 0},
    {"name:DistrictAddress", 4},
    // Title screen (chat).
    {"song:Start", 0},
    {"narrator:Start", 0},
    // Room interaction and build menus.
    {"character:ChooseAction", 0},
    {"observer:ChooseAction", 0},
    // Teleport, remember-address and rename-room entries.
    {"title:TeleportToAddress", 0},
    {"gatherer:TeleportToAddress", 0},
    {"prompt:TeleportToAddress", 0},
    {"title:RememberAddress", 0},
    {"song:BeforeRememberAddress", 0},
    {"prompt:RememberAddress", 0},
    {"hint:AddressRemembered", 0},
    {"title:RenameRoom", 0},
    {"title:ClaimSettlement", 0},
    {"character:ChooseRoomName", 0},
    {"character:NameRoom", 1},         // the typed name
    {"character:ClaimSettlement", 2},  // the typed name, the settlement's name
    // Heads-up display (chat).
    {"character:Starving", 0},
    {"character:Miserable", 0},
    {"character:Injured", 0},
    {"hint:EnteredUnknownSettlement", 1},   // settlement name
    {"hint:EnteredClaimedSettlement", 2},   // settlement name, lineage name
    {"hint:EnteredLineageSettlement", 1},   // settlement name
    {"hint:ObserverAtUnknownCenotaph", 0},
    {"hint:CharacterAtUnknownCenotaph", 0},
    // Clue book: the clue shown, the number of clues.
    {"ui:XofY", 2},
    // Pouch and knowledge panels.
    {"title:ExaminePouch", 0},
    {"title:BrowseKnowledge", 0},
    // Remembered addresses and template choice.
    {"prompt:ChooseJumpDestination", 0},
    {"character:ChooseTemplate", 0},
    // Puzzle, birth-name and speciality-name entries.
    {"title:AttemptPuzzle", 0},
    {"title:Birth", 0},
    {"song:BeforeBirth", 0},
    {"character:ChooseName", 0},
    {"song:Birth", 1},          // the name
    {"song:BirthInLineage", 2}, // the name, the lineage's settlement
    {"title:NameSpeciality", 0},
    {"prompt:NameSpeciality", 0},
    // Observer and character (chat). The key values are "?" until keys can be named.
    {"character:Start", 0},
    {"observer:Start", 0},
    {"hint:ObserverStart", 0},
    {"hint:ObserverMovementKeys", 5},   // five keys
    {"hint:ObserverActionKeys", 1},     // one key
    {"hint:CharacterMovementKeys", 4},  // the name, three keys
    {"hint:CharacterActionKeys", 2},    // the name, one key
    {"hint:CharacterReleaseKeys", 2},   // the name, one key
    {"song:ReleaseCharacter", 1},       // the name
    // Pouch use (chat).
    {"character:ConsumedItem", 1},  // the item's name
    {"character:ConsumedUnknownItem", 0},
    {"character:TastyEffect", 0},
    {"character:NastyEffect", 0},
    {"character:PoisonousEffect", 0},
    {"character:FillingEffect", 0},
    {"character:HungeringEffect", 0},
    {"character:HealthyEffect", 0},
    {"character:AbilityEffect", 1},  // the ability's name
    // Decal artist (chat).
    {"character:BuildTooClose", 0},
    {"character:BuildTooFar", 0},
    {"character:RoomNotBuildable", 0},
    // Stashing (chat).
    {"character:StashNamed", 1},  // the find's name
    {"character:StashOrdinary", 0},
    {"character:StashUnusual", 0},
    {"character:StashRare", 0},
    {"character:StashExtraordinary", 0},
    {"character:StashLegendary", 0},
};

constexpr Profession kProfessions[] = {
    Profession::Default,   Profession::Botanist,  Profession::Zoologist, Profession::Storyteller,
    Profession::Portal,    Profession::Architect, Profession::Maker,     Profession::SecretHolder,
};
constexpr Puzzle kPuzzles[] = {Puzzle::A, Puzzle::B, Puzzle::C, Puzzle::D,
                               Puzzle::E, Puzzle::F, Puzzle::G, Puzzle::H};
// The number keys of a menu: RoomAction1 to RoomAction5.
constexpr uint64_t kMenuNumbers = 5;

}  // namespace

std::span<const FixedKeyUse> fixed_keys() { return kFixedKeys; }

std::vector<Action> used_actions() {
    std::vector<Action> out;
    for (size_t k = 0; k < Action::kCount; ++k) {
        const auto kind = static_cast<Action::Kind>(k);
        switch (kind) {
            case Action::Kind::Reply:
                for (uint64_t i = 0; i < kMenuNumbers; ++i) out.push_back(Action::reply(i));
                break;
            case Action::Kind::ReturnToAddress:
                for (uint64_t i = 0; i < kMenuNumbers; ++i) out.push_back(Action::return_to_address(i));
                break;
            case Action::Kind::AdoptProfession:
                for (const Profession p : kProfessions) out.push_back(Action::adopt_profession(p));
                break;
            case Action::Kind::UnlockPuzzle:
                for (const Puzzle p : kPuzzles) out.push_back(Action::unlock_puzzle(p));
                break;
            default: out.push_back(Action(kind));
        }
    }
    return out;
}

std::vector<ActionObstacle> used_obstacles() {
    std::vector<ActionObstacle> out;
    for (size_t k = 0; k < ActionObstacle::kCount; ++k) {
        const auto kind = static_cast<ActionObstacle::Kind>(k);
        if (kind != ActionObstacle::Kind::SuitableItemNotStashed) {
            out.push_back(ActionObstacle(kind));
            continue;
        }
        for (const Profession p : kProfessions) out.push_back(ActionObstacle::suitable_item_not_stashed(p));
    }
    return out;
}

}  // namespace brennic::catalogue
