/*
 * Name lookup, error raising and quoting for enumerations read from RON variants.
 */
#include "world/util/enum_text.h"

namespace brennic::records {

void unknown(const ron::VariantView& vv, std::string_view type, std::span<const std::string_view> names) {
    throw ron::unknown_variant(vv.pos, vv.name, type, names);
}

// Names are compared exactly, and the first match wins if a name is repeated.
int index_of(std::span<const std::string_view> names, std::string_view name) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

// vv.value is dereferenced only on failure, to give the error its value.
void require_tuple(const ron::VariantView& vv, std::string_view expected) {
    if (vv.shape != ron::VariantView::Shape::Tuple) throw ron::invalid_type(*vv.value, expected);
}

std::string quoted(std::string_view s) { return "\"" + ron::escape_string(s) + "\""; }

}  // namespace brennic::records
