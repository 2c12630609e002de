/*
 * Checks the shape of parsed values and hands out the pieces that the typed codecs then decode.
 * Readers and views point into the value tree instead of copying it, so the tree must outlive
 * them. A value of the wrong shape is thrown as an Error carrying that value's position. On the
 * encoding side, hash map entries are put in a repeatable order.
 */
#include "ron/codec.h"

#include <algorithm>

namespace brennic::ron {

RecordReader::RecordReader(const Value& v, const Ctx& ctx, std::string_view type_name)
    : pos_(v.pos()), ctx_(ctx) {
    // Leaves fields_ null, so find reports each name as absent: required then throws and optional
    // gives nullopt.
    if (v.kind() == Value::Kind::Unit) return;  // `()`: the empty record
    if (v.kind() != Value::Kind::Record) throw invalid_type(v, "a record " + std::string(type_name));
    // Names are compared only when both are present, so a nameless (a: 1) passes for any record
    // type.
    if (!v.text().empty() && !type_name.empty() && v.text() != type_name)
        throw Error(ErrorKind::TypeNameMismatch, v.pos(),
                    "expected a record " + std::string(type_name) + ", found " + v.text());
    fields_ = &v.fields();
}

const Value* RecordReader::find(std::string_view name) const {
    if (!fields_) return nullptr;
    for (const auto& [k, v] : *fields_)
        if (k == name) return &v;
    return nullptr;
}

const std::vector<Value>& VariantView::args(size_t n, std::string_view expected) const {
    static const std::vector<Value> kNone;
    if (shape != Shape::Tuple) {
        // `Name` and `Name()` carry no values.
        const bool empty = shape == Shape::Unit || value->fields().empty();
        if (n == 0 && empty) return kNone;
        throw invalid_type(*value, expected);
    }
    const auto& e = value->elements();
    if (e.size() != n) throw invalid_length(*value, e.size(), expected);
    return e;
}

// One element is the ordinary form, so V((1, 2)) goes through args, while V(1, 2) and a tuple of
// no elements count as unwrapped.
bool VariantView::unwrapped_payload() const {
    if (shape == Shape::Record) return true;
    return shape == Shape::Tuple && value->elements().size() != 1;
}

Value VariantView::unwrapped_payload_value() const {
    Value inner = shape == Shape::Record ? Value::record(value->fields()) : Value::tuple(value->elements());
    // Gives the rebuilt value the variant's position, so an error about its shape still points
    // into the document.
    inner.set_pos(value->pos());
    return inner;
}

VariantView variant(const Value& v, std::string_view type_name) {
    VariantView view;
    view.value = &v;
    view.pos = v.pos();
    view.name = v.text();
    switch (v.kind()) {
        case Value::Kind::Ident: view.shape = VariantView::Shape::Unit; return view;
        case Value::Kind::Tuple:
            if (v.text().empty()) break;
            view.shape = VariantView::Shape::Tuple;
            return view;
        case Value::Kind::Record:
            if (v.text().empty()) break;
            view.shape = VariantView::Shape::Record;
            return view;
        default: break;
    }
    throw invalid_type(v, type_name);
}

void sort_by_key_text(Entries& entries) {
    if (entries.size() < 2) return;
    std::vector<std::pair<std::string, size_t>> keys;
    keys.reserve(entries.size());
    // The index finds the entry again after sorting and breaks ties between equal texts. Order is
    // by text, so 10 comes before 2.
    for (size_t i = 0; i < entries.size(); ++i) keys.emplace_back(write_pretty_body(entries[i].first), i);
    std::sort(keys.begin(), keys.end());
    Entries sorted;
    sorted.reserve(entries.size());
    for (const auto& key : keys) sorted.push_back(std::move(entries[key.second]));
    entries = std::move(sorted);
}

const Value& newtype_inner(const Value& v, const Ctx& ctx, std::string_view type_name) {
    if (v.kind() == Value::Kind::Tuple && (v.text().empty() || v.text() == type_name)) {
        if (v.elements().size() == 1) return v.elements()[0];
        // With unwrapping on, a nameless (1, 2) falls through and is returned whole as the bare
        // value; Name(1, 2) is an error either way.
        if (!ctx.unwrap_newtypes || !v.text().empty())
            throw invalid_length(v, v.elements().size(),
                                 "tuple struct " + std::string(type_name) + " with 1 element");
    }
    if (ctx.unwrap_newtypes) return v;
    throw invalid_type(v, "tuple struct " + std::string(type_name));
}

}  // namespace brennic::ron
