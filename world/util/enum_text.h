#pragma once
// Small helpers shared by the stored forms of the record enumerations.
#include <span>
#include <string>
#include <string_view>

#include "ron/codec.h"

namespace brennic::records {

// The unknown-variant error for `vv`, listing `names`.
[[noreturn]] void unknown(const ron::VariantView& vv, std::string_view type,
                          std::span<const std::string_view> names);

// Index of `name` in `names`, or -1.
int index_of(std::span<const std::string_view> names, std::string_view name);

// A unit-only enumeration read from its bare name; any other name fails listing `names`.
template <class E>
E decode_unit(const ron::Value& v, std::span<const std::string_view> names, std::string_view type) {
    return ron::decode_unit_enum<E>(v, names, type);
}

// A variant that must be written with its payload in parentheses; a bare name fails.
void require_tuple(const ron::VariantView& vv, std::string_view expected);

// Debug text of a string: quoted and escaped.
std::string quoted(std::string_view s);

}  // namespace brennic::records
