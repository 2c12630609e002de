/*
 * Keeps two maps keyed by place and puzzle: the puzzles still being worked on, and the proofs of
 * those already opened. An offered solution enters through unlock_current, which gathers
 * candidates from the player's room and the current list, filters them with fits, turns the offer
 * into an Unlock and hands it to unlock. That method fetches the place's solution again and stores
 * the proof if the two agree, after which the puzzle leaves the current list. The register holds
 * no solutions itself, so the Geography passed in decides what counts as solved.
 */
#include "world/geography/secret_register.h"

#include <iostream>

#include "core/log.h"
#include "world/geography/geography.h"

namespace brennic {

namespace {

void trace(const std::string& line) { log::debug(line); }

std::string key_text(const Address& address, Puzzle puzzle) {
    return address.to_debug() + "/" + std::string(to_string(puzzle));
}

// The pointer leads into place.solutions, so the Place has to stay alive while it is used; the
// methods below hold it in a local. Null means the place has no such puzzle.
const Solution* solution_of(const Place& place, Puzzle puzzle) {
    const auto it = place.solutions.find(puzzle);
    return it == place.solutions.end() ? nullptr : &it->second;
}

bool condition_holds(const RoomCondition& condition, const RoomInfo& room) {
    if (const auto* style = condition.get_if<RoomCondition::Style>()) return room.style == style->style;
    if (const auto* address = condition.get_if<RoomCondition::Address>()) return room.address == address->address;
    return true;  // Any
}

// The room condition of a room solution (EnterRoom or InteractWithRoom).
const RoomCondition* condition_of(const Solution& s) {
    if (const auto* enter = s.get_if<Solution::EnterRoom>()) return &enter->condition;
    if (const auto* interact = s.get_if<Solution::InteractWithRoom>()) return &interact->condition;
    // Null for the other kinds, so fits tests the stored kind before it dereferences the result.
    return nullptr;
}

// Whether the offered attempt answers the stored solution; for secrets the unlock's proof decides.
bool fits(const Solution& offered, const Solution& stored, const std::optional<RoomInfo>& room,
          const Address& key_address, const Address& second_address) {
    using K = Solution::Kind;
    const K kind = stored.kind();
    switch (offered.kind()) {
        case K::ProvideSecret:
        case K::ProvideProof:
            // The secret's text is not compared here: a wrong secret passes this test and fails
            // later in unlock. What counts is where the player stands, either in the place that
            // owns the puzzle or in the one where it was taken on. Secret and proof answer each
            // other, since a place may store either form.
            return (kind == K::ProvideSecret || kind == K::ProvideProof) && room &&
                   (room->address == second_address || room->address == key_address);
        case K::EnterRoom: return kind == K::EnterRoom && room && condition_holds(*condition_of(stored), *room);
        case K::InteractWithRoom:
            // Interacting also answers an EnterRoom puzzle, while entering does not answer an
            // InteractWithRoom one.
            return (kind == K::EnterRoom || kind == K::InteractWithRoom) && room &&
                   condition_holds(*condition_of(stored), *room);
        case K::Jaunt:
        case K::Encounter:
        // Compared whole and without regard to the room, so an offered Collect of 3 does not
        // answer a stored Collect of 5 for the same expertise.
        case K::Collect: return stored == offered;
    }
    return false;
}

}  // namespace

std::vector<std::tuple<Address, Puzzle, std::string>> SecretRegister::get_current() const {
    std::vector<std::tuple<Address, Puzzle, std::string>> out;
    out.reserve(current.size());
    for (const auto& [key, origin] : current) out.emplace_back(key.first, key.second, origin.second);
    return out;
}

// An unlock already stored for the key is left alone here; the next unlock_current removes it.
void SecretRegister::push(const Address& address, Puzzle puzzle, const Address& origin, std::string text) {
    trace("Adding " + key_text(address, puzzle) + " to the list.");
    current.insert_or_assign(PuzzleKey{address, puzzle}, Origin{origin, std::move(text)});
}

bool SecretRegister::is_unlocked(const Geography& geography, const Address& address, Puzzle puzzle) const {
    const Place place = geography.get(address);
    const Solution* solution = solution_of(place, puzzle);
    if (!solution) return false;
    const auto it = unlocked.find(PuzzleKey{address, puzzle});
    if (it == unlocked.end()) return false;
    // The stored proof is tested against the place's present solution. If that has changed so that
    // the proof no longer fits, the puzzle counts as locked although its entry is still in the
    // map.
    return solution->is_unlocked_by(address, puzzle, it->second);
}

bool SecretRegister::unlock(const Geography& geography, const Address& address, Puzzle puzzle, const Unlock& u) {
    const Place place = geography.get(address);
    const Solution* solution = solution_of(place, puzzle);
    if (!solution) return false;
    trace("Needs to match " + solution->to_string());
    if (solution->is_unlocked_by(address, puzzle, u)) {
        trace("It's unlocked!");
        // Replaces an earlier unlock of the same puzzle. A failed attempt leaves the map
        // untouched, so a wrong answer does not lose one.
        unlocked.insert_or_assign(PuzzleKey{address, puzzle}, u);
        return true;
    }
    trace("It's good, it's not right!");
    return false;
}

SecretRegister::Outcome SecretRegister::unlock_current(const Geography& geography, const std::optional<RoomInfo>& room,
                                                       const Solution& offered) {
    // Candidates keep the order in which they were made, so the trace reads the same every run.
    struct Candidate {
        // The address the unlock will be made at: the room itself for the room's own puzzles, the
        // origin for current ones.
        Address second;
        Solution solution;
    };
    tsl::ordered_map<PuzzleKey, Candidate, PuzzleKeyHash> candidates;
    Outcome outcome;

    if (room) {
        const Place place = geography.get(room->address);
        for (const auto& [letter, solution] : place.solutions) {
            trace("Solution for this room/" + std::string(to_string(letter)) + " is " + solution.to_string());
            const PuzzleKey key{room->address, letter};
            if (unlocked.contains(key)) continue;
            candidates.insert_or_assign(key, Candidate{room->address, solution});
        }
    }

    for (const auto& [key, origin] : current) {
        if (unlocked.erase(key) > 0) {
            // A puzzle set again after it was opened: the old unlock no longer counts.
            outcome.evicted.push_back(key);
            // The puzzle stays in current but is not tried in this call. If a key is in both maps,
            // this call evicts it, and the next one finds it in current alone and makes it a
            // candidate.
            continue;
        }
        trace("Looking at puzzle " + key_text(key.first, key.second));
        const Place place = geography.get(key.first);
        if (const Solution* solution = solution_of(place, key.second)) {
            trace("Solution is " + solution->to_string());
            // If the room loop has already added this key, the entry keeps its position but its
            // second address changes from the room to the origin.
            candidates.insert_or_assign(key, Candidate{origin.first, *solution});
        } else {
            trace("No solution.");
        }
    }

    // Candidates are copies, so erasing from current inside the loop does not disturb the
    // iteration. One offer can open several puzzles.
    for (const auto& [key, candidate] : candidates) {
        trace("Having another look at puzzle " + key_text(key.first, key.second));
        if (!fits(offered, candidate.solution, room, key.first, candidate.second)) {
            trace("No unlock.");
            continue;
        }
        const Unlock made = offered.get_unlock(key.first, key.second, candidate.second);
        trace("We've got an unlock!");
        if (unlock(geography, key.first, key.second, made)) {
            trace("Unlock successed!");
            outcome.revealed.push_back(key);
            // Needed so that the next call does not find the key in both maps and evict the unlock
            // just earned. For a room puzzle that was never current it removes nothing.
            current.erase(key);
        } else {
            trace("Unlock failed.");
        }
    }
    return outcome;
}

namespace ron {

SecretRegister Codec<SecretRegister>::decode(const Value& v, const Ctx& ctx) {
    const RecordReader r(v, ctx, "SecretRegister");
    SecretRegister out;
    // An absent map stays empty, matching encode, which leaves empty maps out. Inserting in file
    // order restores the order of current.
    if (const Value* f = r.find("current")) {
        for (const auto& [k, val] : detail::entries(*f))
            out.current.insert_or_assign(ron::decode<PuzzleKey>(k, ctx), ron::decode<SecretRegister::Origin>(val, ctx));
    }
    if (const Value* f = r.find("unlocked")) {
        for (const auto& [k, val] : detail::entries(*f))
            out.unlocked.insert_or_assign(ron::decode<PuzzleKey>(k, ctx), ron::decode<Unlock>(val, ctx));
    }
    return out;
}

Value Codec<SecretRegister>::encode(const SecretRegister& r) {
    RecordWriter w;
    if (!r.current.empty()) {
        Entries entries;
        // Not sorted, because the order of this map is itself part of the saved progress.
        for (const auto& [k, val] : r.current) entries.emplace_back(ron::encode(k), ron::encode(val));
        w.raw("current", Value::map(std::move(entries)));
    }
    if (!r.unlocked.empty()) {
        Entries entries;
        for (const auto& [k, val] : r.unlocked) entries.emplace_back(ron::encode(k), ron::encode(val));
        sort_by_key_text(entries);  // a hash map: keep its order stable from save to save
        w.raw("unlocked", Value::map(std::move(entries)));
    }
    return w.finish();
}

}  // namespace ron

}  // namespace brennic
