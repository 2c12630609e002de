#pragma once
// Typed decoding and encoding on top of the value tree.
//
// A type T is read and written through Codec<T>:
//     static T decode(const Value& v, const Ctx& ctx);   // throws ron::Error at v's position
//     static Value encode(const T& x);
// Built-in codecs cover bool, the integer widths (range-checked), float, double, char32_t,
// std::string, std::optional, std::vector, std::map, std::set, std::unordered_map, std::pair,
// std::tuple and std::array. Records use RecordReader / RecordWriter; enumerations use variant().
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ron/error.h"
#include "core/file.h"
#include "ron/reader.h"
#include "ron/value.h"
#include "ron/writer.h"

namespace brennic::ron {

// Reader options of one document: the extensions its header lines enabled (see Document).
struct Ctx {
    bool implicit_some = false;
    bool unwrap_newtypes = false;
    bool unwrap_variant_newtypes = false;
};

// The reader options a parsed document's header lines set.
inline Ctx context_of(const Document& d) { return Ctx{d.implicit_some, d.unwrap_newtypes, d.unwrap_variant_newtypes}; }

template <class T, class Enable = void>
struct Codec;

template <class T>
T decode(const Value& v, const Ctx& ctx) {
    return Codec<T>::decode(v, ctx);
}
template <class T>
Value encode(const T& x) {
    return Codec<T>::encode(x);
}

// Parse a whole text as T: header lines, then exactly one value.
template <class T>
T from_str(std::string_view text) {
    Document d = parse(text);
    return decode<T>(d.root, context_of(d));
}
// Reads a file through the one reader (regular files only, within `limit`) and parses it as T;
// a failed read is an Io error at 0:0 whose message is the reason.
template <class T>
T from_file(const std::filesystem::path& path, std::uint64_t limit) {
    std::string text;
    try {
        text = read_file(path, ReadOptions{.limit = limit});
    } catch (const FileError& e) {
        throw Error(ErrorKind::Io, Pos{0, 0}, e.what());
    }
    return from_str<T>(text);
}
// The pretty text of a data file, header line included.
template <class T>
std::string to_string_pretty(const T& x) {
    return write_pretty(encode(x));
}

// ---- records ---------------------------------------------------------------------------

// Reads the fields of a record: `(f: v)` or `TypeName(f: v)`; `()` is the empty record.
// Unknown fields are skipped (the parser has already checked they are well-formed and that
// no field is given twice).
class RecordReader {
public:
    RecordReader(const Value& v, const Ctx& ctx, std::string_view type_name);

    template <class T>
    T required(std::string_view name) const {
        const Value* f = find(name);
        if (!f) throw missing_field(pos_, name);
        return decode<T>(*f, ctx_);
    }
    // Absent, `None`, `Some(x)` or (with implicit Some) a bare value.
    template <class T>
    std::optional<T> optional(std::string_view name) const {
        const Value* f = find(name);
        if (!f) return std::nullopt;
        return decode<std::optional<T>>(*f, ctx_);
    }
    // Absent reads as the default.
    template <class T>
    T or_default(std::string_view name, T def = T{}) const {
        const Value* f = find(name);
        if (!f) return def;
        return decode<T>(*f, ctx_);
    }
    const Value* find(std::string_view name) const;
    Pos pos() const { return pos_; }
    const Ctx& ctx() const { return ctx_; }

private:
    const Fields* fields_ = nullptr;
    Pos pos_{};
    Ctx ctx_{};
};

// Builds a record's fields in order.
class RecordWriter {
public:
    template <class T>
    RecordWriter& field(std::string name, const T& x) {
        fields_.emplace_back(std::move(name), encode(x));
        return *this;
    }
    template <class T>
    RecordWriter& field_if(bool write, std::string name, const T& x) {
        if (write) field(std::move(name), x);
        return *this;
    }
    // Written bare when present (implicit Some), left out when absent.
    template <class T>
    RecordWriter& optional(std::string name, const std::optional<T>& x) {
        if (x) field(std::move(name), *x);
        return *this;
    }
    RecordWriter& raw(std::string name, Value v) {
        fields_.emplace_back(std::move(name), std::move(v));
        return *this;
    }
    // A record (no type name is written) or, with a name, a variant with named fields.
    Value finish(std::string variant_name = {}) {
        return Value::record(std::move(fields_), std::move(variant_name));
    }

private:
    Fields fields_;
};

// ---- enumerations ----------------------------------------------------------------------

// One enumeration value as written: `Name`, `Name(a, b)` or `Name(f: v)`.
struct VariantView {
    enum class Shape { Unit, Tuple, Record };
    std::string_view name;
    Shape shape = Shape::Unit;
    const Value* value = nullptr;  // the whole value
    Pos pos{};

