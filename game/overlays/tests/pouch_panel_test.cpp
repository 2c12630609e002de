// The pouch and knowledge panels: their lines, and the keys that close them.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "game/base/character.h"
#include "game/base/config.h"
#include "game/base/geography.h"
#include "game/overlays/pouch_panel.h"
#include "game/overlays/tests/overlays_fixture.h"

namespace brennic::game {
namespace {

using testing::Kind;

// The first two addresses share all but their last word, and the workshop differs from the first
// home in the sixth, so they name three distinct places.
constexpr std::string_view kHomeA = "fispmeb-blefrogo-powadifesk-zmafnogo-kiwujhogo-velphejak-jompegupaw";
constexpr std::string_view kHomeB = "fispmeb-blefrogo-powadifesk-zmafnogo-kiwujhogo-velphejak-blefrogo";
constexpr std::string_view kWorkshop = "fispmeb-blefrogo-powadifesk-zmafnogo-kiwujhogo-powadifesk-jompegupaw";
// Starts with a no-break space, so an expected weight written with an ordinary space would not
// match.
const std::string kOz = "\u00a0oz";

// Dereferences the parse result unchecked, so it takes only addresses known to parse.
Address at(std::string_view latin) { return *Address::from_latin(latin); }

Expertise made_at(std::string_view latin) { return Expertise::Maker{at(latin)}; }

// A workshop whose maker's goods the lineage living at `home` knows, under `name`.
void knows(Geography& g, std::string_view home, const Expertise& expertise, std::string_view workshop,
           std::optional<std::string> name, std::optional<std::string> lore) {
    // The name and lore are stored at the workshop, while the home keeps only the workshop's
    // address under the expertise. A listing therefore has to go from home to workshop to find a
    // name. A second call for the same workshop replaces its speciality.
    g.set(at(workshop), [&](Place& p) {
        Speciality::Maker maker;
        maker.origin = at(workshop);
        maker.name = std::move(name);
        maker.lore = std::move(lore);
        maker.weight = 2;
        p.speciality = Speciality(maker);
    });
    g.set(at(home), [&](Place& p) {
        // Created only when absent, so a second call for the same home adds to its knowledge:
        // kHomeA ends up knowing both lantern and rope.
        if (!p.knowledge) p.knowledge = Knowledge{};
        p.knowledge->set(expertise, at(workshop));
    });
}

// Goods go in pair by pair, so the last pair ends on top. The expertise must be a Maker, or
// std::get throws.
Pouch pouch_of(std::initializer_list<std::pair<Expertise, int>> goods) {
    Pouch pouch(1000);
    for (const auto& [expertise, n] : goods) {
        // The maker gets no name or lore, so a name that shows up in a listing can only have come
        // from the geography.
        Speciality::Maker maker;
        maker.origin = std::get<Expertise::Maker>(expertise.value).origin;
        maker.weight = 2;
        for (int i = 0; i < n; ++i) EXPECT_TRUE(pouch.insert(Speciality(maker)));
    }
    return pouch;
}

// Keeps the style marks, such as |@ and |+, so comparisons cover the styling as well as the words.
std::vector<std::string> texts(const std::vector<Markup>& lines) {
    std::vector<std::string> out;
    for (const Markup& m : lines) out.push_back(m.to_string());
    return out;
}

TEST(PouchPanel, ItemsTopFirstNamedAsFarAsTheLineageKnowsThem) {
    Geography g;
    const Expertise lantern = made_at(kWorkshop);
    const Expertise rope = made_at(kHomeB);
    const Expertise knife = made_at(kHomeA);
    knows(g, kHomeA, lantern, kWorkshop, "lantern", "It never quite goes out.");
    knows(g, kHomeA, rope, kHomeB, std::nullopt, std::nullopt);
    // Added lantern, rope, knife: the knife is on top.
    const Pouch pouch = pouch_of({{lantern, 3}, {rope, 1}, {knife, 2}});

    struct Case {
        std::string name;
        std::optional<Lineage> lineage;
        std::vector<std::string> items;
    };
    // With the lineage, the three goods show three degrees of knowledge: the knife is not known at
    // all, the rope is known but has no name, and the lantern has both name and lore. The lore
    // shares its item's entry, so items and weights stay at four entries each.
    const Case cases[] = {
        {"no lineage",
         std::nullopt,
         {"|@2 × unknown item\n", "|@1 × unknown item\n", "|@3 × unknown item\n", "|+Total"}},
        {"a lineage",
         Lineage{at(kHomeA)},
         {"|@2 × unknown item\n", "|@1 × unnamed item\n", "|@3 × lantern\n|pIt never quite goes out.", "|+Total"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [items, weights] = examine_pouch::lines(pouch, c.lineage, g);
        EXPECT_EQ(texts(items), c.items);
        // Weights do not depend on the lineage: at 2 each, 2 knives make 4, 1 rope 2 and 3
        // lanterns 6, 12 in total.
        EXPECT_EQ(texts(weights), (std::vector<std::string>{"|@4" + kOz + "\n", "|@2" + kOz + "\n",
                                                            "|@6" + kOz + "\n", "|+12" + kOz}));
    }
    // An empty pouch still gets its total line, with zero.
    const auto [items, weights] = examine_pouch::lines(Pouch(100), std::nullopt, g);
    EXPECT_EQ(texts(items), std::vector<std::string>{"|+Total"});
    EXPECT_EQ(texts(weights), std::vector<std::string>{"|+0" + kOz});
}

TEST(KnowledgePanel, LevelsThenOneLinePerExpertiseNamingEachLineagesObject) {
    const auto catalogue = Messages::try_load(BRENNIC_SOURCE_DIR "/assets/en_GB.messages.ron");
    ASSERT_TRUE(catalogue.has_value());
    Geography g;
    g.set_name(at(kHomeA), std::string("Ashford"));
    g.set_name(at(kHomeB), std::string("Brookend"));
    const Expertise lantern = made_at(kWorkshop);
    const Expertise rope = made_at(kHomeB);
    const Expertise unknown = made_at(kHomeA);
    knows(g, kHomeA, lantern, kWorkshop, "lantern", std::nullopt);
    knows(g, kHomeB, lantern, kWorkshop, "lantern", std::nullopt);
    knows(g, kHomeA, rope, kHomeB, "rope", std::nullopt);

    EXPECT_TRUE(browse_knowledge::lines(*catalogue, KnowledgeRegister{}, g).empty())
        << "the shipped catalogue names no level for a trade with nothing known";

    KnowledgeRegister known;
    const Lineage a{at(kHomeA)};
    const Lineage b{at(kHomeB)};
    // Brookend's lineage is added first, yet the expected line begins with Ashford: the order of
    // adding does not decide the order shown.
    known.add(lantern, b, at(kWorkshop));
    known.add(lantern, a, at(kWorkshop));
    known.add(rope, a, at(kHomeB));
    // Nothing was recorded at kHomeA for this expertise, so its line stays in the list but is
    // empty.
    known.add(unknown, a, at(kHomeA));
    // Four additions make only 3 points, because lantern counts once although two lineages know
    // it.
    const std::string level = catalogue->get_profession_level(Profession::Maker, 3)->with_values({{"XP", "3"}}).to_string();
    EXPECT_EQ(texts(browse_knowledge::lines(*catalogue, known, g)),
              (std::vector<std::string>{level, "lantern (Ashford) / lantern (Brookend)", "rope", ""}));
}

TEST(PouchPanel, ActivateEscapeOrExamineCloseThePouchAndKnowledgePanels) {
    for (Kind kind : {Kind::Pouch, Kind::Knowledge}) {
        for (SDL_Scancode key : {SDL_SCANCODE_RETURN, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_TAB}) {
            SCOPED_TRACE(ModalState(kind).to_string() + " " + SDL_GetScancodeName(key));
            // The process id keeps test processes running at the same time out of each other's
            // folder.
            const auto dir = std::filesystem::temp_directory_path() / ("brennic_pouch_" + std::to_string(::getpid()));
            std::filesystem::create_directories(dir);
            // Held in an optional so that the app can be destroyed before its folder is removed.
            std::optional<testing::OverlayApp> app_holder;
            app_holder.emplace([&](ecs::App& app) {
                app.insert_resource(GeographyResource(Geography{}));
                app.insert_resource(ConfigResource(dir / "config.ron", Config{}));
            });
            testing::OverlayApp& t = *app_holder;
            // The messages handle is fetched only after this first frame, once start-up has run.
            t.frame();
            auto& handle = t.world().resource_mut<overlays::MessagesHandle>();
            if (!handle.catalogue) {
                auto loaded = Messages::try_load(BRENNIC_SOURCE_DIR "/assets/en_GB.messages.ron");
                ASSERT_TRUE(loaded.has_value());
                handle.catalogue = std::make_shared<const Messages>(std::move(*loaded));
            }
            const ecs::Entity player = t.spawn_input(true);
            t.world().insert(player, HasPouch{}, Named{});
            t.request(ControlState::Observer);
            t.request(ModalState(kind));
            // Both requests wait for this frame, which also takes the title panel away, leaving
            // one root.
            t.frame();
            EXPECT_EQ(t.modal_roots().size(), 1u);
            // A key that should not close the panel. The tap's own frame could only file a
            // request, so it takes the next frame to show that none was made.
            t.tap({SDL_SCANCODE_W});
            t.frame();
            EXPECT_EQ(t.modal().kind, kind);
            t.tap({key});
            t.frame();
            EXPECT_EQ(t.modal().kind, Kind::None);
            // The app's config path lies inside the folder, so the app goes first.
            app_holder.reset();
            std::filesystem::remove_all(dir);
        }
    }
}

}  // namespace
}  // namespace brennic::game
