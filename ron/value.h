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

// A node is 24 bytes: its position, its kind and a word that holds a scalar inline or points to
// the node's own heap part (text, elements, fields, entries, or a magnitude above 64 bits). Empty
// containers own no heap part. Copies are deep; a moved-from value is the unit value.
class Value {
public:
    enum class Kind : uint8_t {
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

    Value() noexcept = default;  // Unit
    Value(const Value& other);
    Value(Value&& other) noexcept : word_(other.word_), pos_(other.pos_), kind_(other.kind_), flags_(other.flags_) {
        other.forget();
    }
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value() {
        if (owns_heap()) release();
    }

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

    // Accessors. Each gives its kind's content; for any other kind a scalar accessor gives zero
    // (false) and a container accessor an empty container.
    bool as_bool() const { return kind_ == Kind::Bool && word_.bits != 0; }
    bool negative() const { return kind_ == Kind::Int && (flags_ & kNegative); }  // Int
    unsigned __int128 magnitude() const;                                          // Int
    double as_double() const { return kind_ == Kind::Float ? word_.d : 0.0; }     // Float
    bool is_f32() const { return kind_ == Kind::Float && (flags_ & kF32); }        // Float built by floating_f32
    char32_t as_char() const { return kind_ == Kind::Char ? static_cast<char32_t>(word_.bits) : 0; }  // Char
    const std::string& text() const;  // String: the text; Ident: the name; Tuple/Record: type name ("" if none)
    const std::vector<Value>& elements() const;  // Tuple, List
    const Fields& fields() const;                // Record
    const Entries& entries() const;              // Map
    // Mutable access to the content of a Tuple or List, a Record, a Map (std::logic_error for
    // another kind).
    std::vector<Value>& elements();
    Fields& fields();
    Entries& entries();

    // A record field by name, or nullptr.
    const Value* field(std::string_view name) const;

    // Structural equality (positions ignored; floats compared bitwise except NaN == NaN).
    // A Float built by floating_f32 compares at single precision, so that it equals the text it
    // was written as once read back; integers -0 and 0 are equal.
    friend bool operator==(const Value& a, const Value& b);

private:
    enum : uint8_t {
        kNegative = 1,  // Int: below zero
        kF32 = 2,       // Float: single precision
        kBig = 4,       // Int: the magnitude needs more than 64 bits and lives on the heap
        kNamed = 8,     // Tuple/Record: the heap part carries a type name
    };
    union Word {
        uint64_t bits;  // Bool, Char, Int magnitude up to 64 bits
        double d;       // Float
        void* p;        // the heap part, or nullptr for an empty container
    };
    template <class C>
    struct Named {
        C items;
        std::string name;
    };

    Word word_{0};
    Pos pos_{};
    Kind kind_ = Kind::Unit;
    uint8_t flags_ = 0;

    bool owns_heap() const {
        return kind_ >= Kind::String || (kind_ == Kind::Int && (flags_ & kBig));
    }
    void forget() {
        word_.bits = 0;
        kind_ = Kind::Unit;
        flags_ = 0;
    }
    void release() noexcept;
    void copy_heap(const Value& other);
    template <class C>
    static Value container(Kind kind, C items, std::string name);
    template <class C>
    const C* items() const;
    template <class C>
    C& items_mut();
};

}  // namespace brennic::ron
