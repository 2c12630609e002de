#pragma once
#include <string_view>

#include "ron/error.h"
#include "ron/value.h"

namespace brennic::ron {

inline constexpr int kNestingLimit = 128;

// A parsed text: the top value and the extensions its header lines enabled.
//   implicit_some            an optional value may be written bare, without Some(...)
//   unwrap_newtypes          a newtype struct (a tuple struct of one value) may be written as the
//                            value it wraps: "H" for Flip("H")
//   unwrap_variant_newtypes  an enumeration value holding one record or tuple may be written with
//                            that record's fields or tuple's elements directly in its own
//                            parentheses: Shape(radius: 4) for Shape((radius: 4))
// The reader only records them; the typed decoders (codec.h) give them their meaning.
struct Document {
    Value root;
    bool implicit_some = false;
    bool unwrap_newtypes = false;
    bool unwrap_variant_newtypes = false;
};

// Parses RON text (comments, trailing commas, raw strings, header lines, UTF-8 checked,
// nesting limited to 128; a record field given twice is an error). Throws ron::Error.
// One leading UTF-8 byte-order mark is skipped; positions count from the character after it.
// Every node carries the line and column of its first character; columns count characters
// (code points), not bytes. Nesting counts tuples, records, lists and maps (also `Some(...)`).
// `()` is Kind::Unit, `Name()` an empty record named Name. A header line naming an extension
// other than the three above is an error.
Document parse(std::string_view text);

}  // namespace brennic::ron
