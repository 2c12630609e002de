#pragma once
// Helpers shared by the tests of the RON layer and of the records stored with it: the error a
// text gives and the pretty body a value writes.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ron/codec.h"
#include "ron/error.h"
#include "ron/writer.h"

namespace brennic::test {

// The RON error that f throws; a test failure, naming `what`, when it throws none.
template <class F>
ron::Error ron_error(F&& f, std::string_view what) {
    try {
        f();
    } catch (const ron::Error& e) {
        return e;
    }
    ADD_FAILURE() << "no error for: " << what;
    return ron::Error(ron::ErrorKind::Custom, {}, "");
}

// The error that reading the text as a T gives.
template <class T>
ron::Error decode_error(std::string_view text) {
    return ron_error([&] { ron::from_str<T>(text); }, text);
}

// The pretty-written form of a value, without a header.
template <class T>
std::string body(const T& value) {
    return ron::write_pretty_body(ron::encode(value));
}

}  // namespace brennic::test
