/*
 * Checks that a value tree survives being written and read back. For each of 3000 seeds, Gen
 * builds a random tree, write_pretty turns it into text and parse turns that text into a tree
 * again. The result is compared not with the generated tree but with its canonical form, because
 * some different trees share one spelling. Failure messages carry the seed, so that the tree can
 * be built again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "ron/reader.h"
#include "ron/writer.h"

namespace brennic::ron {
namespace {

// Random value trees, biased towards the awkward cases: quotes and escapes in text, combining
// marks, keywords as names, extreme numbers, empty containers.
class Gen {
public:
    // The tree depends on the number and order of draws from this one engine, so adding a draw
    // changes the choices after it for the same seed.
    explicit Gen(uint64_t seed) : rng_(seed) {}

    Value value(int depth) {
        // Kinds 0 to 6 are leaves and 7 to 10 are containers. From depth 6 on only leaves are
        // drawn, which ends the recursion: containers sit at depths 0 to 5, so a tree nests at
        // most six of them.
        const int kind = int(below(depth > 5 ? 7 : 11));
        switch (kind) {
            case 0: return Value::unit();
            case 1: return Value::boolean(below(2));
            case 2: return integer();
            case 3: return floating();
            case 4: return Value::character(code_point());
            case 5: return Value::string(text());
            case 6: return Value::ident(name());
            case 7: {
                // One to four elements: a tuple without any would read back as a unit value or a
                // record.
                std::vector<Value> e(below(4) + 1);
                for (auto& x : e) x = value(depth + 1);
                return Value::tuple(std::move(e), below(2) ? name() : "");
            }
            case 8: {
                Fields f;
                const size_t n = below(5);
                // The index keeps field names distinct within a record even when name() repeats,
                // as in a_0 and a_1.
                for (size_t i = 0; i < n; ++i) f.emplace_back(name() + "_" + std::to_string(i), value(depth + 1));
                return Value::record(std::move(f), below(3) == 0 ? name() : "");
            }
            case 9: {
                std::vector<Value> e(below(5));
                for (auto& x : e) x = value(depth + 1);
                return Value::list(std::move(e));
            }
            default: {
                Entries e(below(4));
                // Keys may be of any kind, and nothing stops two of them from being equal. The
                // comma makes the key's draws come before the value's.
                for (auto& [k, v] : e) k = value(depth + 1), v = value(depth + 1);
                return Value::map(std::move(e));
            }
        }
    }

private:
    std::mt19937_64 rng_;

    uint64_t below(uint64_t n) { return rng_() % n; }

    Value integer() {
        unsigned __int128 m = (static_cast<unsigned __int128>(rng_()) << 64) | rng_();
        switch (below(4)) {
            case 0: m &= 0xff; break;
            case 1: m &= 0xffffffffffffffffull; break;
            case 2: m = ~static_cast<unsigned __int128>(0) - below(2); break;
            default: break;
        }
        // A zero magnitude may get a negative sign too; that does no harm, because Value's
        // comparison ignores the sign of zero integers.
        return Value::integer_sign_magnitude(below(2), m);
    }

    Value floating() {
        if (below(2)) {
            // Any bit pattern goes, including infinities, subnormals and NaNs with odd payloads;
            // Value equality treats all NaNs as equal.
            uint32_t bits = uint32_t(rng_());
            float f;
            std::memcpy(&f, &bits, sizeof f);
            return Value::floating_f32(f);
        }
        const double specials[] = {0.0, -0.0, 1.0, 0.1, 1e300, 5e-324, 1.0 / 0.0, -1.0 / 0.0, 123456789.0};
        if (below(3) == 0) return Value::floating(specials[below(std::size(specials))]);
        uint64_t bits = rng_();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return Value::floating(d);
    }

    char32_t code_point() {
        static const char32_t interesting[] = {
            0, '\t', '\n', '\r', '"', '\'', '\\', 0x7f, 0xa0, 0x301, 0x200d, 0x2028, 0xfeff, 0xe000,
            0x378, 0x1f600, 0x10ffff, 'a', 'Z', ' ', 0xe9, '/', '*', '#', 'r'};
        switch (below(3)) {
            case 0: return interesting[below(std::size(interesting))];
            case 1: return char32_t(0x20 + below(0x5f));
            default: {
                char32_t c;
                // Surrogates are drawn again: UTF-8 has no valid form for them, so in text they
                // would decode as U+FFFD and break the comparison.
                do c = char32_t(below(0x110000));
                while (c >= 0xd800 && c <= 0xdfff);
                return c;
            }
        }
    }

    // Encodes each code point by hand, independently of append_utf8. U+0301, for example, takes
    // the two-byte branch: 0x301 >> 6 is 0xc, giving 0xcc, and the low six bits are 1, giving
    // 0x81.
    std::string text() {
        std::string s;
        const size_t n = below(12);
        for (size_t i = 0; i < n; ++i) {
            const char32_t c = code_point();
            if (c < 0x80) {
                s += char(c);
            } else if (c < 0x800) {
                s += char(0xc0 | (c >> 6));
                s += char(0x80 | (c & 0x3f));
            } else if (c < 0x10000) {
                s += char(0xe0 | (c >> 12));
                s += char(0x80 | ((c >> 6) & 0x3f));
                s += char(0x80 | (c & 0x3f));
            } else {
                s += char(0xf0 | (c >> 18));
                s += char(0x80 | ((c >> 12) & 0x3f));
                s += char(0x80 | ((c >> 6) & 0x3f));
                s += char(0x80 | (c & 0x3f));
            }
        }
        return s;
    }

    std::string name() {
        static const char* names[] = {"a", "Botanist", "None", "Some", "true", "false", "inf", "NaN",
                                      "r", "_x", "snake_case", "CamelCase9", "a.b", "x-y", "1st"};
        return names[below(std::size(names))];
    }
};

// How an unambiguous reader sees the tree: `()` is the unit value, `Name()` an empty record.
Value canonical(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Tuple: {
            if (v.elements().empty())
                return v.text().empty() ? Value::unit() : Value::record({}, v.text());
            std::vector<Value> e;
            for (const Value& x : v.elements()) e.push_back(canonical(x));
            return Value::tuple(std::move(e), v.text());
        }
        case Value::Kind::Record: {
            // An unnamed record without fields is written as `()`, the same text as the unit
            // value, so it can only read back as unit. With a name it stays a record.
            if (v.fields().empty() && v.text().empty()) return Value::unit();
            Fields f;
            for (const auto& [k, x] : v.fields()) f.emplace_back(k, canonical(x));
            return Value::record(std::move(f), v.text());
        }
        case Value::Kind::List: {
            std::vector<Value> e;
            for (const Value& x : v.elements()) e.push_back(canonical(x));
            return Value::list(std::move(e));
        }
        case Value::Kind::Map: {
            Entries e;
            for (const auto& [k, x] : v.entries()) e.emplace_back(canonical(k), canonical(x));
            return Value::map(std::move(e));
        }
        default: return v;
    }
}

TEST(RonRoundTrip, RandomTreesReadBackEqual) {
    for (uint64_t seed = 0; seed < 3000; ++seed) {
        Gen gen(seed);
        const Value v = gen.value(0);
        const std::string text = write_pretty(v);
        Document d;
        try {
            d = parse(text);
        } catch (const Error& e) {
            FAIL() << "seed " << seed << ": " << e.what() << "\n" << text;
        }
        ASSERT_TRUE(d.implicit_some);
        ASSERT_EQ(d.root, canonical(v)) << "seed " << seed << "\n" << text;
        // Writing is a fixed point once the tree is canonical.
        ASSERT_EQ(write_pretty(d.root), write_pretty(canonical(v))) << "seed " << seed;
        ASSERT_NE(text.back(), '\n');
    }
}

}  // namespace
}  // namespace brennic::ron
