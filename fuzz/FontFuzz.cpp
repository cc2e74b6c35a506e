// The FNT reader on arbitrary bytes: every record lookup and decode must stay inside the file
// and the destination.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "graphics/Font.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rinto::fuzz::SilenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rinto::Font font(data, static_cast<unsigned>(size));
    if (!font) return 0;
    std::vector<uint8_t> bits;
    // The codes whose offset entries the input's first bytes after the header decide.
    for (char32_t code :
         {char32_t(0), char32_t(1), char32_t(0x41), char32_t(0x3042), char32_t(0xFFFF), char32_t(0x1F600)}) {
        rinto::Font::GlyphInfo info;
        if (!font.GetGlyphInfo(info, code)) continue;
        bits.assign(info.bitsBytes, 0);
        font.GetGlyphBits(bits.data(), code);
    }
    return 0;
}
