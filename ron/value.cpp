#include "ron/value.h"

#include <cmath>
#include <cstring>
#include <string_view>

namespace brennic::ron {

Value Value::unit() { return Value{}; }

Value Value::boolean(bool b) {
    Value v;
    v.kind_ = Kind::Bool;
    v.bool_ = b;
    return v;
}

Value Value::integer(int64_t x) { return integer_i128(x); }

Value Value::integer_u64(uint64_t x) { return integer_u128(x); }

Value Value::integer_u128(unsigned __int128 x) {
    Value v;
    v.kind_ = Kind::Int;
    v.magnitude_ = x;
    return v;
}

Value Value::integer_i128(__int128 x) {
    Value v;
    v.kind_ = Kind::Int;
    v.negative_ = x < 0;
    // Negate in unsigned arithmetic so the most negative value does not overflow.
    v.magnitude_ = x < 0 ? ~static_cast<unsigned __int128>(x) + 1 : static_cast<unsigned __int128>(x);
    return v;
}

Value Value::integer_sign_magnitude(bool negative, unsigned __int128 magnitude) {
    Value v;
    v.kind_ = Kind::Int;
    v.negative_ = negative;
    v.magnitude_ = magnitude;
    return v;
}

Value Value::floating(double x) {
    Value v;
    v.kind_ = Kind::Float;
    v.float_ = x;
    return v;
}

Value Value::floating_f32(float x) {
    Value v;
    v.kind_ = Kind::Float;
    v.float_ = static_cast<double>(x);
    v.f32_ = true;
    return v;
}

Value Value::character(char32_t c) {
    Value v;
    v.kind_ = Kind::Char;
    v.char_ = c;
    return v;
}

Value Value::string(std::string s) {
    Value v;
    v.kind_ = Kind::String;
    v.text_ = std::move(s);
    return v;
}

Value Value::ident(std::string name) {
    Value v;
    v.kind_ = Kind::Ident;
    v.text_ = std::move(name);
    return v;
}

Value Value::tuple(std::vector<Value> elements, std::string name) {
    Value v;
    v.kind_ = Kind::Tuple;
    v.elements_ = std::move(elements);
    v.text_ = std::move(name);
    return v;
}

Value Value::record(Fields fields, std::string name) {
    Value v;
    v.kind_ = Kind::Record;
    v.fields_ = std::move(fields);
    v.text_ = std::move(name);
    return v;
}

Value Value::list(std::vector<Value> elements) {
    Value v;
    v.kind_ = Kind::List;
    v.elements_ = std::move(elements);
    return v;
}

Value Value::map(Entries entries) {
    Value v;
    v.kind_ = Kind::Map;
    v.entries_ = std::move(entries);
    return v;
}

const Value* Value::field(std::string_view name) const {
    if (kind_ != Kind::Record) return nullptr;
    for (const auto& [k, val] : fields_)
        if (k == name) return &val;
    return nullptr;
}

namespace {
bool same_float(double a, double b) {
    if (std::isnan(a) && std::isnan(b)) return true;
    uint64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

bool same_f32(float a, float b) {
    if (std::isnan(a) && std::isnan(b)) return true;
    uint32_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}
}  // namespace

bool operator==(const Value& a, const Value& b) {
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
        case Value::Kind::Unit: return true;
        case Value::Kind::Bool: return a.bool_ == b.bool_;
        case Value::Kind::Int:
            // -0 and 0 are the same integer.
            if (a.magnitude_ == 0 && b.magnitude_ == 0) return true;
            return a.negative_ == b.negative_ && a.magnitude_ == b.magnitude_;
        case Value::Kind::Float:
            if (a.f32_ || b.f32_) return same_f32(static_cast<float>(a.float_), static_cast<float>(b.float_));
            return same_float(a.float_, b.float_);
        case Value::Kind::Char: return a.char_ == b.char_;
        case Value::Kind::String:
        case Value::Kind::Ident: return a.text_ == b.text_;
        case Value::Kind::Tuple:
        case Value::Kind::List: return a.text_ == b.text_ && a.elements_ == b.elements_;
        case Value::Kind::Record: return a.text_ == b.text_ && a.fields_ == b.fields_;
        case Value::Kind::Map: return a.entries_ == b.entries_;
    }
    return false;
}

}  // namespace brennic::ron
