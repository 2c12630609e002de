/*
 * Builds the errors that decoding throws, so that the same fault reads the same from each codec.
 * The helpers return an Error and leave the throw to the caller. Most take the offending value and
 * use its position; a missing field has no value, so its caller passes a position instead. The
 * constructor puts that position in front of the text.
 */
#include "ron/error.h"

namespace brennic::ron {

namespace {
std::string located(Pos pos, const std::string& message) {
    return std::to_string(pos.line) + ":" + std::to_string(pos.col) + ": " + message;
}

std::string_view kind_name(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Unit: return "the unit value";
        case Value::Kind::Bool: return "a boolean";
        case Value::Kind::Int: return "an integer";
        case Value::Kind::Float: return "a float";
        case Value::Kind::Char: return "a character";
        case Value::Kind::String: return "a string";
        case Value::Kind::Ident: return "an identifier";
        case Value::Kind::Tuple: return "a tuple";
        case Value::Kind::Record: return "a record";
        case Value::Kind::List: return "a list";
        case Value::Kind::Map: return "a map";
    }
    return "a value";
}

// What a value is, with its type name when it has one, for messages.
std::string describe(const Value& v) {
    std::string out(kind_name(v));
    // Only identifiers, tuples and records add their text, which is a name. A string's text is its
    // content, so the message gives just the kind.
    switch (v.kind()) {
        case Value::Kind::Ident: out += " `" + v.text() + "`"; break;
        case Value::Kind::Tuple:
        case Value::Kind::Record:
            if (!v.text().empty()) out += " `" + v.text() + "`";
            break;
        default: break;
    }
    return out;
}
}  // namespace

Error::Error(ErrorKind kind, Pos pos, std::string message)
    : std::runtime_error(located(pos, message)), kind_(kind), pos_(pos), message_(std::move(message)) {}

Error missing_field(Pos pos, std::string_view field) {
    return Error(ErrorKind::MissingField, pos, "missing field `" + std::string(field) + "`");
}

Error unknown_variant(Pos pos, std::string_view name, std::string_view type) {
    return Error(ErrorKind::UnknownVariant, pos,
                 "unknown variant `" + std::string(name) + "` for " + std::string(type));
}

Error unknown_variant(Pos pos, std::string_view name, std::string_view type,
                      std::span<const std::string_view> expected) {
    // Ends in "expected " so that each case below completes the sentence: nothing accepted gives
    // "expected no variants", and a single name follows directly without "one of".
    std::string msg = "unknown variant `" + std::string(name) + "` for " + std::string(type) + ", expected ";
    if (expected.size() > 1) msg += "one of ";
    if (expected.empty()) msg += "no variants";
    for (size_t i = 0; i < expected.size(); ++i) {
        // The last name is joined by "or" and earlier ones by commas: three names read "one of a,
        // b or c", two read "one of a or b", each name in backquotes.
        if (i > 0) msg += i + 1 == expected.size() ? " or " : ", ";
        msg += '`';
        msg += expected[i];
        msg += '`';
    }
    return Error(ErrorKind::UnknownVariant, pos, std::move(msg));
}

Error invalid_type(const Value& v, std::string_view expected) {
    return Error(ErrorKind::InvalidType, v.pos(),
                 "invalid type: " + describe(v) + ", expected " + std::string(expected));
}

Error invalid_length(const Value& v, size_t got, std::string_view expected) {
    return Error(ErrorKind::InvalidLength, v.pos(),
                 "invalid length " + std::to_string(got) + ", expected " + std::string(expected));
}

Error custom(const Value& v, std::string message) { return Error(ErrorKind::Custom, v.pos(), std::move(message)); }

namespace detail {
// Called by the integer codecs in ron/codec.h, which pass the signedness as the type, so the
// message gives neither the width nor the number.
Error out_of_range(const Value& v, std::string_view type) {
    return Error(ErrorKind::IntegerOutOfRange, v.pos(),
                 "integer out of range for " + std::string(type));
}
}  // namespace detail

}  // namespace brennic::ron
