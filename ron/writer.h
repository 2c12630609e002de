#pragma once
#include <string>

#include "ron/value.h"

namespace brennic::ron {

// The pretty layout of the data files: the header line "#![enable(implicit_some)]", four-blank
// indents, one element per line with a trailing comma, tuples on one line, no line feed at the end.
// Throws ron::Error (RecursionLimit) past 128 levels of nesting (tuples, records, lists and maps
// count, as when reading), and ron::Error (Custom) for a name that no identifier can spell (empty,
// or holding characters other than letters, digits, '_', '.', '+', '-'); names that are not plain
// identifiers or that read as values (true, false, inf, NaN) are written raw: r#name.
// Floats are the shortest text that reads back to the same value (single precision for
// floating_f32), with ".0" added when it would otherwise read as an integer.
std::string write_pretty(const Value& top);

// The same layout for a value on its own, without the header line (debugging, tests).
std::string write_pretty_body(const Value& v);

// Text and character literals with the escapes of the data files (without the quotes). Bytes that
// are not valid UTF-8, and characters that are no Unicode scalar, are written as U+FFFD.
std::string escape_string(std::string_view utf8);
std::string escape_char(char32_t c);

}  // namespace brennic::ron
