// Address texts from anywhere (files, the command line, the player) must never crash the reader,
// and whatever reads as an address must write back to a text that reads to the same address.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "world/base/address.h"
#include "world/base/word.h"

using brennic::Address;
using brennic::Word;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (const auto word = Word::from_latin(text)) {
        const unsigned __int128 n = word->to_number();
        if (Word::from_number(n).to_number() != n) std::abort();
        (void)word->to_english();
    }

    const auto address = Address::from_latin(text);
    if (!address) return 0;
    for (const auto level : address->levels)
        if (level == 0) std::abort();
    const std::string latin = address->to_latin();
    const auto again = Address::from_latin(latin);
    if (!again || *again != *address) std::abort();
    if (again->to_latin() != latin) std::abort();
    (void)brennic::room_path(*address);
    (void)address->character_name().to_english();
    return 0;
}
