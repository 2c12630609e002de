/*
 * Drives resolve_obstacles through one helper, which builds an option for an action, resolves it
 * and returns the obstacles that remain. Tests change the fixture's geography, pouch, config and
 * has_inhabitant between calls, and these changes stay in force for the later steps of the same
 * test. The helper leaves its side effects in `log` and inhabitant_asks. Results are compared as
 * vectors, so the order of the obstacles counts as well as their kinds.
 */
#include "core/log.h"
#include "world/geography/obstacles.h"

#include <gtest/gtest.h>

#include "world/geography/geography.h"
#include "world/geography/tests/geography_test_util.h"
#include "world/geography/config.h"
#include "world/geography/pouch.h"

namespace brennic {
namespace {

using test::kSettlement;
constexpr auto room = &test::settlement_room;

using O = ActionObstacle;
using OK = ActionObstacle::Kind;

class ObstaclesTest : public testing::Test {
protected:
    // `extra` comes on top of the obstacles the action has by itself. The option is built anew on
    // each call, so nothing resolved earlier carries over.
    std::vector<ActionObstacle> resolve(Action action, const std::optional<Lineage>& player,
                                        std::vector<ActionObstacle> extra = {}) {
        ActionOption option = ActionOption::make(action, Voice{}).with_obstacles(extra);
        log::start_capture();
        // A missing pouch is passed as null. The callback reads has_inhabitant when it is called,
        // not before, and counts the calls, so a test can tell whether the question was asked at
        // all and how often.
        resolve_obstacles(option, player, info, geography, pouch ? &*pouch : nullptr, config, [&] {
            ++inhabitant_asks;
            return has_inhabitant;
        });
        log = log::take_capture();
        return option.obstacles;
    }

