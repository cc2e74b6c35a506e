// Shift-JIS decoding and walking of arbitrary bytes: walks stay inside the string and a
// converted text survives another round trip unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/SJIS.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::u16string once = rinto::SJIS::ToUTF16(rinto::SJIS::FromUTF16(rinto::SJIS::ToUTF16(text)));
    const std::u16string twice = rinto::SJIS::ToUTF16(rinto::SJIS::FromUTF16(once));
    if (once != twice) std::abort();

    const char* p = text.c_str();
    const size_t nul = text.find('\0');
    const char* end = p + (nul == std::string::npos ? size : nul);
    while (*p != 0) {
        const char* next = rinto::SJIS::Advance(p);
        if (next <= p || next > end) std::abort();
        p = next;
    }
    if (rinto::SJIS::Advance(p) != p) std::abort();
    const char* found =
        rinto::SJIS::Find(text.c_str(), size > 0 ? rinto::SJIS::Peek(text.c_str() + size / 2) : 'x');
    if (found != nullptr && (found < text.c_str() || found > end)) std::abort();
    return 0;
}
