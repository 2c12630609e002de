/*
 * Manages the storage behind Value: a word that holds a scalar itself or points to a heap part.
 * kind_ and flags_ together tell the exact type behind the pointer, and code that casts, copies or
 * deletes it must read them the same way. The builders set up that pairing, copy_heap() and
 * release() follow it, and the accessors hide it, including the null pointer that stands for an
 * empty unnamed container.
 */
#include "ron/value.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace brennic::ron {

// The tree's memory is dominated by its nodes; keep them at three words.
static_assert(sizeof(Value) == 24);

namespace {
// The const accessors return references to these when there is nothing to show, so reading needs
// no heap part.
const std::string kNoText;
const std::vector<Value> kNoElements;
const Fields kNoFields;
const Entries kNoEntries;
}  // namespace

// The pointer is shared with other until copy_heap() replaces it. If an allocation throws before
// that, the constructor fails and the destructor does not run, so other's heap part is not freed.
Value::Value(const Value& other) : word_(other.word_), pos_(other.pos_), kind_(other.kind_), flags_(other.flags_) {
    if (other.owns_heap()) copy_heap(other);
}

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        // The full copy comes first: a failed allocation leaves this value unchanged, and other
        // may be a child of this value.
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        // Take the other's parts first: it may live inside this value's own heap part.
        Value taken;
        taken.word_ = other.word_;
        taken.pos_ = other.pos_;
        taken.kind_ = other.kind_;
        taken.flags_ = other.flags_;
        // Must happen before release(), which may destroy other along with the old tree; if other
        // still owned its heap part, that would be freed as well.
        other.forget();
        if (owns_heap()) release();
        word_ = taken.word_;
        pos_ = taken.pos_;
        kind_ = taken.kind_;
        flags_ = taken.flags_;
        // Without this, the destructor of taken would free the heap part this value now holds.
        taken.forget();
    }
    return *this;
}

// The casts must match the type that was allocated, so kNamed selects between a plain container
// and one with a name. Deleting a container destroys its child values in turn, so the call depth
// follows the depth of the tree. An empty container may have a null pointer, which delete accepts.
void Value::release() noexcept {
    void* p = word_.p;
    const bool named = flags_ & kNamed;
    switch (kind_) {
        case Kind::Int: delete static_cast<unsigned __int128*>(p); break;
        case Kind::String:
        case Kind::Ident: delete static_cast<std::string*>(p); break;
        case Kind::Tuple:
        case Kind::List:
            if (named) delete static_cast<Named<std::vector<Value>>*>(p);
            else delete static_cast<std::vector<Value>*>(p);
            break;
        case Kind::Record:
            if (named) delete static_cast<Named<Fields>*>(p);
            else delete static_cast<Fields*>(p);
            break;
        case Kind::Map: delete static_cast<Entries*>(p); break;
        default: break;
    }
    forget();
}

// Called on a bitwise copy of `other`: replaces the shared pointer with a copy of its target.
void Value::copy_heap(const Value& other) {
    const void* p = other.word_.p;
    if (!p) return;
    const bool named = flags_ & kNamed;
    switch (kind_) {
        case Kind::Int: word_.p = new unsigned __int128(*static_cast<const unsigned __int128*>(p)); break;
        case Kind::String:
        case Kind::Ident: word_.p = new std::string(*static_cast<const std::string*>(p)); break;
        case Kind::Tuple:
        case Kind::List:
            if (named) word_.p = new Named<std::vector<Value>>(*static_cast<const Named<std::vector<Value>>*>(p));
            else word_.p = new std::vector<Value>(*static_cast<const std::vector<Value>*>(p));
            break;
        case Kind::Record:
            if (named) word_.p = new Named<Fields>(*static_cast<const Named<Fields>*>(p));
            else word_.p = new Fields(*static_cast<const Fields*>(p));
            break;
        case Kind::Map: word_.p = new Entries(*static_cast<const Entries*>(p)); break;
        default: break;
    }
}

Value Value::unit() { return Value{}; }

Value Value::boolean(bool b) {
    Value v;
    v.kind_ = Kind::Bool;
    v.word_.bits = b ? 1 : 0;
    return v;
}

Value Value::integer(int64_t x) { return integer_i128(x); }

Value Value::integer_u64(uint64_t x) { return integer_u128(x); }

Value Value::integer_u128(unsigned __int128 x) { return integer_sign_magnitude(false, x); }

// x = -3 gives ~x + 1 = 3, and -2^127 gives 2^127, which fits in the unsigned type.
Value Value::integer_i128(__int128 x) {
    // Negate in unsigned arithmetic so the most negative value does not overflow.
    return integer_sign_magnitude(x < 0, x < 0 ? ~static_cast<unsigned __int128>(x) + 1
                                               : static_cast<unsigned __int128>(x));
}

Value Value::integer_sign_magnitude(bool negative, unsigned __int128 magnitude) {
    Value v;
    v.kind_ = Kind::Int;
    v.flags_ = negative ? kNegative : 0;
    // 2^64 - 1 stays in the word, 2^64 goes to the heap. kBig is set only after the allocation has
    // succeeded, so a throw leaves nothing for v's destructor to free.
    if (magnitude >> 64) {
        v.word_.p = new unsigned __int128(magnitude);
        v.flags_ |= kBig;
    } else {
        v.word_.bits = static_cast<uint64_t>(magnitude);
    }
    return v;
}

unsigned __int128 Value::magnitude() const {
    if (kind_ != Kind::Int) return 0;
    if (flags_ & kBig) return *static_cast<const unsigned __int128*>(word_.p);
    return word_.bits;
}

Value Value::floating(double x) {
    Value v;
    v.kind_ = Kind::Float;
    v.word_.d = x;
    return v;
}