    // Tuple variants: the elements, checked to number exactly n
    // (else InvalidLength naming `expected`, e.g. "tuple variant Solution::Collect with 2 elements").
    const std::vector<Value>& args(size_t n, std::string_view expected) const;
    // A variant with one unnamed value. When the document unwraps variant newtypes, a value
    // holding a record or tuple may give its fields or elements directly: `V(a: 1)` reads as
    // `V((a: 1))` and `V(1, 2)` as `V((1, 2))`.
    template <class T>
    T single(const Ctx& ctx, std::string_view expected) const {
        if (ctx.unwrap_variant_newtypes && unwrapped_payload()) return decode<T>(unwrapped_payload_value(), ctx);
        return decode<T>(args(1, expected)[0], ctx);
    }
    // Variants with named fields.
    RecordReader record(const Ctx& ctx) const { return RecordReader(*value, ctx, name); }

private:
    // Whether the value is written as an unwrapped record or tuple rather than as one value.
    bool unwrapped_payload() const;
    // The record or tuple such a value holds: its fields or elements without the variant's name.
    Value unwrapped_payload_value() const;
};

// Views v as an enumeration value; anything else is an InvalidType error naming `type_name`.
VariantView variant(const Value& v, std::string_view type_name);

// ---- newtype structs -------------------------------------------------------------------

// The value a newtype struct (a tuple struct of one value) wraps: `Name(x)` or `(x)`, or, when the
// document unwraps newtypes, also the bare `x`. Anything else is an InvalidType or InvalidLength
// error naming `type_name`. (With the extension, a one-element tuple is still taken as the wrapped
// form, so a newtype around a one-element tuple must keep its own parentheses.)
const Value& newtype_inner(const Value& v, const Ctx& ctx, std::string_view type_name);

// Enumerations whose variants carry no data: names[i] is the name of the value E(i).
template <class E>
E decode_unit_enum(const Value& v, std::span<const std::string_view> names, std::string_view type_name) {
    if (v.kind() != Value::Kind::Ident) throw invalid_type(v, type_name);
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == v.text()) return static_cast<E>(i);
    throw unknown_variant(v.pos(), v.text(), type_name, names);
}

// ---- built-in codecs -------------------------------------------------------------------

template <>
struct Codec<bool> {
    static bool decode(const Value& v, const Ctx&) {
        if (v.kind() != Value::Kind::Bool) throw invalid_type(v, "a boolean");
        return v.as_bool();
    }
    static Value encode(bool b) { return Value::boolean(b); }
};

