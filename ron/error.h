#pragma once
#include <span>
#include <stdexcept>
#include <string>

#include "ron/value.h"

namespace brennic::ron {

enum class ErrorKind {
    Io,                 // the file read itself failed (position 0:0)
    Syntax,             // unexpected character or token
    Eof,                // text ended early
    TrailingCharacters, // something after the top value
    Utf8,               // invalid UTF-8
    RecursionLimit,     // nesting deeper than 128
    DuplicateField,     // a record field given twice
    MissingField,       // a required field absent
    UnknownVariant,     // an enumeration name the type does not have
    InvalidType,        // the value has the wrong shape for the type
    InvalidLength,      // a tuple or list of the wrong length
    IntegerOutOfRange,  // an integer that does not fit the field's width
    TypeNameMismatch,   // Name(...) naming another record
    Custom,             // a message of the type's own (e.g. "String value could not be parsed as a Proof")
};

// A reader or writer error: its kind, the position where reading stopped, and a message.
// what() is "<line>:<col>: <message>". Lines and columns count from 1; columns count characters
// (Unicode code points, a tab is one), not bytes.
class Error : public std::runtime_error {
public:
    Error(ErrorKind kind, Pos pos, std::string message);
    ErrorKind kind() const { return kind_; }
    Pos pos() const { return pos_; }
    const std::string& message() const { return message_; }

private:
    ErrorKind kind_;
    Pos pos_;
    std::string message_;
};

// The standard messages, so that every decoder words them alike.
Error missing_field(Pos pos, std::string_view field);
Error unknown_variant(Pos pos, std::string_view name, std::string_view type);
// The same, listing the names the type accepts.
Error unknown_variant(Pos pos, std::string_view name, std::string_view type,
                      std::span<const std::string_view> expected);
Error invalid_type(const Value& v, std::string_view expected);
Error invalid_length(const Value& v, size_t got, std::string_view expected);
Error custom(const Value& v, std::string message);

}  // namespace brennic::ron
