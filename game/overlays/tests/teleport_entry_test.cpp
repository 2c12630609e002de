// The teleport panel: its input's first text from the clipboard, and where a typed address takes
// the view and the indicator.
#include <gtest/gtest.h>

#include "engine/platform/clipboard.h"
#include "game/overlays/teleport_entry.h"
#include "game/overlays/tests/menu_fixture.h"
#include "game/player/player.h"
#include "world/generator/cave.h"

namespace brennic::game {
namespace {

using testing::Kind;
using testing::MenuApp;
using testing::room_at;

// Seven words long. The panel tests hand this room to the fixture, and the clipboard test at the
// end expects exactly this text back.
constexpr std::string_view kRoom = "fispmeb-blefrogo-powadifesk-zmafnogo-kiwujhogo-velphejak-jompegupaw";

// Rooms of the generated world, found once.
const std::vector<RoomInfo>& some_rooms() {
    // Built on the first call and then shared by the tests, so the list is generated once and
    // references into it stay valid. The area is 0x2000 wide and 0x1000 high (8192 by 4096).
    static const std::vector<RoomInfo> rooms =
        Cave::list_rooms(Rectangle{0x80000000u, 0x80000000u, 0x2000, 0x1000}, Division::Room);
    return rooms;
}

// Gives the value of the last text input visited. An empty result can also mean that no input
// exists, so a caller expecting "" must check separately that the panel is open.
std::string input_text(MenuApp& m) {
    std::string out;
    m.t.world().query<const ui::TextInput&>().each([&](const ui::TextInput& in) { out = in.value; });
    return out;
}

bool has_teleport_line(MenuApp& m) {
    // Searching backwards from position 0 can match only at the very start, so a line that merely
    // contains the words later on does not count.
    for (const std::string& line : m.debug_lines())
        if (line.rfind("Teleport to: ", 0) == 0) return true;
    return false;
}

TEST(TeleportPanel, TheInputStartsWithTheClipboardOnlyWhenItHoldsTheAddressOfARoom) {
    ASSERT_FALSE(some_rooms().empty());
    const std::string room = some_rooms()[0].address.to_latin();
    struct Case {
        const char* name;
        bool clipboard;
        std::optional<std::string> holds;
        std::string expected;
    };
    // The repeated word is itself a valid one, being the first word of kRoom, so that case turns
    // on the repetition alone.
    const Case cases[] = {
        {"a room's address", true, room, room},
        {"words that are no address", true, "hello there", ""},
        {"a word twice in a row", true, "fispmeb-fispmeb", ""},
        {"nothing on it", true, std::nullopt, ""},
        {"no clipboard", false, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuApp m(room_at(kRoom, RoomStyle::Kind::Home));
        if (c.clipboard) {
            auto clipboard = std::make_shared<platform::MemoryClipboard>();
            // With no text given, the clipboard is present but empty, which is a different case
            // from having no clipboard resource.
            if (c.holds) clipboard->set_text(*c.holds);
            m.t.world().insert_resource(ClipboardResource{clipboard});
        }
        // The clipboard has to be in place by now, because the input takes its first text when the
        // panel opens.
        m.open(Kind::Teleport);
        ASSERT_EQ(m.t.modal_roots().size(), 1u);
        EXPECT_EQ(input_text(m), c.expected);
        EXPECT_EQ(m.t.world().resource<ecs::State<ModalState>>().current.kind, Kind::Teleport);
    }
}

TEST(TeleportPanel, TextThatLeadsNowhereClosesThePanelAndChangesNothingElse) {
    // Seven words plus two make nine, each of them a known word, so only the length can be at
    // fault.
    const std::string too_long = std::string(kRoom) + "-blefrogo-powadifesk";
    for (const std::string& text : {std::string(""), std::string("not an address!"), too_long,
                                   std::string("fispmeb-fispmeb")}) {
        SCOPED_TRACE("'" + text + "'");
        // Starting as Character makes the drop to Observer visible: it happens even when the text
        // leads nowhere.
        MenuApp m(room_at(kRoom, RoomStyle::Kind::Home), ControlState::Character);
        const InitialIndicator before = m.t.world().resource<InitialIndicator>();
        m.open(Kind::Teleport);
        m.submit(text);
        EXPECT_EQ(m.t.world().resource<CameraProps>(), CameraProps::at(100, 100));
        EXPECT_EQ(m.t.world().resource<InitialIndicator>().target, before.target);
        EXPECT_FALSE(has_teleport_line(m));
        // The requested states take hold in this frame, so the panel and control checks come after
        // it, while the camera and indicator are checked straight after the submission.
        m.t.frame();
        EXPECT_EQ(m.t.modal().kind, Kind::None);
        EXPECT_EQ(m.t.control(), ControlState::Observer);
        EXPECT_TRUE(m.t.modal_roots().empty());
    }
}

TEST(TeleportPanel, AnAddressMovesTheOriginToItsDistrictsGroveAndPointsAtTheRoom) {
    // A room that is not itself the grove of its district, so the two places differ.
    std::optional<RoomInfo> chosen;
    std::optional<RoomInfo> grove;
    for (const RoomInfo& r : some_rooms()) {
        const Rectangle& rect = r.shape.rect;
        // The grove is looked up from the same point the indicator is later expected to mark: the
        // middle column, 4 below the rectangle's y.
        grove = Cave::find_grove_for(rect.x + rect.w / 2, rect.y + 4);
        if (grove && grove->address != r.address) {
            chosen = r;
            break;
        }
    }
    // If no room qualified, grove may still hold the last lookup, so chosen is what tells whether
    // the search succeeded.
    ASSERT_TRUE(chosen && grove);
    const Rectangle& room = chosen->shape.rect;
    const Rectangle& g = grove->shape.rect;

    MenuApp m(room_at(kRoom, RoomStyle::Kind::Home), ControlState::Character);
    m.open(Kind::Teleport);
    m.submit(chosen->address.to_latin());
    const CameraProps props = m.t.world().resource<CameraProps>();
    // The origin goes to the grove's centre by whole-number halves: x 10 and width 8 would give
    // 14. The birth_x value still reads 100, so the move does not touch it.
    EXPECT_EQ(props.origin_x, g.x + g.w / 2);
    EXPECT_EQ(props.origin_y, g.y + g.h / 2);
    EXPECT_EQ(props.birth_x, 100u);
    EXPECT_EQ(props.world, 1u);
    // The indicator aims at the room itself and not at the grove. A room at 10, 20 with width 8
    // would give the position 14, 24.
    EXPECT_EQ(m.t.world().resource<InitialIndicator>().target, WarpTarget::position(room.x + room.w / 2, room.y + 4));
    EXPECT_EQ(m.debug_lines().back(), "Teleport to: " + chosen->address.to_debug());
    m.t.frame();
    EXPECT_EQ(m.t.modal().kind, Kind::None);
    EXPECT_EQ(m.t.control(), ControlState::Observer);
}

TEST(RememberAddressPanel, TheRememberedAddressGoesOntoTheGamesClipboard) {
    MenuApp m(room_at(kRoom, RoomStyle::Kind::Grove));
    auto clipboard = std::make_shared<platform::MemoryClipboard>();
    m.t.world().insert_resource(ClipboardResource{clipboard});
    m.open(Kind::RememberAddress);
    m.submit("by the falls");
    // The submitted words are only the label; what is copied is the address of the room. The test
    // keeps its own pointer to the clipboard to read it back.
    EXPECT_EQ(clipboard->text(), std::optional<std::string>(std::string(kRoom)));
}

}  // namespace
}  // namespace brennic::game
