#pragma once
// The cast: the actors standing on the cave around the camera. The registry keeps at most one
// live actor per home cell and refuses vetoed cells; staging puts new members on stage and
// releases those that left the streamed area; a rebuild throws the whole cast away.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <glm/vec2.hpp>

#include "engine/ecs/app.h"
#include "engine/render/renderer.h"
#include "game/base/cast.h"

namespace brennic::game {

struct CellHash {
    std::size_t operator()(const XY& c) const noexcept {
        return std::hash<uint64_t>{}((uint64_t(c.second) << 32) | c.first);
    }
};

// The registry of the cast.
struct Cast {
    struct Entry {
        ecs::Entity entity;
        glm::vec2 home_position{0.0f, 0.0f};
    };
    std::unordered_map<XY, Entry, CellHash> home_map;
    std::unordered_set<XY, CellHash> vetoed;

    // Places the member's actor unless its home is occupied or vetoed; gives the new entity.
    std::optional<ecs::Entity> spawn(ecs::Commands& commands, const CastMember& member);
    // Releases the actor registered at the member's home (marked OutOfBounds), if any.
    void despawn(ecs::Commands& commands, const CastMember& member);
    // Forgets every actor and veto.
    void clear() {
        home_map.clear();
        vetoed.clear();
    }
};

// The actor atlas "actors.png" and its layout; either may be absent.
struct CastHandles {
    std::optional<std::string> texture;
    std::optional<render::AtlasLayout> layout;
};

// Whether the streamed area holds a local point. Nothing leaves the stage while it is unset; the
// chunk streamer sets it to its question of which chunks exist.
struct CastExtent {
    std::function<bool(const ecs::World&, glm::vec2)> includes_point;
};

// The member has been put on stage.
struct Onstage {};

// The per-actor generator of the random behaviours (wyrand).
struct Random {
    uint64_t state = 0;

    uint64_t next_u64();
    // The low 32 bits of one output.
    uint32_t next_u32() { return static_cast<uint32_t>(next_u64()); }
    // In [0, 1]: a 32-bit draw times 2^-32 in double precision, rounded to float.
    float unit();
    // In [0, n), n > 0, without bias (rejection on the low half of the product).
    uint32_t below(uint32_t n);
};

// Reported every fixed step by debug_physics (a debugging hook; nothing inserts it).
struct DebugPhysics {
    std::string label;
};
struct DespawnProtected {};
struct Teleportable {};

void on_cast_spawn(ecs::Ctx& c, const CastSpawnEvent& e);
void setup_texture_atlas(ecs::Ctx& c);
void enter_stage(ecs::Ctx& c);
void exit_stage(ecs::Ctx& c);
void clear_cast(ecs::Ctx& c);
void debug_physics(ecs::Ctx& c);

// The line the debug panel gets when a member goes on stage: "+Light(3) () @1a,2b".
std::string stage_line(const CastMember& member);

struct CastPlugin {
    void build(ecs::App& app) const;
};

}  // namespace brennic::game
