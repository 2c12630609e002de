#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace brennic::ron {

// Appends the UTF-8 bytes of one code point.
void append_utf8(std::string& out, char32_t c);

// Decodes the code point at s[i] and advances i past it. An invalid sequence (bad lead or
// continuation byte, overlong form, surrogate, beyond U+10FFFF, cut short) decodes as U+FFFD
// and skips one byte, so text that is not UTF-8 is still handled without reading past its end.
char32_t next_utf8(std::string_view s, size_t& i);

}  // namespace brennic::ron