    Geography geography;
    Config config;
    std::optional<Pouch> pouch;
    bool has_inhabitant = false;
    // Never reset, so it counts over a whole test and not for a single resolve.
    int inhabitant_asks = 0;
    std::string log;
    // The room in which the actions are resolved. Tests put lineages, policies and specialities on
    // its address.
    RoomInfo info{RoomStyle::Kind::Home, {}, room("frevumbow-dludupok"), 5};
    const Lineage mine{room("kiwiknapew-zamfazsey")};
    const Lineage theirs{room("glandhitaw-knojipok")};
    // Several tests rely on this room being the monument of the settlement that `info` lies in;
    // SettlementLineageComesFromTheMonument asserts it through get_lineage.
    const Address monument = room("jrirkhitaw-vuyfijodaw");
};

TEST_F(ObstaclesTest, LeaveHasNothingToResolve) {
    EXPECT_TRUE(resolve(Action::Kind::Leave, mine).empty());
    EXPECT_EQ(inhabitant_asks, 0);
}

TEST_F(ObstaclesTest, ClaimSettlement) {
    // Nobody has claimed the settlement, so both obstacles of this action fall away and there are
    // no two lineages to log.
    EXPECT_TRUE(resolve(Action::Kind::ClaimSettlement, mine).empty());
    EXPECT_EQ(log, "");

    geography.set(info.address, [&](Place& p) { p.lineage = mine; });
    // One's own settlement is not foreign, but it is still taken, so one of the two obstacles
    // remains.
    EXPECT_EQ(resolve(Action::Kind::ClaimSettlement, mine), std::vector<O>{OK::ClaimedSettlement});
    EXPECT_EQ(log, "My lineage is " + mine.to_string() + ", this settlement has " + mine.to_string() + "\n");

    geography.set(info.address, [&](Place& p) { p.lineage = theirs; });
    EXPECT_EQ(resolve(Action::Kind::ClaimSettlement, mine),
              (std::vector<O>{OK::ForeignSettlement, OK::ClaimedSettlement}));
    EXPECT_NE(log.find("My lineage is "), std::string::npos);

    // A player without a lineage is a stranger to any claimed settlement. The obstacles are those
    // of a foreign lineage, but with nothing to compare, no line is logged.
    EXPECT_EQ(resolve(Action::Kind::ClaimSettlement, std::nullopt),
              (std::vector<O>{OK::ForeignSettlement, OK::ClaimedSettlement}));
    EXPECT_EQ(log, "");
}

TEST_F(ObstaclesTest, SettlementLineageComesFromTheMonument) {
    // The lineage is set on the monument alone, while the option is resolved for another room, so
    // the result shows that the settlement's lineage reaches its rooms.
    geography.set(monument, [&](Place& p) { p.lineage = theirs; });
    ASSERT_TRUE(geography.get_lineage(info.address)) << "the settlement's monument is " << monument.to_latin();
    EXPECT_EQ(resolve(Action::Kind::RenameRoom, theirs), std::vector<O>{});
    EXPECT_EQ(resolve(Action::Kind::RenameRoom, mine), std::vector<O>{OK::ForeignSettlement});
}

TEST_F(ObstaclesTest, EditPermission) {
    // Makes the player the owner first, so that ForeignSettlement is out of the way and the
    // results below depend on the edit policies alone.
    geography.set(info.address, [&](Place& p) { p.lineage = mine; });
    EXPECT_TRUE(resolve(Action::Kind::RenameRoom, mine).empty());

    geography.set(monument, [](Place& p) { p.edit_policy = EditPolicy::Kind::Locked; });
    EXPECT_EQ(resolve(Action::Kind::RenameRoom, mine), std::vector<O>{OK::NoEditPermission})
        << "an open room in a settlement whose monument is locked";
    geography.set(monument, [](Place& p) { p.edit_policy = EditPolicy::Kind::Open; });

    // A pass text the game has no way to give counts as locked.
    for (const EditPolicy& policy : {EditPolicy::password("swordfish"), EditPolicy::md5("0c89fa0f301cccba")}) {
        // The policy is tried on the room while the monument is open, then on the monument while
        // the room is open. Either one suffices to block the edit, and each is reopened before the
        // next step so that the cases don't mix.
        geography.set(info.address, [&](Place& p) { p.edit_policy = policy; });
        EXPECT_EQ(resolve(Action::Kind::DescribeRoom, mine), std::vector<O>{OK::NoEditPermission});
        // The pass text must not reach the log while the policy is being judged.
        EXPECT_EQ(log.find("swordfish"), std::string::npos);
        geography.set(info.address, [&](Place& p) { p.edit_policy = EditPolicy::Kind::Open; });
        geography.set(monument, [&](Place& p) { p.edit_policy = policy; });
        EXPECT_EQ(resolve(Action::Kind::DescribeRoom, mine), std::vector<O>{OK::NoEditPermission});
        geography.set(monument, [&](Place& p) { p.edit_policy = EditPolicy::Kind::Open; });
    }
}

TEST_F(ObstaclesTest, PouchAndSpeciality) {
    EXPECT_EQ(resolve(Action::Kind::ExaminePouch, mine), std::vector<O>{OK::EmptyPouch});
    pouch.emplace(100);
    // An empty pouch blocks just as a missing one does.
    EXPECT_EQ(resolve(Action::Kind::ExaminePouch, mine), std::vector<O>{OK::EmptyPouch});

    EXPECT_EQ(resolve(Action::Kind::AdoptSpeciality, mine), std::vector<O>{OK::NoSpeciality});
    EXPECT_EQ(resolve(Action::Kind::AcceptSpeciality, mine), std::vector<O>{OK::SpecialityItemNotStashed});
    const Speciality maker = Speciality::Maker{room("frevumbow-pyosfisf"), "lamp", std::nullopt, 3};
    geography.set(info.address, [&](Place& p) { p.speciality = maker; });
    // Adopting needs a speciality in the room, and that is now there. Accepting looks for the same
    // speciality in the pouch, so it stays blocked until the insert below.
    EXPECT_EQ(resolve(Action::Kind::AdoptSpeciality, mine), std::vector<O>{});
    EXPECT_EQ(resolve(Action::Kind::AcceptSpeciality, mine), std::vector<O>{OK::SpecialityItemNotStashed});
    ASSERT_TRUE(pouch->insert(maker));
    EXPECT_TRUE(resolve(Action::Kind::AcceptSpeciality, mine).empty());
    EXPECT_TRUE(resolve(Action::Kind::ExaminePouch, mine).empty());
    // The same speciality that allowed adopting it now stands in the way of taking up a profession
    // here.
    EXPECT_EQ(resolve(Action::adopt_profession(Profession::Maker), mine), std::vector<O>{OK::HasSpeciality});
}

TEST_F(ObstaclesTest, SuitableItemForABotanist) {
    const Action botanist = Action::adopt_profession(Profession::Botanist);
    const O not_stashed = O::suitable_item_not_stashed(Profession::Botanist);
    EXPECT_TRUE(resolve(Action::adopt_profession(Profession::Zoologist), std::nullopt).empty());
    EXPECT_EQ(resolve(botanist, mine), std::vector<O>{not_stashed}) << "no pouch";
    pouch.emplace(100);
    EXPECT_EQ(resolve(botanist, mine), std::vector<O>{not_stashed});

    const Expertise fern = Expertise::Botanist{Species(0b11)};
    ASSERT_TRUE(pouch->insert_natural(Expertise::Zoologist{Species(0b1)}));
    ASSERT_TRUE(pouch->insert_natural(fern));
    EXPECT_TRUE(resolve(botanist, mine).empty());
    // With no lineage there is no family whose knowledge the fern could be new to, so the obstacle
    // stays even with the fern in the pouch.
    EXPECT_EQ(resolve(botanist, std::nullopt), std::vector<O>{not_stashed});

    // Once the family knows where the fern grows, it is nothing new to bring.
    geography.set(mine.address, [&](Place& p) {
        p.knowledge = Knowledge{};
        p.knowledge->set(fern, room("frevumbow-pyosfisf"));
    });
    // The zoologist's find is still in the pouch and is not known to the family, yet the obstacle
    // is back, so it does not count as suitable for a botanist.
    EXPECT_EQ(resolve(botanist, mine), std::vector<O>{not_stashed});
}

TEST_F(ObstaclesTest, AddressBookAndInhabitant) {
    EXPECT_EQ(resolve(Action::Kind::JumpToAddress, mine), std::vector<O>{OK::NoRememberedAddresses});
    config.addresses.push_back(AddressBookItem{info.address, true, std::nullopt});
    EXPECT_TRUE(resolve(Action::Kind::JumpToAddress, mine).empty()) << "a forgotten entry is still an entry";

    // Birth brings one NoNPCAvailable of its own and `extra` adds a second. Both get their answer
    // from a single call of the callback.
    EXPECT_EQ(resolve(Action::Kind::Birth, mine, {OK::NoNPCAvailable}),
              (std::vector<O>{OK::NoNPCAvailable, OK::NoNPCAvailable}));
    EXPECT_EQ(inhabitant_asks, 1) << "the interior is laid out once";
    has_inhabitant = true;
    // The answer is not kept from one resolve to the next: the new value is seen, and it removes
    // both obstacles.
    EXPECT_TRUE(resolve(Action::Kind::Birth, mine, {OK::NoNPCAvailable}).empty());
}

}  // namespace
}  // namespace brennic
