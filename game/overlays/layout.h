#pragma once
// The standard modal panel: a dark veil over the whole window with a framed box holding, from top
// to bottom, an address line, a subject line, a title, two columns of lines, a prompt, numbered
// options and a text input. An overlay's spawn step fills a Layout and spawns it:
//
//   Layout layout;
//   layout.title = place_name;                      // data: shown as it stands
//   layout.first_column = {Markup("|nWelcome.")};   // authored markup: voices are read
//   layout.prompt_line = catalogue.get_fixed("prompt:TeleportToAddress");
//   layout.text_input = "";
//   layout.spawn(c.commands(), catalogue, overlays::ui_fonts(c));   // overlays/text.h
//
// Player-typed and stored texts (names, answers) go into `subject`, `title` and `text_input`, or
// into a line as Markup::plain: they are never read as markup.
#include <optional>
#include <string>
#include <vector>

#include "engine/ecs/app.h"
#include "engine/ecs/commands.h"
#include "game/base/font.h"
#include "game/messages/markup.h"
#include "game/messages/messages.h"
#include "world/base/address.h"
#include "world/geography/action.h"

namespace brennic::game {

struct Layout {
    std::optional<Address> address_line;    // shows the district words of this address
    std::optional<std::string> subject;     // put into the subject line ("~1")
    std::optional<std::string> title;       // the title, in the Title voice; also "~1" of option texts
    std::vector<Markup> first_column;
    std::vector<Markup> second_column;
    std::optional<Markup> prompt_line;      // without it no options and no text input are shown
    std::optional<std::vector<ActionOption>> options;
    std::optional<std::string> text_input;  // the input's initial text

    // Spawns the panel through the command queue and gives its root (marked Modal). Stops the
    // program on a catalogue entry it lacks or on broken markup, before anything is spawned.
    ecs::Entity spawn(ecs::Commands& commands, const Messages& catalogue, const UiFonts& fonts) const;
};

// Marks the framed box of a standard panel, with the factor it has been shrunk by to fit the
// window (1: the sizes as built).
struct PanelBox {
    float scale = 1.0f;
};

namespace layout {

// The least a panel is shrunk to: text at half its size is still readable. A panel taller than
// the window even then is cut at its top and bottom.
inline constexpr float kMinScale = 0.5f;

// After each layout: a panel whose box is taller than the window is shrunk as a whole (its
// lengths in pixels and its type sizes alike, so its lines break as before) until it fits.
void fit_to_window(ecs::Ctx& c);
// Runs fit_to_window after the interface's layout.
void add_fitting(ecs::App& app);

// The district-address line of `address` ("name:DistrictAddress" with the English words of its
// expanse, realm, region and district).
Markup address_markup(const Messages& catalogue, const Address& address);

// Adds the district-address line of `address` as spans of `text_node`.
void spawn_address(ecs::Commands& commands, ecs::Entity text_node, const Messages& catalogue, const Address& address,
                   const UiFonts& fonts);

// The markup of one option row, numbered from 1: the number and the option's text in its voice,
// or in the Hint voice followed by its first obstacle when it is blocked.
Markup option_markup(const Messages& catalogue, const ActionOption& option, size_t number,
                     const std::optional<std::string>& title);

}  // namespace layout

}  // namespace brennic::game
