#pragma once
#include <string>

#include "ron/value.h"

namespace brennic::ron {

// The pretty layout of the data files: the header line "#![enable(implicit_some)]", four-blank
// indents, one element per line with a trailing comma, tuples on one line, no line feed at the end.
// Throws ron::Error (RecursionLimit) past 128 levels of nesting.
std::string write_pretty(const Value& top);

// The same layout for a value on its own, without the header line (debugging, tests).
std::string write_pretty_body(const Value& v);

// Text and character literals with the escapes of the data files.
std::string escape_string(std::string_view utf8);
std::string escape_char(char32_t c);

}  // namespace brennic::ron
