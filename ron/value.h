#pragma once
// The RON value tree: what the reader produces and the pretty writer prints.
// Typed decoding and encoding (codec.h) sit on top of it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brennic::ron {

// Line and column, both from 1; {0, 0} for a failure of the file read itself.
struct Pos {
    uint32_t line = 0;
    uint32_t col = 0;
};

class Value;
using Fields = std::vector<std::pair<std::string, Value>>;   // a record's fields, in order
using Entries = std::vector<std::pair<Value, Value>>;        // a map's entries, in order

class Value {
public:
    enum class Kind {
        Unit,     // ()
        Bool,     // true / false
        Int,      // integer literal: magnitude + sign
        Float,    // float literal (also inf, NaN)
        Char,     // 'c'
        String,   // "text" or raw text
        Ident,    // bare identifier: a unit variant, unit struct, or None
        Tuple,    // (a, b) or Name(a, b): a tuple, tuple struct, newtype/tuple variant, Some(x)
        Record,   // (f: v) or Name(f: v): a record or a variant with named fields; Name() is an empty record
        List,     // [a, b]
        Map,      // {k: v}
    };

    Value() = default;  // Unit

    // Builders used by encoders.
    static Value unit();
    static Value boolean(bool b);
    static Value integer(int64_t v);
    static Value integer_u64(uint64_t v);
    static Value integer_u128(unsigned __int128 v);
    static Value integer_i128(__int128 v);
    // Sign and magnitude as read from text: the magnitude may use all 128 bits either way.
    static Value integer_sign_magnitude(bool negative, unsigned __int128 magnitude);
    static Value floating(double v);
    // A single-precision value: written in the shortest form that reads back to the same float.
    static Value floating_f32(float v);
    static Value character(char32_t c);
    static Value string(std::string s);               // UTF-8
    static Value ident(std::string name);             // unit variant / None
    static Value tuple(std::vector<Value> elements, std::string name = {});
    static Value record(Fields fields, std::string name = {});
    static Value list(std::vector<Value> elements);
    static Value map(Entries entries);
    // Variant helpers: Name, Name(a, b), Name(f: v).
    static Value unit_variant(std::string name) { return ident(std::move(name)); }
    static Value tuple_variant(std::string name, std::vector<Value> elements) {
        return tuple(std::move(elements), std::move(name));
    }
    static Value record_variant(std::string name, Fields fields) {
        return record(std::move(fields), std::move(name));
    }

    Kind kind() const { return kind_; }
    Pos pos() const { return pos_; }
    void set_pos(Pos p) { pos_ = p; }

    // Accessors; each is valid only for its kind.
    bool as_bool() const { return bool_; }
    bool negative() const { return negative_; }                    // Int
    unsigned __int128 magnitude() const { return magnitude_; }     // Int
    double as_double() const { return float_; }                    // Float
    bool is_f32() const { return f32_; }                           // Float built by floating_f32
    char32_t as_char() const { return char_; }                     // Char
    const std::string& text() const { return text_; }  // String: the text; Ident: the name; Tuple/Record: type name ("" if none)
    const std::vector<Value>& elements() const { return elements_; }  // Tuple, List
    const Fields& fields() const { return fields_; }                  // Record
    const Entries& entries() const { return entries_; }               // Map
    std::vector<Value>& elements() { return elements_; }
    Fields& fields() { return fields_; }
    Entries& entries() { return entries_; }

    // A record field by name, or nullptr.
    const Value* field(std::string_view name) const;

    // Structural equality (positions ignored; floats compared bitwise except NaN == NaN).
    // A Float built by floating_f32 compares at single precision, so that it equals the text it
    // was written as once read back; integers -0 and 0 are equal.
    friend bool operator==(const Value& a, const Value& b);

private:
    Kind kind_ = Kind::Unit;
    Pos pos_{};
    bool bool_ = false;
    bool negative_ = false;
    unsigned __int128 magnitude_ = 0;
    double float_ = 0;
    bool f32_ = false;
    char32_t char_ = 0;
    std::string text_;
    std::vector<Value> elements_;
    Fields fields_;
    Entries entries_;
};

}  // namespace brennic::ron
