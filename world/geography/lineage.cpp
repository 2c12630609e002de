/*
 * Reads and writes a lineage as the bare text of its home address, refusing values that are not
 * strings before parsing them.
 */
#include "world/geography/lineage.h"

namespace brennic::ron {

Lineage Codec<Lineage>::decode(const Value& v, const Ctx&) {
    if (v.kind() != Value::Kind::String) throw invalid_type(v, "a string");
    const auto a = Address::from_latin(v.text());
    if (!a) throw custom(v, "String value could not be parsed as a lineage");
    return Lineage{*a};
}

Value Codec<Lineage>::encode(const Lineage& l) { return ron::encode(l.address); }

}  // namespace brennic::ron
