// Conversations: replies take their response, bounce back to the menu unless an action opens
// another overlay, and send the state's own action last; leaving moves the script on.
#include "game/actions/tests/actions_fixture.h"

namespace brennic::game {
namespace {

using MK = ModalState::Kind;

// The world actions sent, in order.
struct Sent {
    // Holds the incoming action as well as those it leads to, so a reply's own entry such as
    // "Reply(0)" comes first in the expected lists.
    std::vector<std::string> actions;
};

class Conversation : public testing::ActionsApp {
protected:
    // The recording resource and its observer are set up before build(), and the script is written
    // and the player spawned before start() looks the conversation up.
    void SetUp() override {
        app.insert_resource(Sent{});
        app.add_observer<ActionEvent>(
            [](ecs::Ctx& c, const ActionEvent& e) { c.res_mut<Sent>().actions.push_back(e.action.to_string()); });
        build();
        here = room(0);
        // Initial: "Hello" with three responses; the state's own action is LocateSettlement.
        ScriptState hello;
        hello.line = "Hello";
        hello.action = Action(Action::Kind::LocateSettlement);
        hello.then = ScriptKey::named("bye");
        // The index passed to Action::reply picks from this list. Reply 0 has no action and
        // bounces, reply 1 bounces but carries an action that opens an overlay, and reply 2
        // carries two actions, ends the script and does not bounce.
        hello.responses = {
            ScriptResponse{ScriptResponse::default_voice(), "Again", {}, ScriptKey::named("again"), true},
            ScriptResponse{ScriptResponse::default_voice(), "Rename", {Action::Kind::RenameRoom},
                           ScriptKey::named("renamed"), true},
            ScriptResponse{ScriptResponse::default_voice(), "Two", {Action::Kind::LocateRelic, Action::Kind::Birth},
                           ScriptKey::Kind::End, false},
        };
        // Leaving from here must still move the key to "after", although there is no action to
        // send.
        ScriptState quiet;  // no action, no responses
        quiet.then = ScriptKey::named("after");
        places().set(here.address, [&](Place& p) {
            p.interior.push_back(Blueprint::Script{ScriptKey::Kind::Initial, hello});
            p.interior.push_back(Blueprint::Script{ScriptKey::named("quiet"), quiet});
        });
        spawn_player(here);
        // On a first meeting start() returns the key it was asked for. Once a conversation has
        // moved on, the same call returns the stored key instead.
        EXPECT_EQ(part<Conversations>().start(here.address, ScriptKey::Kind::Initial), ScriptKey(ScriptKey::Kind::Initial));
    }
    std::optional<ScriptKey> key() { return part<Conversations>().get_current().second; }
    const std::vector<std::string>& sent() { return app.world().resource<Sent>().actions; }

    RoomInfo here;
};

TEST_F(Conversation, ReplyWithBounceReopensTheMenuAndMovesOn) {
    act(Action::reply(0));
    // requested() reads the pending state, which becomes the current one at the next app.update;
    // that is why state() is checked after it.
    EXPECT_EQ(requested<ModalState>(), ModalState(MK::Bounce));
    EXPECT_EQ(key(), ScriptKey::named("again"));
    EXPECT_EQ(sent(), (std::vector<std::string>{"Reply(0)", "LocateSettlement"}));
    app.update(0.0);
    EXPECT_EQ(state<ModalState>(), ModalState(MK::Bounce));
}

TEST_F(Conversation, AnOverlayOpenedByTheResponseWinsOverTheBounce) {
    act(Action::reply(1));
    // This response has its bounce flag set too, yet the pending overlay is RenameRoom: a bounce
    // requested over it would lose the rename.
    EXPECT_EQ(requested<ModalState>(), ModalState(MK::RenameRoom));
    EXPECT_EQ(key(), ScriptKey::named("renamed"));
}

TEST_F(Conversation, EachResponseActionIsLoggedAndSentBeforeTheStatesOwn) {
    act(Action::reply(2));
    EXPECT_TRUE(has_debug_line("Their action: LocateRelic"));
    EXPECT_TRUE(has_debug_line("Their action: Birth"));
    // The response's actions go out in their listed order, and LocateSettlement from the state
    // itself follows them.
    EXPECT_EQ(sent(), (std::vector<std::string>{"Reply(2)", "LocateRelic", "Birth", "LocateSettlement"}));
    EXPECT_EQ(key(), ScriptKey(ScriptKey::Kind::End));
    EXPECT_EQ(requested<ModalState>(), std::nullopt) << "no bounce";
}

TEST_F(Conversation, AReplyBeyondTheResponsesStillSendsTheStatesAction) {
    // Index 7 is past the three responses, so none is taken and the key stays at Initial, but the
    // state's own action is still sent.
    act(Action::reply(7));
    EXPECT_EQ(sent(), (std::vector<std::string>{"Reply(7)", "LocateSettlement"}));
    EXPECT_EQ(key(), ScriptKey(ScriptKey::Kind::Initial));
}

TEST_F(Conversation, LeavingMovesToThenWithOrWithoutAnAction) {
    act(Action::Kind::Leave);
    // Leaving follows the state's `then`, not the key of a response.
    EXPECT_EQ(key(), ScriptKey::named("bye"));
    EXPECT_EQ(sent(), (std::vector<std::string>{"Leave", "LocateSettlement"}));

    part<Conversations>().set_current(ScriptKey::named("quiet"));
    act(Action::Kind::Leave);
    EXPECT_EQ(key(), ScriptKey::named("after"));
    // With Leave as the last entry, nothing was sent after it.
    EXPECT_EQ(sent().back(), "Leave");
}

TEST_F(Conversation, ReopeningResumesWhereTheConversationStood) {
    act(Action::reply(0));
    // New is asked for, but the stored key "again" from the earlier reply takes precedence.
    EXPECT_EQ(part<Conversations>().start(here.address, ScriptKey::Kind::New), ScriptKey::named("again"));
}

TEST_F(Conversation, NoScriptStateOrNoPlayerChangesNothing) {
    // No state in the room has this key, so the two actions are recorded without any follow-up and
    // the key is left alone.
    part<Conversations>().set_current(ScriptKey::named("missing"));
    act(Action::reply(0));
    act(Action::Kind::Leave);
    EXPECT_EQ(key(), ScriptKey::named("missing"));
    EXPECT_EQ(sent(), (std::vector<std::string>{"Reply(0)", "Leave"}));

    // From here the test checks the requested overlay and no longer reads the conversation's key.
    app.world().despawn(player);
    act(Action::reply(0));
    EXPECT_EQ(requested<ModalState>(), std::nullopt);
}

}  // namespace
}  // namespace brennic::game
