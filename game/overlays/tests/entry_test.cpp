// The typed-line panels: remembering an address, naming a room and claiming a settlement.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/ui/plugin.h"
#include "game/base/camera.h"
#include "game/base/character.h"
#include "game/base/config.h"
#include "game/base/geography.h"
#include "game/base/location.h"
#include "game/overlays/entry.h"
#include "game/overlays/tests/overlays_fixture.h"
#include "game/tests/process_util.h"

namespace brennic::game {
namespace {

using testing::Kind;

constexpr std::string_view kRoom = "fispmeb-blefrogo-powadifesk-zmafnogo-kiwujhogo-velphejak-jompegupaw";
// The first five words of kRoom. It is used as the address of a monument, the room whose naming
// claims a settlement.
constexpr std::string_view kSettlement = "fispmeb-blefrogo-powadifesk-zmafnogo-kiwujhogo";

// The text must parse, as the result is dereferenced unchecked. The fixed shape puts the expected
// camera at 10 + 8 / 2 = 14 and 20 + 4 = 24.
RoomInfo room_at(std::string_view latin, RoomStyle style) {
    RoomInfo room;
    room.style = style;
    room.address = *Address::from_latin(latin);
    room.shape.rect = Rectangle{10, 20, 8, 6};
    return room;
}

// Counts the events without keeping them; the tests ask just whether and how often a naming was
// announced.
struct Seen {
    int named = 0;
};

struct Entry {
    // Declared before the app: the app saves its configuration as it goes, so the folder must
    // outlive it.
    testing::TempDir dir{"entry"};
    // The setup reads dir through this while the app is being constructed, which works because
    // members are initialised in the order of their declaration.
    testing::OverlayApp t{[this](ecs::App& app) {
        app.insert_resource(GeographyResource(Geography{}));
        app.insert_resource(ConfigResource(dir / "config.ron", Config{}));
        // Away from 14, 24, where a naming moves the view, so an untouched camera can be told from
        // a moved one.
        app.insert_resource(CameraProps::at(100, 100));
        app.init_resource<Seen>();
        app.add_observer<RoomNamedEvent>([](ecs::Ctx& c, const RoomNamedEvent&) { ++c.res_mut<Seen>().named; },
                                         "count RoomNamedEvent");
    }};
    ecs::Entity player;

    // Without a Named value the player gets no such component, which the panels treat differently
    // from a name without an address. The closing frame brings the requested states into force
    // before the test goes on.
    Entry(std::optional<RoomInfo> room, std::optional<Named> named) {
        player = t.spawn_player_in(std::move(room));
        if (named) t.world().insert(player, std::move(*named));
        t.request(ControlState::Character);
        t.request(ModalState(Kind::None));
        t.frame();
    }

