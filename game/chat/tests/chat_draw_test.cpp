// The chat drawn into its node: only when the queue changed, hidden while empty, each message's
// catalogue text with its values as voiced spans, and old messages dropped by the wall clock.
#include <gtest/gtest.h>

#include "core/log.h"
#include "game/overlays/tests/overlays_fixture.h"
#include "game/overlays/text.h"

namespace brennic::game {
namespace {

using namespace std::chrono_literals;
using testing::Kind;

// An overlay app with a clock that moves only when a test changes `now`, so ages are exact. The
// clock captures `this`, so the object must stay where it was built.
struct ChatApp : testing::OverlayApp {
    std::chrono::system_clock::time_point now{std::chrono::seconds(1'800'000'000)};

    ChatApp() {
        // Set before the first frame, so the two start messages are stamped with `now` and not
        // with real time.
        world().resource_mut<Chat>().clock = [this] { return now; };
        request(ModalState(Kind::None));
        frame();  // the title came and went, leaving its two messages
    }
    // Asking for the queue this way marks it changed even if nothing is written. Tests that only
    // look at it read the resource through the world instead.
    Chat& chat() { return world().resource_mut<Chat>(); }
    ecs::Entity chat_node() {
        ui::Text text;
        return world().spawn(ui::Node{}, text, ChatTracking{});
    }
    ui::Display display(ecs::Entity node) { return world().get<ui::Node>(node)->display; }
    const Messages& catalogue() { return *world().resource<overlays::MessagesHandle>().get(); }
    std::vector<std::string> expected_texts(const std::vector<std::pair<std::string, std::vector<std::string>>>& keys) {
        // Every message after the first begins a new line (in the empty stretch before its
        // first voice mark).
        std::vector<std::string> out;
        for (const auto& [key, vars] : keys) {
            // Fixed before the spans are added, so the message's own spans do not count as earlier
            // ones. Two messages of two spans each give a, b, "\n" + c, d: only the opening span
            // of the later message gets the break.
            const bool later = !out.empty();
            bool opening = true;
            // Default fonts will do here, as only the texts of the spans are compared.
            for (const ui::TextSpan& s : overlays::text_spans(catalogue().get_fixed(key).with_vars(vars), UiFonts{})) {
                out.push_back(later && opening ? "\n" + s.text : s.text);
                opening = false;
            }
        }
        return out;
    }
    std::vector<std::string> texts(ecs::Entity node) {
        std::vector<std::string> out;
        for (const ui::TextSpan& s : spans_of(node)) out.push_back(s.text);
        return out;
    }
};

TEST(ChatDrawing, DrawsOnlyWhenTheQueueChanged) {
    ChatApp a;
    const ecs::Entity node = a.chat_node();
    // The change made by the start messages was used up in the constructor's frame, before this
    // node existed, so nothing is left to draw.
    a.frames(2);
    EXPECT_TRUE(a.children(node).empty()) << "a new node alone draws nothing";

    log::Capture capture;
    // The value holds a "~", which in catalogue text introduces a place for a value; it has to
    // come out as an ordinary character. This one message also brings the two start messages onto
    // the node, because a change redraws the whole queue.
    a.chat().add_message("song:Birth", {"Wren|5~"}, Voice::of(Voice::Kind::Song));
    a.frame();
    EXPECT_EQ(a.display(node), ui::Display::Flex);
    EXPECT_EQ(a.texts(node), a.expected_texts({{"song:Start", {}}, {"narrator:Start", {}}, {"song:Birth", {"Wren|5~"}}}));
    EXPECT_NE(a.text_of(node).find("Wren|5~"), std::string::npos) << "a typed name shows as typed";
    EXPECT_NE(capture.text().find("Chat: [ChatMessage { is_literal: false, key: \"song:Start\""), std::string::npos);
    // The old lines are replaced, not added to.
    a.chat().add_message("hint:ObserverStart", {}, Voice::of(Voice::Kind::Hint));
    a.frame();
    EXPECT_EQ(a.texts(node), a.expected_texts({{"song:Start", {}},
                                               {"narrator:Start", {}},
                                               {"song:Birth", {"Wren|5~"}},
                                               {"hint:ObserverStart", {}}}));
}

// With a lifetime of 10 s the start messages, stamped at 0 s, are still there at 10 s and gone at
// 11 s. The hint, stamped at 5 s, is 6 s old by then and leaves at 16 s, when its age is 11 s.
TEST(ChatDrawing, ExpiredMessagesGoAndAnEmptyChatIsHidden) {
    ChatApp a;
    const ecs::Entity node = a.chat_node();
    a.now += 5s;
    a.chat().add_message("hint:ObserverStart", {}, Voice::of(Voice::Kind::Hint));
    a.frame();
    ASSERT_EQ(a.texts(node),
              a.expected_texts({{"song:Start", {}}, {"narrator:Start", {}}, {"hint:ObserverStart", {}}}));

    // Nothing old enough (the start messages are 10 s old): the queue is left unchanged.
    a.now += 5s;
    // The tick is read through the world, since `chat()` would itself move it and spoil the
    // comparison.
    const ecs::Tick before = a.world().resource_ticks<Chat>()->changed;
    a.frames(2);
    EXPECT_EQ(a.world().resource_ticks<Chat>()->changed, before);

    a.now += 1s;  // the start messages are 11 s old
    // Two frames, so that a drop made after the drawing system has run in the first is still drawn
    // in the second.
    a.frames(2);
    EXPECT_EQ(a.world().resource<Chat>().messages.size(), 1u);
    EXPECT_EQ(a.texts(node), a.expected_texts({{"hint:ObserverStart", {}}}));

    a.now += 5s;
    a.frames(2);
    EXPECT_TRUE(a.world().resource<Chat>().messages.empty());
    EXPECT_EQ(a.display(node), ui::Display::None);
    EXPECT_FALSE(a.children(node).empty()) << "the hidden node keeps its old lines";

    a.chat().add_message("character:Injured", {}, Voice::of(Voice::Kind::Character));
    a.frame();
    EXPECT_EQ(a.display(node), ui::Display::Flex);
    // Only the new message is expected: the lines kept under the hidden node are replaced when it
    // is shown again.
    EXPECT_EQ(a.texts(node), a.expected_texts({{"character:Injured", {}}}));
}

TEST(ChatDrawing, WithoutTheCatalogueOrASingleNodeTheChangeIsNotDrawn) {
    ChatApp a;
    // An empty handle takes the catalogue away, so `catalogue()` and `expected_texts()` must not
    // be used on this app from here on.
    a.world().insert_resource(overlays::MessagesHandle{});
    const ecs::Entity node = a.chat_node();
    a.chat().add_message("character:Injured", {}, Voice::of(Voice::Kind::Character));
    a.frame();
    EXPECT_TRUE(a.children(node).empty());

    ChatApp b;
    const ecs::Entity one = b.chat_node();
    const ecs::Entity two = b.chat_node();
    // This second app keeps its catalogue, so the pair of nodes is the only reason that nothing is
    // drawn; neither of them is chosen over the other.
    b.chat().add_message("character:Injured", {}, Voice::of(Voice::Kind::Character));
    b.frame();
    EXPECT_TRUE(b.children(one).empty());
    EXPECT_TRUE(b.children(two).empty());
}

}  // namespace
}  // namespace brennic::game
