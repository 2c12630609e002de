/*
 * Derives 128-bit proofs by hashing bytes to 64 bits, widening the hash and, for a puzzle,
 * multiplying three such values. It also converts proofs to and from the hexadecimal text used in
 * storage. Byte order, padding and the closing byte all feed the hashes, so altering one of them
 * changes the proofs that stored values are compared with.
 */
#include "world/geography/proof.h"

#include <array>

#include "world/geography/siphash.h"

namespace brennic {

u128 Proof::widen(uint64_t h) {
    // The cast comes before the multiplication; in 64 bits the upper half of the product would be
    // lost.
    return static_cast<u128>(h) * proof_constants::kMultiplier + proof_constants::kAddend;
}

Proof Proof::make(u128 v) {
    std::array<uint8_t, 16> bytes{};
    // Shifting fixes the byte order as low first, whatever the host's own order is.
    for (size_t i = 0; i < 16; ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
    return Proof{widen(siphash13(bytes))};
}

Proof Proof::of_address(const Address& address) { return make(room_path(address)); }

Proof Proof::xps(const Address& address, Puzzle puzzle, std::string_view text) {
    // The puzzle is hashed as eight bytes, not one: C is 4 and becomes a 4 followed by seven
    // zeros.
    std::array<uint8_t, 8> letter{};
    const uint64_t p = static_cast<uint8_t>(puzzle);
    for (size_t i = 0; i < 8; ++i) letter[i] = static_cast<uint8_t>(p >> (8 * i));
    std::string hashed(text);
    // The closing byte is part of the hashed input even when the text is empty. 0xFF does not
    // occur in valid UTF-8, so it cannot be mistaken for text.
    hashed.push_back(static_cast<char>(0xFF));
    const u128 a = widen(siphash13(letter));
    const u128 b = widen(siphash13(hashed));
    return Proof{a * b * of_address(address).value};
}

std::string Proof::to_hex() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    if (value == 0) return "0";
    std::string out;
    // Digits come out lowest first, so 0x1f is collected as "f1" and reversed on return. Zero
    // would collect nothing, hence the early return.
    for (u128 v = value; v != 0; v >>= 4) out.push_back(kDigits[static_cast<int>(v & 0xF)]);
    return std::string(out.rbegin(), out.rend());
}

std::optional<Proof> Proof::from_hex(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // Tested after the sign is removed, so a lone "+" is refused as well as an empty text.
    if (text.empty()) return std::nullopt;
    u128 v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return std::nullopt;
        // Looks at the value and not the digit count, so extra leading zeros are accepted.
        if (v >> 124) return std::nullopt;  // another digit would overflow 128 bits
        v = v << 4 | static_cast<u128>(d);
    }
    return Proof{v};
}

std::string u128_to_decimal(u128 v) {
    if (v == 0) return "0";
    std::string out;
    for (; v != 0; v /= 10) out.push_back(static_cast<char>('0' + static_cast<int>(v % 10)));
    return std::string(out.rbegin(), out.rend());
}

std::string Proof::to_string() const { return "Proof(" + u128_to_decimal(value) + ")"; }

namespace ron {
Proof Codec<Proof>::decode(const Value& v, const Ctx&) {
    if (v.kind() != Value::Kind::String) throw invalid_type(v, "a string");
    // Reading is looser than writing: "+0A" is accepted and would be saved again as "a".
    const auto p = Proof::from_hex(v.text());
    if (!p) throw custom(v, "String value could not be parsed as a Proof");
    return *p;
}
Value Codec<Proof>::encode(const Proof& p) { return Value::string(p.to_hex()); }
}  // namespace ron

}  // namespace brennic
