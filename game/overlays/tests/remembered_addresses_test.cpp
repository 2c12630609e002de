// The gallery of remembered addresses: its tiles, the highlight, jumping, forgetting and stepping,
// the entries that lead nowhere, thumbnails, and the gallery opened from the title screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/log.h"
#include "engine/render/image.h"
#include "engine/ui/plugin.h"
#include "game/base/camera.h"
#include "game/base/config.h"
#include "game/base/debug_info.h"
#include "game/base/geography.h"
#include "game/base/location.h"
#include "game/overlays/remembered_addresses.h"
#include "game/overlays/tests/overlays_fixture.h"
#include "game/player/player.h"
#include "world/generator/cave.h"

namespace brennic::game {
namespace {

namespace fs = std::filesystem;
using testing::Kind;

constexpr uint32_t kMid = 0x80000000u;

// A few distinct rooms of the maze that their own address locates.
const std::vector<RoomInfo>& rooms() {
    static const std::vector<RoomInfo> found = [] {
        std::vector<RoomInfo> out;
        for (uint32_t k = 0; out.size() < 4 && k < 64; ++k) {
            const std::optional<RoomInfo> room = Cave::find_room(kMid + k * 300, kMid);
            if (!room || !Cave::locate_address(room->address)) continue;
            bool seen = false;
            for (const RoomInfo& r : out) seen = seen || r.address == room->address;
            if (!seen) out.push_back(*room);
        }
        return out;
    }();
    return found;
}

Address room_address(size_t i) { return rooms().at(i).address; }

// One step below a leaf of the maze: no room.
Address nowhere(size_t i) { return room_address(i).subdivide(Division::Room, 0); }

AddressBookItem kept(Address a, std::optional<std::string> note = std::nullopt) { return {a, false, std::move(note)}; }
AddressBookItem forgotten(Address a) { return {a, true, std::nullopt}; }

// Points the local data folder (where screenshots are looked for) at a folder of the test's own.
struct DataHome {
    fs::path dir = fs::temp_directory_path() / ("brennic_gallery_" + std::to_string(::getpid()));
    std::optional<std::string> old;
    DataHome() {
        if (const char* v = std::getenv("XDG_DATA_HOME")) old = v;
        fs::create_directories(dir / "xdg" / "brennic-0");
        ::setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    }
    ~DataHome() {
        if (old) ::setenv("XDG_DATA_HOME", old->c_str(), 1);
        else ::unsetenv("XDG_DATA_HOME");
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

struct Gallery {
    DataHome home;
    testing::OverlayApp t{[this](ecs::App& app) {
        app.init_state(PauseState::Running);
        app.insert_resource(GeographyResource(Geography{}));
        app.insert_resource(ConfigResource(home.dir / "config.ron", Config{}));
        app.insert_resource(CameraProps::at(kMid, kMid));
        app.init_resource<DebugInfo>();
        // The player's escape, after every listener, as the game orders it.
        app.add_system(ecs::Schedule::Update, player::emergency_exit, "player::emergency_exit")
            .after(overlays::listener_set);
    }};
    ecs::Entity player;

    // `as_player`: an observer plays; otherwise the title screen is up, with only the title figure.
    explicit Gallery(std::vector<AddressBookItem> book, size_t selected = 0, bool as_player = true,
                     bool catalogue = true) {
        t.frame();
        if (catalogue) {
            load_catalogue();
        } else {
            t.world().resource_mut<overlays::MessagesHandle>().catalogue.reset();  // as if it could not be read
        }
        config().addresses = std::move(book);
        t.world().resource_mut<ConfigResource>().selected_address = selected;
        player = t.spawn_input(as_player);
        if (as_player) {
            t.request(ControlState::Observer);
            t.request(ModalState(Kind::None));
            t.frame();
        }
    }
    void load_catalogue() {
        auto& handle = t.world().resource_mut<overlays::MessagesHandle>();
        if (handle.catalogue) return;
        auto loaded = Messages::try_load(BRENNIC_SOURCE_DIR "/assets/en_GB.messages.ron");
        ASSERT_TRUE(loaded.has_value());
        handle.catalogue = std::make_shared<const Messages>(std::move(*loaded));
    }

    void open() {
        t.request(ModalState(Kind::JumpToAddress));
        t.frame();
    }
    void tap(const std::vector<SDL_Scancode>& keys) {
        auto& input = t.world().resource_mut<platform::InputState>();
        for (SDL_Scancode k : keys) input.press(k);
        t.frame();
        auto& after = t.world().resource_mut<platform::InputState>();
        for (SDL_Scancode k : keys) after.release(k);
        t.frame();  // the highlight follows in the next update, the state at the next transition
    }

    Config& config() { return t.world().resource_mut<ConfigResource>().config; }
    size_t selected() { return t.world().resource<ConfigResource>().selected_address; }
    CameraProps camera() { return t.world().resource<CameraProps>(); }
    std::string last_debug() { return t.world().resource<DebugInfo>().messages.back(); }

    // The tiles in spawn order: their entry indices, and which is highlighted (white all round).
    // The grid's children after the prompt.
    std::vector<ecs::Entity> tiles() {
        std::vector<ecs::Entity> out;
        const std::vector<ecs::Entity> roots = t.modal_roots();
        if (roots.size() != 1) return out;
        const std::vector<ecs::Entity> grid = t.children(roots[0]);
        EXPECT_EQ(grid.size(), 1u);
        std::vector<ecs::Entity> cells = t.children(grid.at(0));
        EXPECT_FALSE(cells.empty()) << "the prompt comes first";
        EXPECT_EQ(t.world().get<AddressHighlight>(cells.at(0)), nullptr);
        for (size_t i = 1; i < cells.size(); ++i) {
            EXPECT_NE(t.world().get<AddressHighlight>(cells[i]), nullptr);
            out.push_back(cells[i]);
        }
        return out;
    }
    std::vector<size_t> tile_indices() {
        std::vector<size_t> out;
        for (ecs::Entity e : tiles()) out.push_back(t.world().get<AddressHighlight>(e)->index);
        return out;
    }
    std::optional<size_t> highlighted() {
        std::optional<size_t> out;
        for (ecs::Entity e : tiles()) {
            const ui::BorderColour& b = *t.world().get<ui::BorderColour>(e);
            const bool lit = b.left.a == 1.0f && b.right.a == 1.0f && b.top.a == 1.0f && b.bottom.a == 1.0f;
            const bool clear = b.left.a == 0.0f && b.right.a == 0.0f && b.top.a == 0.0f && b.bottom.a == 0.0f;
            EXPECT_TRUE(lit || clear);
            if (lit) {
                EXPECT_FALSE(out) << "two tiles highlighted";
                out = t.world().get<AddressHighlight>(e)->index;
            }
        }
        return out;
    }
};

TEST(RememberedAddresses, JumpOriginIsHalfWayAcrossAndFourUp) {
    RoomInfo room;
    room.shape.rect = Rectangle{100, 40, 21, 9};
    EXPECT_EQ(remembered_addresses::jump_origin(room), std::make_pair(110u, 44u));
}

TEST(RememberedAddresses, TilesSkipForgottenEntriesAndTheHighlightWrapsRound) {
    ASSERT_GE(rooms().size(), 3u);
    Gallery g({kept(room_address(0), "by the falls"), forgotten(room_address(1)), kept(room_address(2))});
    g.t.world().resource_mut<GeographyResource>().get().set_name(room_address(0), "Emberfold");
    g.open();
    ASSERT_EQ(g.t.modal_roots().size(), 1u);
    EXPECT_EQ(g.tile_indices(), (std::vector<size_t>{0, 2}));
    EXPECT_EQ(g.highlighted(), 0u);

    // The name, the district word in brackets and the note, in that order under the picture frame.
    const std::vector<ecs::Entity> first = g.t.children(g.tiles()[0]);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(g.t.text_of(first[1]), "Emberfold");
    EXPECT_EQ(g.t.text_of(first[2]), "(" + room_address(0).division_name(Division::District).to_english() + ")");
    EXPECT_EQ(g.t.text_of(first[3]), "by the falls");
    const std::vector<ecs::Entity> second = g.t.children(g.tiles()[1]);
    ASSERT_EQ(second.size(), 3u) << "no note, no note line";
    EXPECT_EQ(g.t.text_of(second[1]), room_address(2).division_name(Division::Settlement).to_english());

    struct Step {
        SDL_Scancode key;
        size_t selected;
    };
    // D and S step forward, A and W back; the forgotten entry is passed over both ways.
    const Step steps[] = {{SDL_SCANCODE_D, 2}, {SDL_SCANCODE_S, 0}, {SDL_SCANCODE_A, 2}, {SDL_SCANCODE_W, 0}};
    for (const Step& s : steps) {
        g.tap({s.key});
        EXPECT_EQ(g.selected(), s.selected);
        EXPECT_EQ(g.highlighted(), s.selected);
        EXPECT_EQ(g.t.modal(), ModalState(Kind::JumpToAddress));
    }
}

TEST(RememberedAddresses, EntriesThatLeadNowhereGoWhenTheGalleryOpens) {
    ASSERT_GE(rooms().size(), 3u);
    Gallery g({forgotten(nowhere(0)), kept(room_address(0)), kept(nowhere(1)), forgotten(room_address(1)),
               kept(room_address(2)), kept(nowhere(2))},
              1);
    g.open();
    EXPECT_EQ(g.config().addresses,
              (std::vector<AddressBookItem>{kept(room_address(0)), forgotten(room_address(1)), kept(room_address(2))}));
    EXPECT_EQ(g.selected(), 1u) << "the selection is an index and is not moved by the pruning";
    EXPECT_EQ(g.tile_indices(), (std::vector<size_t>{0, 2}));
    EXPECT_EQ(g.highlighted(), std::nullopt) << "the selection names a forgotten entry";
}

TEST(RememberedAddresses, ActivateJumpsToTheSelectedEntryForgottenOrNot) {
    ASSERT_GE(rooms().size(), 2u);
    // After a Discard and reopening, the selection names a forgotten entry: no tile is lit, yet
    // Activate goes there. MoveDown pressed with it changes nothing.
    Gallery g({kept(room_address(0)), forgotten(room_address(1))}, 1);
    g.open();
    EXPECT_EQ(g.highlighted(), std::nullopt);
    g.tap({SDL_SCANCODE_RETURN, SDL_SCANCODE_S});
    const auto [x, y] = remembered_addresses::jump_origin(rooms()[1]);
    EXPECT_EQ(g.camera().origin_x, x);
    EXPECT_EQ(g.camera().origin_y, y);
    EXPECT_EQ(g.camera().birth_x, kMid) << "only the origin moves";
    EXPECT_EQ(g.last_debug(), "Jump to: " + rooms()[1].to_string());
    EXPECT_EQ(g.selected(), 1u);
    EXPECT_EQ(g.t.modal(), ModalState(Kind::None));
    EXPECT_EQ(g.t.control(), ControlState::Observer);
    EXPECT_TRUE(g.t.modal_roots().empty());
}

TEST(RememberedAddresses, AJumpToAnAddressWithoutRoomOnlyCloses) {
    ASSERT_GE(rooms().size(), 1u);
    Gallery g({kept(room_address(0))});
    g.open();
    // The book changes under the open gallery (nothing in the game does this but the pruning
    // would have caught it at opening).
    g.config().addresses[0].address = nowhere(0);
    g.tap({SDL_SCANCODE_RETURN});
    EXPECT_EQ(g.last_debug(), "Jump failed! " + nowhere(0).to_debug());
    EXPECT_EQ(g.camera(), CameraProps::at(kMid, kMid));
    EXPECT_EQ(g.t.modal(), ModalState(Kind::None));
}

TEST(RememberedAddresses, DiscardForgetsTheEntryAndCloses) {
    ASSERT_GE(rooms().size(), 2u);
    Gallery g({kept(room_address(0)), kept(room_address(1))}, 1);
    g.open();
    g.tap({SDL_SCANCODE_DELETE});
    EXPECT_EQ(g.config().addresses, (std::vector<AddressBookItem>{kept(room_address(0)), forgotten(room_address(1))}));
    EXPECT_EQ(g.selected(), 1u);
    EXPECT_EQ(g.t.modal(), ModalState(Kind::None));
    EXPECT_EQ(g.camera(), CameraProps::at(kMid, kMid));
    g.open();
    EXPECT_EQ(g.tile_indices(), std::vector<size_t>{0});
    EXPECT_EQ(g.highlighted(), std::nullopt);
}

TEST(RememberedAddresses, SteppingWithNothingElseToStepToStaysPut) {
    ASSERT_GE(rooms().size(), 3u);
    struct Case {
        const char* name;
        std::vector<AddressBookItem> book;
        size_t selected;
    };
    const Case cases[] = {
        {"only one entry not forgotten",
         {forgotten(room_address(0)), kept(room_address(1)), forgotten(room_address(2))},
         1},
        {"every entry forgotten", {forgotten(room_address(0)), forgotten(room_address(1))}, 1},
        {"an empty book", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gallery g(c.book, c.selected);
        g.open();
        for (SDL_Scancode key : {SDL_SCANCODE_D, SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_W}) {
            g.tap({key});
            EXPECT_EQ(g.selected(), c.selected);
        }
        EXPECT_EQ(g.t.modal(), ModalState(Kind::JumpToAddress));
        EXPECT_EQ(g.config().addresses, c.book);
    }
}

// The selection may name no entry: the book is empty, shorter than the selection, or the pruning
// took the entries at and after it. The gallery never reads past the end of the book.
TEST(RememberedAddresses, ASelectionPastTheEndOfTheBook) {
    ASSERT_GE(rooms().size(), 3u);
    struct Case {
        const char* name;
        std::vector<AddressBookItem> book;
        size_t selected;
        std::optional<size_t> selected_on_opening;  // none: the book is empty after opening
    };
    const Case cases[] = {
        {"an empty book", {}, 0, std::nullopt},
        {"an empty book, the selection left from a longer one", {}, 5, std::nullopt},
        {"a book shorter than the selection", {kept(room_address(0)), kept(room_address(1))}, 7, 1},
        {"the last entries pruned", {kept(room_address(0)), kept(room_address(1)), kept(nowhere(2))}, 2, 1},
        {"the last entry forgotten", {kept(room_address(0)), forgotten(room_address(1))}, 4, 0},
        {"every entry pruned", {kept(nowhere(0)), kept(nowhere(1))}, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (SDL_Scancode key : {SDL_SCANCODE_RETURN, SDL_SCANCODE_DELETE, SDL_SCANCODE_D}) {
            SCOPED_TRACE(int(key));
            Gallery g(c.book, c.selected);
            g.open();
            ASSERT_EQ(g.t.modal_roots().size(), 1u);
            const size_t size = g.config().addresses.size();
            if (!c.selected_on_opening) {
                EXPECT_EQ(size, 0u);
                EXPECT_TRUE(g.tiles().empty());
                g.tap({key});
                EXPECT_EQ(g.camera(), CameraProps::at(kMid, kMid));
                // Activate and Discard close; a step has nowhere to go.
                EXPECT_EQ(g.t.modal(), ModalState(key == SDL_SCANCODE_D ? Kind::JumpToAddress : Kind::None));
                continue;
            }
            ASSERT_EQ(g.selected(), *c.selected_on_opening);
            EXPECT_EQ(g.highlighted(), *c.selected_on_opening);
            g.tap({key});
            EXPECT_LT(g.selected(), size);
            if (key == SDL_SCANCODE_RETURN) {
                EXPECT_EQ(g.camera().origin_x, remembered_addresses::jump_origin(rooms()[*c.selected_on_opening]).first);
            }
        }
    }
}

TEST(RememberedAddresses, WithoutTheCatalogueTheGalleryClosesAndPrunesNothing) {
    ASSERT_GE(rooms().size(), 1u);
    const std::vector<AddressBookItem> book = {kept(nowhere(0)), kept(room_address(0))};
    Gallery g(book, 0, true, false);
    g.open();
    EXPECT_TRUE(g.t.modal_roots().empty());
    g.t.frame();
    EXPECT_EQ(g.t.modal(), ModalState(Kind::None));
    EXPECT_EQ(g.config().addresses, book);
}

// A picture that is there, one that is not, and one that is no picture: every frame keeps its
// 320 by 180 px, the game runs on, and the broken file is reported once however often it shows.
TEST(RememberedAddresses, ThumbnailsKeepTheirFrameWhateverTheFile) {
    ASSERT_GE(rooms().size(), 3u);
    Gallery g({kept(room_address(0)), kept(room_address(1)), kept(room_address(2))});
    const fs::path good = *Config::get_screenshot_path(room_address(0));
    const fs::path broken = *Config::get_screenshot_path(room_address(2));
    ASSERT_EQ(good.parent_path(), g.home.dir / "xdg" / "brennic-0");
    render::Image picture;
    picture.width = 32;
    picture.height = 18;
    picture.pixels.assign(size_t(32) * 18 * 4, 200);
    ASSERT_EQ(render::write_png(picture, good), "");
    std::ofstream(broken) << "not a picture";

    log::Capture log;
    for (int opening = 0; opening < 3; ++opening) {
        g.open();
        g.t.world().resource<ui::UiState>().images->wait_idle();
        g.t.frames(2);
        const std::vector<ecs::Entity> tiles = g.tiles();
        ASSERT_EQ(tiles.size(), 3u);
        for (size_t i = 0; i < tiles.size(); ++i) {
            // A 360 px track less the tile's margin, border and padding leaves the picture's width.
            EXPECT_EQ(g.t.computed(tiles[i]).content.width, 320.0f) << i;
            const ecs::Entity frame = g.t.children(tiles[i]).front();
            const ui::ComputedNode& box = g.t.computed(frame);
            EXPECT_EQ(box.rect.width, 320.0f) << i;
            EXPECT_EQ(box.rect.height, 180.0f) << i;
            const ui::ImageNode* image = g.t.world().get<ui::ImageNode>(frame);
            if (i == 1) {
                EXPECT_EQ(image, nullptr) << "no file, nothing asked for";
            } else {
                ASSERT_NE(image, nullptr);
                EXPECT_EQ(image->path, (i == 0 ? good : broken).string());
            }
        }
        g.tap({SDL_SCANCODE_D});
    }
    const render::Image* shown = g.t.world().resource<ui::UiState>().images->get(good.string());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->width, 32u);
    size_t reports = 0;
    for (const std::string& line : log.lines()) reports += line.find(broken.string()) != std::string::npos;
    EXPECT_EQ(reports, 1u);
    EXPECT_EQ(log.text().find(good.string()), std::string::npos);
}

// On the title screen nothing is marked as the player: the gallery answers the title figure.
// A jump enters the world as the observer there; forgetting, or a jump that cannot be made, goes
// back to the title; Escape leaves it to the title as ever.
TEST(RememberedAddresses, OpenedFromTheTitleScreen) {
    ASSERT_GE(rooms().size(), 2u);
    struct Case {
        const char* name;
        std::vector<SDL_Scancode> keys;
        ModalState modal;
        ControlState control;
        bool jumped;
    };
    const Case cases[] = {
        {"Activate", {SDL_SCANCODE_RETURN}, Kind::None, ControlState::Observer, true},
        {"Discard", {SDL_SCANCODE_DELETE}, Kind::Title, ControlState::None, false},
        {"Escape", {SDL_SCANCODE_ESCAPE}, Kind::Title, ControlState::None, false},
        {"Escape with Activate", {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_RETURN}, Kind::Title, ControlState::None, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gallery g({kept(room_address(0)), kept(room_address(1))}, 0, false);
        ASSERT_EQ(g.t.modal(), ModalState(Kind::Title));
        g.tap({SDL_SCANCODE_S});  // the title screen's way in
        ASSERT_EQ(g.t.modal(), ModalState(Kind::JumpToAddress));
        ASSERT_EQ(g.t.modal_roots().size(), 1u) << "the title went";
        EXPECT_EQ(g.selected(), 0u) << "the key that opened the gallery is not a step in it";
        g.tap({SDL_SCANCODE_D});
        EXPECT_EQ(g.highlighted(), 1u);
        g.tap(c.keys);
        g.t.frame();
        EXPECT_EQ(g.t.modal(), c.modal);
        EXPECT_EQ(g.t.control(), c.control);
        EXPECT_EQ(g.t.modal_roots().size(), c.modal.kind == Kind::Title ? 1u : 0u);
        EXPECT_EQ(g.camera().origin_x == kMid, !c.jumped);
        EXPECT_EQ(g.config().addresses[1].deleted, c.keys.front() == SDL_SCANCODE_DELETE);
    }
}

}  // namespace
}  // namespace brennic::game