namespace detail {
Error out_of_range(const Value& v, std::string_view type);
}

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                 !std::is_same_v<T, char32_t> && !std::is_same_v<T, __int128> &&
                                 !std::is_same_v<T, unsigned __int128>>> {
    static T decode(const Value& v, const Ctx&) {
        if (v.kind() != Value::Kind::Int) throw invalid_type(v, "an integer");
        const unsigned __int128 m = v.magnitude();
        if constexpr (std::is_signed_v<T>) {
            using U = std::make_unsigned_t<T>;
            const unsigned __int128 max_pos = static_cast<U>(std::numeric_limits<T>::max());
            if (!v.negative()) {
                if (m > max_pos) throw detail::out_of_range(v, "a signed integer");
                return static_cast<T>(m);
            }
            if (m > max_pos + 1) throw detail::out_of_range(v, "a signed integer");
            return static_cast<T>(-static_cast<__int128>(m));
        } else {
            if (v.negative() && m != 0) throw detail::out_of_range(v, "an unsigned integer");
            if (m > static_cast<unsigned __int128>(std::numeric_limits<T>::max()))
                throw detail::out_of_range(v, "an unsigned integer");
            return static_cast<T>(m);
        }
    }
    static Value encode(T x) {
        if constexpr (std::is_signed_v<T>) return Value::integer_i128(x);
        else return Value::integer_u128(x);
    }
};

template <>
struct Codec<unsigned __int128> {
    static unsigned __int128 decode(const Value& v, const Ctx&) {
        if (v.kind() != Value::Kind::Int) throw invalid_type(v, "an integer");
        if (v.negative() && v.magnitude() != 0) throw detail::out_of_range(v, "an unsigned integer");
        return v.magnitude();
    }
    static Value encode(unsigned __int128 x) { return Value::integer_u128(x); }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static T decode(const Value& v, const Ctx&) {
        if (v.kind() == Value::Kind::Float) return static_cast<T>(v.as_double());
        if (v.kind() == Value::Kind::Int) {
            const double m = static_cast<double>(v.magnitude());
            return static_cast<T>(v.negative() ? -m : m);
        }
        throw invalid_type(v, "a float");
    }
    static Value encode(T x) {
        if constexpr (std::is_same_v<T, float>) return Value::floating_f32(x);
        else return Value::floating(static_cast<double>(x));
    }
};

template <>
struct Codec<char32_t> {
    static char32_t decode(const Value& v, const Ctx&) {
        if (v.kind() != Value::Kind::Char) throw invalid_type(v, "a character");
        return v.as_char();
    }
    static Value encode(char32_t c) { return Value::character(c); }
};

template <>
struct Codec<std::string> {
    static std::string decode(const Value& v, const Ctx&) {
        if (v.kind() != Value::Kind::String) throw invalid_type(v, "a string");
        return v.text();
    }
    static Value encode(const std::string& s) { return Value::string(s); }
};

template <class T>
struct Codec<std::optional<T>> {
    static std::optional<T> decode(const Value& v, const Ctx& ctx) {
        if (v.kind() == Value::Kind::Ident && v.text() == "None") return std::nullopt;
        if (v.kind() == Value::Kind::Tuple && v.text() == "Some") {
            if (v.elements().size() != 1) throw invalid_length(v, v.elements().size(), "Some with 1 element");
            return ron::decode<T>(v.elements()[0], ctx);
        }
        if (!ctx.implicit_some) throw invalid_type(v, "an option (Some(...) or None)");
        return ron::decode<T>(v, ctx);
    }
    static Value encode(const std::optional<T>& x) {
        return x ? ron::encode(*x) : Value::ident("None");
    }
};

namespace detail {
inline const std::vector<Value>& sequence(const Value& v, std::string_view what) {
    if (v.kind() != Value::Kind::List) throw invalid_type(v, what);
    return v.elements();
}
inline const Entries& entries(const Value& v) {
    if (v.kind() != Value::Kind::Map) throw invalid_type(v, "a map");
    return v.entries();
}
}  // namespace detail

template <class T>
struct Codec<std::vector<T>> {
    static std::vector<T> decode(const Value& v, const Ctx& ctx) {
        std::vector<T> out;
        for (const Value& e : detail::sequence(v, "a list")) out.push_back(ron::decode<T>(e, ctx));
        return out;
    }
    static Value encode(const std::vector<T>& xs) {
        std::vector<Value> out;
        out.reserve(xs.size());
        for (const T& x : xs) out.push_back(ron::encode(x));
        return Value::list(std::move(out));
    }
};

