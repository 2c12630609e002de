#pragma once
// Which modal overlay is on screen.
#include <cstdint>
#include <string>

#include "world/geography/profession.h"

namespace brennic::game {

// Every value but None opens one panel. SelectSpeciality carries the profession whose
// specialities are offered.
struct ModalState {
    enum class Kind : uint8_t {
        None,
        Title,
        Room,
        Pouch,
        Knowledge,
        Bounce,
        Build,
        RenameRoom,
        RenameCharacter,
        ClaimSettlement,
        ReplaceTemplate,
        RememberAddress,
        JumpToAddress,
        Teleport,
        AttemptPuzzle,
        TakeScreenshot,
        SelectSpeciality,
    };

    Kind kind = Kind::Title;
    Profession profession = Profession::Default;  // SelectSpeciality only

    constexpr ModalState() = default;
    // Implicit, so that a state reads as its kind: `set_state(ModalState::Kind::None)`.
    constexpr ModalState(Kind k) : kind(k) {}
    static constexpr ModalState select_speciality(Profession p) {
        ModalState s(Kind::SelectSpeciality);
        s.profession = p;
        return s;
    }

    // The variant name; SelectSpeciality with its profession: "SelectSpeciality(Botanist)".
    std::string to_string() const;

    friend constexpr bool operator==(const ModalState& a, const ModalState& b) {
        return a.kind == b.kind && (a.kind != Kind::SelectSpeciality || a.profession == b.profession);
    }
};

}  // namespace brennic::game
