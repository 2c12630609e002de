// Any input: parsing either succeeds or throws ron::Error; a parsed value, written out and read
// again, is the same value, and writing that again gives the same text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "ron/reader.h"
#include "ron/writer.h"

using namespace brennic::ron;

namespace {

[[noreturn]] void die(const char* what, std::string_view a, std::string_view b) {
    std::fprintf(stderr, "%s\n--- first:\n%.*s\n--- second:\n%.*s\n", what, int(a.size()), a.data(),
                 int(b.size()), b.data());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Document first;
    try {
        first = parse(text);
    } catch (const Error& e) {
        if (e.pos().line == 0 || e.pos().col == 0) die("error without a position", e.what(), text);
        return 0;
    }
    std::string written;
    try {
        written = write_pretty(first.root);
    } catch (const Error& e) {
        // Only names that no identifier can spell are refused, and the reader never makes those.
        die("a parsed value could not be written", e.what(), text);
    }
    Document second;
    try {
        second = parse(written);
    } catch (const Error& e) {
        die("written text does not parse", e.what(), written);
    }
    // The reader never makes the two ambiguous shapes (an empty unnamed record, an empty tuple),
    // so a parsed tree must come back unchanged.
    if (!(second.root == first.root)) die("value changed by a round trip", text, written);
    if (!second.implicit_some) die("header line missing", text, written);
    const std::string again = write_pretty(second.root);
    if (again != written) die("writing is not stable", written, again);
    return 0;
}
