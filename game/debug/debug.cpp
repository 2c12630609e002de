/*
 * Builds the text of a debug panel and keeps it current while the game runs. Plain functions turn
 * numbers, rooms and geology into strings, and the systems gather live values and hand them over,
 * so the formatting can be used without an app. debug_player_position writes the player block into
 * DebugInfo, from where update_debug copies it into the panel. The order in which setup_debug
 * spawns the three spans decides which section each one shows, so it must match the order in
 * update_debug.
 */
#include "game/debug/debug.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/ecs/transform.h"
#include "engine/physics/plugin.h"
#include "engine/ui/plugin.h"
#include "game/base/camera.h"
#include "game/base/cast.h"
#include "game/base/font.h"
#include "game/base/location.h"
#include "game/base/player.h"
#include "game/base/time.h"
#include "world/base/species.h"
#include "world/generator/cave.h"

namespace brennic::game {

namespace debug {

namespace {

// Without a precision, to_chars gives the fewest digits that read back as the same float. It
// writes no terminating zero, so the string is cut at r.ptr. The longest fixed form of a float, a
// tiny one with its leading zeros, still fits the 64 characters.
std::string shortest(float v, std::chars_format format) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, format);
    return std::string(buf, r.ptr);
}

// NaN is tested first: it compares false with 0 and would otherwise come out as "inf".
std::string non_finite(float v) {
    if (std::isnan(v)) return "NaN";
    return v < 0 ? "-inf" : "inf";
}

// A number wider than the width is kept whole. The size test also guards the unsigned subtraction,
// which would wrap for such a number.
std::string padded(std::size_t n, int width) {
    std::string s = std::to_string(n);
    if (s.size() < static_cast<std::size_t>(width)) s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
    return s;
}

std::string geology_debug(const Geology& g) {
    return "Geology { g0: " + float_fixed(g.g0, 2) + ", g1: " + float_fixed(g.g1, 2) + ", g2: " + float_fixed(g.g2, 2) +
           ", g3: " + float_fixed(g.g3, 2) + " }";
}

std::string triple(float a, float b, float c) {
    return "(" + float_fixed(a, 3) + ", " + float_fixed(b, 3) + ", " + float_fixed(c, 3) + ")";
}

}  // namespace

std::string float_display(float v) {
    if (!std::isfinite(v)) return non_finite(v);
    return shortest(v, std::chars_format::fixed);
}

std::string float_debug(float v) {
    if (!std::isfinite(v)) return non_finite(v);
    const float a = std::fabs(v);
    // Zero is let through to the fixed form, giving "0.0", although it lies below the lower bound.
    if (a != 0.0f && (a < 1e-5f || a >= 1e16f)) {
        // "1.5e-07" -> "1.5e-7", "1e+16" -> "1e16".
        std::string s = shortest(v, std::chars_format::scientific);
        const std::size_t e = s.find('e');
        std::string mantissa = s.substr(0, e);
        std::string exponent = s.substr(e + 1);
        const bool negative = exponent[0] == '-';
        exponent.erase(0, 1);
        // Drops leading zeros but keeps at least one digit: "07" has its first other digit at 1,
        // so one character goes and "7" remains.
        exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
        return mantissa + "e" + (negative ? "-" : "") + exponent;
    }
    std::string s = shortest(v, std::chars_format::fixed);
    // Shortest digits leave out the point for whole numbers, so 10 arrives as "10" and becomes
    // "10.0".
    if (s.find('.') == std::string::npos) s += ".0";
    return s;
}

std::string float_fixed(float v, int decimals) {
    if (!std::isfinite(v)) return non_finite(v);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
    return buf;
}

std::string time_section(const Time& time, std::size_t cameras, std::size_t cast_members, std::size_t entities) {
    // Converted to float before dividing, so the fraction survives: 1 of 3 gives 33.333332.
    const float share = static_cast<float>(cast_members) * 100.0f / static_cast<float>(entities);
    std::string percent = float_display(share);
    // Pads to two characters, not two digits before the point: "0" becomes "00", while "2.5" is
    // long enough and stays.
    if (percent.size() < 2) percent.insert(0, 2 - percent.size(), '0');
    return "\n" + time.to_string() + "; " + std::to_string(cameras) + " cameras, " + padded(cast_members, 6) + "/" +
           padded(entities, 6) + " entities = " + percent + " %";
}