Value Value::floating_f32(float x) {
    Value v = floating(static_cast<double>(x));
    v.flags_ = kF32;
    return v;
}

Value Value::character(char32_t c) {
    Value v;
    v.kind_ = Kind::Char;
    v.word_.bits = c;
    return v;
}

// Text gets a heap part even when empty, which is why text() can dereference the pointer without a
// null check.
Value Value::string(std::string s) {
    Value v;
    v.word_.p = new std::string(std::move(s));
    v.kind_ = Kind::String;
    return v;
}

Value Value::ident(std::string name) {
    Value v = string(std::move(name));
    v.kind_ = Kind::Ident;
    return v;
}

// Picks one of three layouts: with a name, a Named<C> even if there are no items; with items only,
// a plain C; with neither, no heap part at all. The kind is set last, so a failed allocation
// leaves v a unit value.
template <class C>
Value Value::container(Kind kind, C items, std::string name) {
    Value v;
    if (!name.empty()) {
        v.word_.p = new Named<C>{std::move(items), std::move(name)};
        v.flags_ = kNamed;
    } else if (!items.empty()) {
        v.word_.p = new C(std::move(items));
    }
    v.kind_ = kind;
    return v;
}

Value Value::tuple(std::vector<Value> elements, std::string name) {
    return container(Kind::Tuple, std::move(elements), std::move(name));
}

Value Value::record(Fields fields, std::string name) {
    return container(Kind::Record, std::move(fields), std::move(name));
}

Value Value::list(std::vector<Value> elements) { return container(Kind::List, std::move(elements), {}); }

Value Value::map(Entries entries) { return container(Kind::Map, std::move(entries), {}); }

template <class C>
const C* Value::items() const {
    if (!word_.p) return nullptr;
    if (flags_ & kNamed) return &static_cast<const Named<C>*>(word_.p)->items;
    return static_cast<const C*>(word_.p);
}

// A null pointer implies that there is no name, so a plain C is the right type to create for an
// empty container.
template <class C>
C& Value::items_mut() {
    if (!word_.p) word_.p = new C();
    if (flags_ & kNamed) return static_cast<Named<C>*>(word_.p)->items;
    return *static_cast<C*>(word_.p);
}

const std::string& Value::text() const {
    switch (kind_) {
        case Kind::String:
        case Kind::Ident: return *static_cast<const std::string*>(word_.p);
        case Kind::Tuple:
            if (flags_ & kNamed) return static_cast<const Named<std::vector<Value>>*>(word_.p)->name;
            return kNoText;
        case Kind::Record:
            if (flags_ & kNamed) return static_cast<const Named<Fields>*>(word_.p)->name;
            return kNoText;
        default: return kNoText;
    }
}

const std::vector<Value>& Value::elements() const {
    if (kind_ != Kind::Tuple && kind_ != Kind::List) return kNoElements;
    const auto* e = items<std::vector<Value>>();
    return e ? *e : kNoElements;
}

const Fields& Value::fields() const {
    if (kind_ != Kind::Record) return kNoFields;
    const auto* f = items<Fields>();
    return f ? *f : kNoFields;
}

const Entries& Value::entries() const {
    if (kind_ != Kind::Map) return kNoEntries;
    const auto* e = items<Entries>();
    return e ? *e : kNoEntries;
}

// Throws for other kinds, unlike the const overload: the empty container that one returns is
// shared between values and must not be changed.
std::vector<Value>& Value::elements() {
    if (kind_ != Kind::Tuple && kind_ != Kind::List) throw std::logic_error("elements() of a value that has none");
    return items_mut<std::vector<Value>>();
}

Fields& Value::fields() {
    if (kind_ != Kind::Record) throw std::logic_error("fields() of a value that is no record");
    return items_mut<Fields>();
}

Entries& Value::entries() {
    if (kind_ != Kind::Map) throw std::logic_error("entries() of a value that is no map");
    return items_mut<Entries>();
}

// Searches in order, so the first of several fields with the same name wins. The pointer is good
// only as long as the record's fields are not changed.
const Value* Value::field(std::string_view name) const {
    if (kind_ != Kind::Record) return nullptr;
    for (const auto& [k, val] : fields())
        if (k == name) return &val;
    return nullptr;
}

namespace {
// Comparing bits keeps 0.0 and -0.0 apart, which == on doubles would not.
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
        case Value::Kind::Bool: return a.as_bool() == b.as_bool();
        case Value::Kind::Int: {
            const unsigned __int128 ma = a.magnitude(), mb = b.magnitude();
            // -0 and 0 are the same integer.
            if (ma == 0 && mb == 0) return true;
            return a.negative() == b.negative() && ma == mb;
        }
        case Value::Kind::Float:
            // Narrowing both sides lets 0.1f, stored as 0.10000000149011612, equal a parsed 0.1.
            // It also means equality is not transitive: two different doubles can both equal the
            // same single-precision value.
            if (a.is_f32() || b.is_f32())
                return same_f32(static_cast<float>(a.as_double()), static_cast<float>(b.as_double()));
            return same_float(a.as_double(), b.as_double());
        case Value::Kind::Char: return a.as_char() == b.as_char();
        case Value::Kind::String:
        case Value::Kind::Ident: return a.text() == b.text();
        case Value::Kind::Tuple:
        case Value::Kind::List: return a.text() == b.text() && a.elements() == b.elements();
        case Value::Kind::Record: return a.text() == b.text() && a.fields() == b.fields();
        // Entries are compared in order, so maps with the same pairs in another order are unequal.
        case Value::Kind::Map: return a.entries() == b.entries();
    }
    return false;
}

}  // namespace brennic::ron
