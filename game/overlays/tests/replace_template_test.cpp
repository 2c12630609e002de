// The template choice: the panel, and what a typed template name does to the room's place.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/ui/plugin.h"
#include "game/base/config.h"
#include "game/base/geography.h"
#include "game/base/location.h"
#include "game/chat/chat.h"
#include "game/overlays/replace_template.h"
#include "game/overlays/tests/overlays_fixture.h"
#include "game/tests/process_util.h"

namespace brennic::game {
namespace {

using testing::Kind;

// The tests below share this one address, so the room the player stands in and the place read back
// from the geography are the same.
constexpr std::string_view kRoom = "fispmeb-blefrogo-powadifesk-zmafnogo-kiwujhogo-velphejak-jompegupaw";

// The result of from_latin is dereferenced without a check, so kRoom has to stay an address that
// parses.
Address room_address() { return *Address::from_latin(kRoom); }

// Only the style varies between tests; the rectangle is fixed and the address is the one the
// geography checks use.
RoomInfo room_at(RoomStyle style) {
    RoomInfo room;
    room.style = style;
    room.address = room_address();
    room.shape.rect = Rectangle{10, 20, 8, 6};
    return room;
}

Blueprint tpl(std::string name) { return Blueprint::Template{std::move(name)}; }

// Runs the overlay in an app with one player. A test builds it, edits the geography if needed,
// then calls open() and submit() and reads the results back through the accessors.
struct Chooser {
    // Declared before the app: the app saves its configuration as it goes, so the folder must
    // outlive it.
    testing::TempDir dir{"template"};
    // The callback reads dir through this, so dir must also be constructed before t; members are
    // initialised in declaration order.
    testing::OverlayApp t{[this](ecs::App& app) {
        // Starting from Running lets a test tell whether a submission asked for a rebuild.
        app.init_state(PauseState::Running);
        app.insert_resource(GeographyResource(Geography{}));
        app.insert_resource(ConfigResource(dir / "config.ron", Config{}));
    }};
    ecs::Entity player;

    // An empty optional spawns the player without a room. The closing frame applies both state
    // requests, so open() starts from a shut modal.
    explicit Chooser(std::optional<RoomInfo> room) {
        player = t.spawn_player_in(std::move(room));
        t.request(ControlState::Character);
        t.request(ModalState(Kind::None));
        t.frame();
    }

    void open() {
        t.request(ModalState(Kind::ReplaceTemplate));
        t.frame();
    }
    // Every text in one update, then the frame in which the requests apply.
    void submit(const std::vector<std::string>& texts) {
        // The messages go straight into the queue with the player as their entity, so no typing is
        // simulated.
        for (const std::string& text : texts)
            t.world().resource_mut<ecs::Messages<ui::TextInputSubmit>>().write(ui::TextInputSubmit{player, text});
        t.frame();
        t.frame();
    }
    Geography& geography() { return t.world().resource_mut<GeographyResource>().get(); }
    // Reads the current state, not a requested one, so a change shows up only after the frame that
    // applies it.
    PauseState pause() { return t.world().resource<ecs::State<PauseState>>().current; }
    // Collects the text inputs of the whole world, so a result of one empty string also proves
    // that there is just one field.
    std::vector<std::string> inputs() {
        std::vector<std::string> out;
        t.world().query<const ui::TextInput&>().each([&](const ui::TextInput& in) { out.push_back(in.value); });
        return out;
    }
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        // The Text component only selects the entities; the string comes from text_of. The order
        // is the query's, so tests search the list and don't index it.
        t.world().query<ecs::Entity, const ui::Text&>().each([&](ecs::Entity e, const ui::Text&) {
            out.push_back(t.text_of(e));
        });
        return out;
    }
};

TEST(ReplaceTemplate, ThePanelNamesTheRoomAndStartsEmpty) {
    Chooser c(room_at(RoomStyle::Kind::Grove));
    c.open();
    ASSERT_EQ(c.t.modal_roots().size(), 1u);
    EXPECT_EQ(c.inputs(), std::vector<std::string>{""});
    // An unnamed grove is called after its district.
    const std::string title = room_address().division_name(Division::District).to_english();
    const std::vector<std::string> texts = c.texts();
    // The title has to match a whole text, while the prompt further down may be part of a longer
    // one.
    EXPECT_NE(std::find(texts.begin(), texts.end(), title), texts.end());
    const std::string prompt = "Which plan should this room follow?";
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& s) { return s.find(prompt) != s.npos; }));
}