template <class T, class C>
struct Codec<std::set<T, C>> {
    static std::set<T, C> decode(const Value& v, const Ctx& ctx) {
        std::set<T, C> out;
        for (const Value& e : detail::sequence(v, "a list")) out.insert(ron::decode<T>(e, ctx));
        return out;
    }
    static Value encode(const std::set<T, C>& xs) {
        std::vector<Value> out;
        for (const T& x : xs) out.push_back(ron::encode(x));
        return Value::list(std::move(out));
    }
};

template <class T, size_t N>
struct Codec<std::array<T, N>> {
    static std::array<T, N> decode(const Value& v, const Ctx& ctx) {
        if (v.kind() != Value::Kind::Tuple && v.kind() != Value::Kind::List) throw invalid_type(v, "an array");
        if (v.elements().size() != N)
            throw invalid_length(v, v.elements().size(), "an array of " + std::to_string(N) + " elements");
        std::array<T, N> out{};
        for (size_t i = 0; i < N; ++i) out[i] = ron::decode<T>(v.elements()[i], ctx);
        return out;
    }
    static Value encode(const std::array<T, N>& xs) {
        std::vector<Value> out;
        for (const T& x : xs) out.push_back(ron::encode(x));
        return Value::tuple(std::move(out));
    }
};

// Puts a hash map's entries in the order of their keys' text, so that one map is always written
// the same way whatever its iteration order (which may change when the map is read back).
void sort_by_key_text(Entries& entries);

// Maps: a later duplicate key replaces the earlier value. Hash maps are written sorted by the text
// of their keys; other maps in their own order.
template <class M, bool kHashed = false>
struct MapCodec {
    using K = typename M::key_type;
    using V = typename M::mapped_type;
    static M decode(const Value& v, const Ctx& ctx) {
        M out;
        for (const auto& [k, val] : detail::entries(v))
            out.insert_or_assign(ron::decode<K>(k, ctx), ron::decode<V>(val, ctx));
        return out;
    }
    static Value encode(const M& m) {
        Entries out;
        out.reserve(m.size());
        for (const auto& [k, val] : m) out.emplace_back(ron::encode(k), ron::encode(val));
        if constexpr (kHashed) sort_by_key_text(out);
        return Value::map(std::move(out));
    }
};
template <class K, class V, class C>
struct Codec<std::map<K, V, C>> : MapCodec<std::map<K, V, C>> {};
template <class K, class V, class H, class E>
struct Codec<std::unordered_map<K, V, H, E>> : MapCodec<std::unordered_map<K, V, H, E>, true> {};

template <class... Ts>
struct Codec<std::tuple<Ts...>> {
    static std::tuple<Ts...> decode(const Value& v, const Ctx& ctx) {
        if (v.kind() != Value::Kind::Tuple || !v.text().empty()) throw invalid_type(v, "a tuple");
        if (v.elements().size() != sizeof...(Ts))
            throw invalid_length(v, v.elements().size(),
                                 "a tuple of size " + std::to_string(sizeof...(Ts)));
        return unpack(v, ctx, std::index_sequence_for<Ts...>{});
    }
    static Value encode(const std::tuple<Ts...>& t) {
        return std::apply([](const Ts&... xs) { return Value::tuple({ron::encode(xs)...}); }, t);
    }

private:
    template <size_t... I>
    static std::tuple<Ts...> unpack(const Value& v, const Ctx& ctx, std::index_sequence<I...>) {
        return std::tuple<Ts...>{ron::decode<Ts>(v.elements()[I], ctx)...};
    }
};

template <class A, class B>
struct Codec<std::pair<A, B>> {
    static std::pair<A, B> decode(const Value& v, const Ctx& ctx) {
        auto t = Codec<std::tuple<A, B>>::decode(v, ctx);
        return {std::move(std::get<0>(t)), std::move(std::get<1>(t))};
    }
    static Value encode(const std::pair<A, B>& p) {
        return Value::tuple({ron::encode(p.first), ron::encode(p.second)});
    }
};

}  // namespace brennic::ron
