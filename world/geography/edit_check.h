#pragma once
// The check every edit the game makes to a place goes through first: a place whose edit policy,
// or whose settlement monument's, is not Open refuses edits.
#include <optional>
#include <string>

#include "world/base/address.h"

namespace brennic {

class Geography;

// Why the place may not be edited, or none when it may. The text names the place by its Latin
// address and never shows a Password or Md5 policy's text.
std::optional<std::string> edit_refusal(const Geography& geography, const Address& address);

}  // namespace brennic
