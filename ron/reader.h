#pragma once
#include <string_view>

#include "ron/error.h"
#include "ron/value.h"

namespace brennic::ron {

inline constexpr int kNestingLimit = 128;

// A parsed text: the top value and the extensions its header lines enabled.
struct Document {
    Value root;
    bool implicit_some = false;
};

// Parses RON text (comments, trailing commas, raw strings, header lines, UTF-8 checked,
// nesting limited to 128; a record field given twice is an error). Throws ron::Error.
Document parse(std::string_view text);

}  // namespace brennic::ron
