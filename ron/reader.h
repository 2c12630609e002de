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
// Every node carries the line and column of its first character; columns count characters
// (code points), not bytes. Nesting counts tuples, records, lists and maps (also `Some(...)`).
// `()` is Kind::Unit, `Name()` an empty record named Name. Header extensions other than
// implicit_some are refused.
Document parse(std::string_view text);

}  // namespace brennic::ron