    void open(Kind kind) {
        t.request(ModalState(kind));
        t.frame();
    }
    // Bypasses the field and hands the text to the listener within one frame; a state that the
    // listener requests shows one frame later.
    void submit(std::string text) {
        t.world().resource_mut<ecs::Messages<ui::TextInputSubmit>>().write(ui::TextInputSubmit{player, std::move(text)});
        t.frame();
    }
    Geography& geography() { return t.world().resource_mut<GeographyResource>().get(); }
    Config& config() { return t.world().resource_mut<ConfigResource>().config; }
    CameraProps camera() { return t.world().resource<CameraProps>(); }
    // The keys keep the order of the chat, so the last one belongs to the newest message.
    std::vector<std::string> chat_keys() {
        std::vector<std::string> out;
        for (const ChatMessage& m : t.world().resource<Chat>().messages) out.push_back(m.key);
        return out;
    }
    // Empty when there is no field, just as for an empty one.
    std::string input_text() {
        std::string out;
        t.world().query<const ui::TextInput&>().each([&](const ui::TextInput& in) { out = in.value; });
        return out;
    }
};

// A player whose home is kRoom. The lineage is left out by default, so a claim made in a test is
// seen as a change from none.
Named home_named(std::optional<Lineage> lineage = std::nullopt) {
    Named n;
    n.address = *Address::from_latin(kRoom);
    n.lineage = std::move(lineage);
    n.name = "Ama";
    return n;
}

TEST(RememberAddress, NotesGoIntoTheAddressBookOnceAndAScreenshotFollows) {
    Entry e(room_at(kRoom, RoomStyle::Kind::Grove), std::nullopt);
    struct Step {
        std::string typed;
        std::optional<std::string> note_after;
    };
    // An empty note adds the entry bare, a text replaces the note untrimmed, an empty one keeps it.
    const Step steps[] = {{"", std::nullopt}, {" by the falls ", " by the falls "}, {"", " by the falls "}};
    for (const Step& s : steps) {
        SCOPED_TRACE("typed '" + s.typed + "'");
        e.open(Kind::RememberAddress);
        ASSERT_EQ(e.t.modal_roots().size(), 1u);
        e.submit(s.typed);
        // Still one entry after three rounds: the same address updates its entry instead of adding
        // another.
        ASSERT_EQ(e.config().addresses.size(), 1u);
        EXPECT_EQ(e.config().addresses[0].address, *Address::from_latin(kRoom));
        EXPECT_EQ(e.config().addresses[0].note, s.note_after);
        EXPECT_EQ(e.chat_keys().back(), "hint:AddressRemembered");
        // The address is stored and announced in the frame of the submission, but the screenshot
        // state it requests begins one frame later.
        e.t.frame();
        EXPECT_EQ(e.t.modal().kind, Kind::TakeScreenshot);
    }
}

TEST(EntryPanels, OutsideARoomThePanelClosesAtOnce) {
    for (Kind kind : {Kind::RememberAddress, Kind::RenameRoom, Kind::ClaimSettlement}) {
        SCOPED_TRACE(ModalState(kind).to_string());
        // The player has a name and a home, so the missing room is the sole reason for the panel
        // to close.
        Entry e(std::nullopt, home_named());
        e.open(kind);
        EXPECT_TRUE(e.t.modal_roots().empty());
        e.t.frame();
        EXPECT_EQ(e.t.modal().kind, Kind::None);
    }
}

TEST(RenameRoom, TheFieldStartsWithTheStoredNameOrTheRoomsOwnWord) {
    struct Case {
        RoomStyle style;
        std::string_view latin;
        Division word;
    };
    // The style picks which part of the address supplies the word: the room's for a home, the
    // district's for a grove and the settlement's for a monument.
    const Case cases[] = {
        {RoomStyle::Kind::Home, kRoom, Division::Room},
        {RoomStyle::Kind::Grove, kRoom, Division::District},
        {RoomStyle::Kind::Monument, kSettlement, Division::Settlement},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style.to_string());
        const RoomInfo room = room_at(c.latin, c.style);
        Entry e(room, home_named());
        e.open(Kind::RenameRoom);
        EXPECT_EQ(e.input_text(), room.address.division_name(c.word).to_english());
        // Stored while the panel is open, so the second opening must read the store again, and the
        // stored name then goes before the address word.
        e.geography().set_name(room.address, std::string("Old Mill"));
        e.open(Kind::RenameRoom);
        EXPECT_EQ(e.input_text(), "Old Mill");
    }
    // Renaming and claiming share this code and are told apart by the modal state, which here
    // decides the title.
    EXPECT_EQ(rename_room::title_key(ModalState(Kind::ClaimSettlement)), "title:ClaimSettlement");
    EXPECT_EQ(rename_room::title_key(ModalState(Kind::RenameRoom)), "title:RenameRoom");
}

// Both names go to the same room in the same app. The first creates the place's record and raises
// the event; the second changes the record and is still announced in the chat, but raises no
// further event.
TEST(RenameRoom, NamingARoomStoresItMovesTheViewAndAnnouncesTheFirstNamingOnly) {
    Entry e(room_at(kRoom, RoomStyle::Kind::Home), home_named());
    const Address address = *Address::from_latin(kRoom);
    for (const std::string name : {"Kiln", ""}) {
        SCOPED_TRACE("name '" + name + "'");
        e.open(Kind::RenameRoom);
        e.submit(name);
        // An empty name is stored as an empty string. It does not take the name away, which would
        // read as nullopt.
        EXPECT_EQ(e.geography().get_name(address), std::optional<std::string>(name));
        EXPECT_EQ(e.camera().origin_x, 10u + 8u / 2);
        EXPECT_EQ(e.camera().origin_y, 20u + 4);
        EXPECT_EQ(e.camera().world, 1u);
        EXPECT_EQ(e.chat_keys().back(), "character:NameRoom");
        EXPECT_EQ(e.t.world().resource<Seen>().named, 1) << "only the naming that made the record counts";
        // The named room also enters the address book, once and without a note, and the second
        // naming must not add it again.
        ASSERT_EQ(e.config().addresses.size(), 1u);
        EXPECT_EQ(e.config().addresses[0].note, std::nullopt);
        e.t.frame();
        EXPECT_EQ(e.t.modal().kind, Kind::None);
        EXPECT_EQ(e.t.control(), ControlState::Character);
    }
}

// The player has no Named component here. The submission then has no effect on the store, the
// camera or the address book, and still closes the panel.
TEST(RenameRoom, WithoutANameOfItsOwnThePlayerOnlyClosesThePanel) {
    Entry e(room_at(kRoom, RoomStyle::Kind::Home), std::nullopt);
    e.open(Kind::RenameRoom);
    e.submit("Kiln");
    EXPECT_EQ(e.geography().get_name(*Address::from_latin(kRoom)), std::nullopt);
    EXPECT_EQ(e.camera(), CameraProps::at(100, 100));
    EXPECT_TRUE(e.config().addresses.empty());
    e.t.frame();
    EXPECT_EQ(e.t.modal().kind, Kind::None);
}

TEST(RenameRoom, NamingAMonumentClaimsItAndRenamingYourOwnAgainIsHarmless) {
    const Address settlement = *Address::from_latin(kSettlement);
    const Address home = *Address::from_latin(kRoom);
    // In a monument both kinds must end the same way: a plain renaming claims the settlement just
    // as the claim panel does.
    for (Kind kind : {Kind::RenameRoom, Kind::ClaimSettlement}) {
        SCOPED_TRACE(ModalState(kind).to_string());
        Entry e(room_at(kSettlement, RoomStyle::Kind::Monument), home_named());
        e.open(kind);
        e.submit("Highhold");
        const Named& named = *e.t.world().get<Named>(e.player);
        ASSERT_TRUE(named.lineage.has_value());
        // The two lineages point in opposite directions: the player's holds the settlement, while
        // the settlement's holds the player's home.
        EXPECT_EQ(named.lineage->address, settlement);
        EXPECT_EQ(e.geography().get(settlement).lineage, std::optional<Lineage>(Lineage{home}));
        EXPECT_EQ(e.geography().get_name(settlement), std::optional<std::string>("Highhold"));
        EXPECT_EQ(e.chat_keys().back(), "character:ClaimSettlement");
        // RoomNamedEvent is not raised for a monument; the chat's claim message stands in its
        // place.
        EXPECT_EQ(e.t.world().resource<Seen>().named, 0);
        e.t.frame();
        EXPECT_EQ(e.t.control(), ControlState::Observer);

        // The player's own settlement, already claimed: a new name, the claim left as it was.
        e.t.request(ControlState::Character);
        // The claim left the player as the observer, which is why control was asked back first;
        // this call's frame brings both requests into force.
        e.open(Kind::RenameRoom);
        e.submit("Higherhold");
        EXPECT_EQ(e.geography().get_name(settlement), std::optional<std::string>("Higherhold"));
        EXPECT_EQ(e.geography().get(settlement).lineage, std::optional<Lineage>(Lineage{home}));
        EXPECT_EQ(e.chat_keys().back(), "character:ClaimSettlement");
        e.t.frame();
        EXPECT_EQ(e.t.modal().kind, Kind::None);
    }
}

// The player has a name but no address, so there is no home to write into the settlement. The name
// is stored all the same, and both sides of the claim stay empty.
TEST(RenameRoom, AClaimWithoutAHomeKeepsTheNameAndClaimsNothing) {
    Named homeless;
    homeless.name = "Ama";
    Entry e(room_at(kSettlement, RoomStyle::Kind::Monument), homeless);
    e.open(Kind::ClaimSettlement);
    e.submit("Highhold");
    const Address settlement = *Address::from_latin(kSettlement);
    EXPECT_EQ(e.geography().get_name(settlement), std::optional<std::string>("Highhold"));
    EXPECT_EQ(e.geography().get(settlement).lineage, std::nullopt);
    EXPECT_FALSE(e.t.world().get<Named>(e.player)->lineage.has_value());
    e.t.frame();
    EXPECT_EQ(e.t.modal().kind, Kind::None);
}

// A locked place keeps its name and its claim, whatever the lock; the chat says why.
TEST(RenameRoom, ALockedPlaceRefusesTheNameAndTheClaim) {
    const EditPolicy policies[] = {EditPolicy::Kind::Locked, EditPolicy::password("open sesame"),
                                   EditPolicy::md5("0123456789abcdef0123456789abcdef")};
    // The home takes the naming path and the monument the claiming one, and both must respect the
    // lock. Each of the six pairs of style and policy gets a fresh app.
    for (const RoomStyle::Kind style : {RoomStyle::Kind::Home, RoomStyle::Kind::Monument}) {
        for (const EditPolicy& policy : policies) {
            SCOPED_TRACE(int(style));
            Entry e(room_at(kRoom, style), home_named());
            const Address address = *Address::from_latin(kRoom);
            // Locks a place that has no name yet, so a name found later could come from the
            // submission alone.
            e.geography().set(address, [&](Place& p) { p.edit_policy = policy; });
            e.open(Kind::RenameRoom);
            e.submit("Kiln");
            EXPECT_EQ(e.geography().get_name(address), std::nullopt);
            EXPECT_EQ(e.t.world().resource<Seen>().named, 0);
            EXPECT_TRUE(e.config().addresses.empty());
            // The reference points into the chat, so it is used up before the next frame can add
            // messages.
            const ChatMessage& said = e.t.world().resource<Chat>().messages.back();
            ASSERT_EQ(said.vars.size(), 1u);
            EXPECT_EQ(said.vars[0].find("open sesame"), std::string::npos) << "a password is never shown";
            e.t.frame();
            EXPECT_EQ(e.t.modal().kind, Kind::None);
        }
    }
}

}  // namespace
}  // namespace brennic::game