std::string workrate_section(std::string_view workrate) { return "\nWorkrate: " + std::string(workrate); }

std::string messages_section(const std::deque<std::string>& messages) {
    std::string out;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (i) out += '\n';
        out += messages[i];
    }
    return out;
}

std::string player_monitor(const PlayerSnapshot& p) {
    std::string room = "nowhere";
    if (p.room) {
        room = "Room: " + p.room->to_string();
        const RoomShape& s = p.room->shape;
        // North, south, east, west.
        for (const auto& [door, letter] : {std::pair{&s.top(), 'N'}, std::pair{&s.bottom(), 'S'},
                                           std::pair{&s.right(), 'E'}, std::pair{&s.left(), 'W'}}) {
            // Every side keeps its place, with a slash for a missing door: doors to the north and
            // east only give " N / E /".
            room += ' ';
            room += door->has_value() ? letter : '/';
        }
    }
    const std::string settlement = p.settlement ? "Settlement: " + p.settlement->to_string() : "no settlement";
    std::string geology = "no geology";
    if (p.geology) {
        // The small addends in the rates below keep a zero element from dividing by zero; a forage
        // element of 0 shows as "1/10000000.0".
        const Elements e = p.geology->elements();
        geology = geology_debug(*p.geology) + "\nElements: " + triple(e.e0, e.e1, e.e2) + "/" +
                  triple(e.e3, e.e4, e.e5) + "\nRarest species: " + Species(e.species_value()).to_string() +
                  "\nForage 1/" + float_debug(10.0f / (e.e4 + 0.000001f)) + " Fauna 1/" +
                  float_debug(100.0f / (e.e0 + 0.000001f));
    }
    char world[16];
    // Hexadecimal without a prefix, so world 31 shows as "1f". Eight digits and the terminator fit
    // the buffer.
    std::snprintf(world, sizeof world, "%x", p.world);
    return "\n" + float_fixed(p.translation.x, 3) + "," + float_fixed(p.translation.y, 3) + " +" +
           float_fixed(p.velocity.x, 3) + "," + float_fixed(p.velocity.y, 3) + "\nWorld " + world + ", " + p.location +
           "\n" + room + "\n" + settlement + "\n" + geology + "\n" + p.monitoring.to_debug();
}

// Makes a new small cave on each call just to read one cell, and the player system calls it every
// frame while the player has a cell.
std::optional<Geology> geology_under(uint32_t world, XY cell) {
    constexpr uint32_t kSide = 4;
    // Near the top of the cell space the rectangle starts lower, so that it still fits.
    const Rectangle rect{std::min(cell.first, 0xFFFFFFFFu - kSide), std::min(cell.second, 0xFFFFFFFFu - kSide), kSide,
                         kSide};
    return Cave::make(world, rect).geology_at(cell.first, cell.second);
}

void setup_debug(ecs::Ctx& c) {
    // The fonts may be absent, as in an app without them; the default UiFonts then stand in.
    const UiFonts* fonts = c.try_res<UiFonts>();
    const ui::TextFont font = StandardFont::font(StandardFont::Small, fonts ? *fonts : UiFonts{});
    const ui::LinearRgba yellow = render::Srgba{1.0f, 1.0f, 0.0f, 1.0f}.to_linear();
    ui::Style style;
    style.position = ui::Position::Absolute;
    style.inset.left = ui::vw(5);
    style.inset.top = ui::vh(10);
    ui::Text time;
    time.text = "TIME";
    time.font = font;
    time.colour = yellow;
    const ecs::Entity root = c.commands().spawn(ui::Node{style}, std::move(time), DebugComponent{}).id();
    // The labels stay until the first text is written. Their order is that of sections 1 to 3.
    for (const char* label : {"MONITOR", "WORKRATE", "MESSAGES"})
        c.commands().spawn(ui::TextSpan{label, font, yellow}).set_parent(root);
}