TEST(ReplaceTemplate, WithoutARoomThePanelStaysShut) {
    Chooser c(std::nullopt);
    c.open();
    EXPECT_TRUE(c.t.modal_roots().empty());
    // The panel is missing right after opening, but the modal is checked for None only after one
    // more frame.
    c.t.frame();
    EXPECT_EQ(c.t.modal(), ModalState(Kind::None));
}

TEST(ReplaceTemplate, TheFirstTemplateIsReplacedOrOneAppended) {
    struct Case {
        const char* name;
        std::vector<Blueprint> interior;
        std::vector<std::string> submitted;  // in one update
        std::vector<Blueprint> after;
    };
    // In "two templates" only the first one changes and the order is kept: Rock, a, b becomes
    // Rock, hall, b. In "two submissions" hall is appended to an empty interior and crypt then
    // replaces it, leaving one template.
    const Case cases[] = {
        {"no interior", {}, {"hall"}, {tpl("hall")}},
        {"no template", {Blueprint::Rock{}}, {"hall"}, {Blueprint::Rock{}, tpl("hall")}},
        {"two templates", {Blueprint::Rock{}, tpl("a"), tpl("b")}, {"hall"}, {Blueprint::Rock{}, tpl("hall"), tpl("b")}},
        {"two submissions", {}, {"hall", "crypt"}, {tpl("crypt")}},
        {"a name as typed", {tpl("a")}, {" Great|Hall~1 "}, {tpl(" Great|Hall~1 ")}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Chooser c(room_at(RoomStyle::Kind::Home));
        // A template in the secret interior shows that the search for the first template stays
        // within the ordinary interior.
        const std::vector<Blueprint> secret = {tpl("vault")};
        // With an empty interior the test leaves the place unset, which covers a submission for a
        // room the geography holds nothing about.
        if (!k.interior.empty())
            c.geography().set(room_address(), [&](Place& p) {
                p.interior = k.interior;
                p.secret_interior = secret;
            });
        c.open();
        c.submit(k.submitted);
        const Place& place = c.geography().get(room_address());
        EXPECT_EQ(place.interior, k.after);
        if (!k.interior.empty()) {
            EXPECT_EQ(place.secret_interior, secret);
        }
        EXPECT_TRUE(c.geography().dirty_files().count(Geography::file_key(room_address())));
        EXPECT_EQ(c.t.modal(), ModalState(Kind::None));
        EXPECT_EQ(c.pause(), PauseState::RebuildNeeded);
    }
}

TEST(ReplaceTemplate, AnEmptyNameOrALockedPlaceChangesNothing) {
    // The unlocked run submits an empty name and the locked run a valid one, so each reason for
    // refusal is tested by itself.
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        Chooser c(room_at(RoomStyle::Kind::Home));
        c.geography().set(room_address(), [&](Place& p) {
            p.interior = {tpl("a")};
            if (locked) p.edit_policy = EditPolicy::Kind::Locked;
        });
        // This is a copy, because a reference would follow any change and the comparison would
        // hold trivially.
        const Place before = c.geography().get(room_address());
        c.open();
        c.submit({locked ? "hall" : ""});
        EXPECT_EQ(c.geography().get(room_address()), before);
        // A refused submission still closes the panel.
        EXPECT_EQ(c.t.modal(), ModalState(Kind::None));
        EXPECT_EQ(c.pause(), PauseState::Running) << "no rebuild";
    }
}

}  // namespace
}  // namespace brennic::game
