// Any text, read as a world-data file and as a player configuration: a read either succeeds or
// fails with ron::Error; what was read, saved the way the game saves it and read again, is the same
// value, and saving that again gives the same text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ron/codec.h"
#include "world/geography/config.h"
#include "world/geography/place.h"

using namespace brennic;

namespace {

[[noreturn]] void die(const char* kind, const char* what, std::string_view a, std::string_view b) {
    std::fprintf(stderr, "%s: %s\n--- first:\n%.*s\n--- second:\n%.*s\n", kind, what, int(a.size()), a.data(),
                 int(b.size()), b.data());
    std::abort();
}

// The saved text of a value: world files through encode_places, as the store writes them, the
// configuration through its own codec, as Config::save writes it.
std::string saved(const GeographyData& d) { return ron::write_pretty(ron::encode(d)); }
std::string saved(const Config& c) { return ron::to_string_pretty(c); }

template <class T>
void round_trip(const char* kind, const ron::Document& doc, std::string_view text) {
    T first;
    try {
        first = ron::decode<T>(doc.root, ron::context_of(doc));
    } catch (const ron::Error& e) {
        if (e.pos().line == 0 || e.pos().col == 0) die(kind, "error without a position", e.what(), text);
        return;
    }
    std::string written;
    try {
        written = saved(first);
    } catch (const ron::Error& e) {
        die(kind, "a value that was read could not be saved", e.what(), text);
    }
    T second;
    try {
        second = ron::from_str<T>(written);
    } catch (const ron::Error& e) {
        die(kind, "saved text does not read back", e.what(), written);
    }
    if (!(second == first)) die(kind, "value changed by a save and a reload", text, written);
    const std::string again = saved(second);
    if (again != written) die(kind, "saving is not stable", written, again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ron::Document doc;
    try {
        doc = ron::parse(text);
    } catch (const ron::Error&) {
        return 0;  // the reader itself is fuzzed by fuzz_ron
    }
    round_trip<GeographyData>("world-data file", doc, text);
    round_trip<Config>("configuration", doc, text);
    return 0;
}