void update_debug(ecs::Ctx& c) {
    const DebugInfo& info = c.res<DebugInfo>();
    const auto* now = c.try_res<CurrentTimeResource>();
    const size_t cameras = c.query<ecs::With<OrthographicProjection>>().count();
    const size_t cast = c.query<ecs::With<CastMember>>().count();
    // Without a time resource the panel shows a default Time, so the section is still written.
    const std::string time = time_section(now ? now->time : Time{}, cameras, cast, c.world().entity_count());
    const DebugSources* sources = c.try_res<DebugSources>();
    std::optional<std::string> workrate;
    // Stays empty without a reader, which update below takes as leaving the section alone.
    if (sources && sources->workrate) workrate = workrate_section(sources->workrate(c.world()));
    const std::string messages = messages_section(info.messages);

    // The roots are collected first, so that no component is written while the query is still
    // running.
    std::vector<ecs::Entity> roots;
    c.query<ecs::Entity, ecs::With<DebugComponent>, ecs::With<ui::Text>>().each(
        [&](ecs::Entity e) { roots.push_back(e); });
    for (ecs::Entity root : roots) {
        // Written only when they differ, so that an unchanged panel is not laid out again.
        if (c.get<ui::Text>(root)->text != time) c.get_mut<ui::Text>(root)->text = time;
        const auto* children = c.get<ecs::Children>(root);
        // A root without spans still gets its time text above.
        if (!children) continue;
        // Sections 1 to 3 are the root's spans, in order.
        const std::string* texts[] = {&info.monitor, workrate ? &*workrate : nullptr, &messages};
        size_t section = 0;
        // Walks a copy of the child list, so the loop does not depend on the component staying in
        // place during the writes.
        for (ecs::Entity child : std::vector<ecs::Entity>(children->entities)) {
            const ui::TextSpan* span = c.get<ui::TextSpan>(child);
            if (!span) continue;
            if (section >= 3) break;
            // The counter advances even when the text is null, so a missing work rate does not
            // shift the messages into its span.
            const std::string* text = texts[section++];
            if (text && span->text != *text) c.get_mut<ui::TextSpan>(child)->text = *text;
        }
    }
}

std::string location_debug(const WorldLocation& location) {
    if (!location.cell) return "WorldLocation { cell: None }";
    return "WorldLocation { cell: Some((" + std::to_string(location.cell->first) + ", " +
           std::to_string(location.cell->second) + ")) }";
}

void debug_player_position(ecs::Ctx& c) {
    auto player = c.query<ecs::Entity, const ecs::Transform&, const physics::RigidBody&, const WorldLocation&,
                          ecs::With<PlayerControlled>>()
                      .single();
    if (!player) return;
    const auto& [entity, transform, body, location] = *player;
    const auto* props = c.try_res<CameraProps>();
    PlayerSnapshot snapshot;
    snapshot.translation = {transform.translation.x, transform.translation.y};
    // A body the physics world does not hold leaves the velocity at zero; its id must not be
    // looked up there.
    if (const auto* physics = c.try_res<physics::Physics>(); physics && physics->world.contains(body.id)) {
        const physics::Vec2 v = physics->world.linear_velocity(body.id);
        snapshot.velocity = {v.x, v.y};
    }
    snapshot.world = props ? props->world : 1;
    snapshot.location = location_debug(location);
    if (const auto* room = c.get<InRoom>(entity)) snapshot.room = room->room;
    if (const auto* settlement = c.get<InSettlement>(entity)) snapshot.settlement = settlement->settlement;
    // Uses the world set above, so this must come after it. Without a cell the geology stays empty
    // and reads as "no geology".
    if (location.cell) snapshot.geology = geology_under(snapshot.world, *location.cell);
    snapshot.monitoring = c.res<DebugInfo>().monitoring;
    std::string monitor = player_monitor(snapshot);
    // Mutable access is taken only when the text differs, so a player at rest causes no write.
    if (c.res<DebugInfo>().monitor != monitor) c.res_mut<DebugInfo>().monitor = std::move(monitor);
}

}  // namespace debug

void DebugPlugin::build(ecs::App& app) {
    DebugInfo info;
    info.debug_messages = debug_messages;
    // Both resources are inserted before the early return, so other code finds them even when the
    // panel is off.
    app.insert_resource(std::move(info));
    app.init_resource<DebugSources>();
    // Without the option no system is added, so DebugInfo::monitor keeps its initial text.
    if (!debug_messages) return;
    app.add_system(ecs::Schedule::Startup, debug::setup_debug, "debug::setup_debug");
    app.add_system(ecs::Schedule::Update, debug::update_debug, "debug::update_debug");
    app.add_system(ecs::Schedule::Update, debug::debug_player_position, "debug::debug_player_position")
        .run_if(ecs::any_with_component<DebugComponent>());
}

}  // namespace brennic::game
