// Lenient UTF-8 decoding of arbitrary bytes: the conversions agree with each other and
// UTF::Read never walks past the terminator.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/UTF.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::u32string utf32 = rinto::UTF::ToUTF32(text);
    // Whatever was decoded encodes and decodes to itself.
    if (rinto::UTF::ToUTF32(rinto::UTF::ToUTF8(utf32)) != utf32) std::abort();
    // Decoded surrogate values make unpaired units, which the UTF-16 readers must survive.
    const std::u16string utf16 = rinto::UTF::ToUTF16(text);
    if (rinto::UTF::ToUTF8(rinto::UTF::ToUTF32(utf16)) != rinto::UTF::ToUTF8(utf16)) std::abort();

    // Read over the text up to its first NUL gives the same characters as the conversion of
    // that prefix, up to the first character 0 (an over-long form).
    const std::string prefix = text.substr(0, text.find('\0'));
    const std::u32string expected = rinto::UTF::ToUTF32(prefix);
    const char* cursor = prefix.c_str();
    const char* end = cursor + prefix.size();
    size_t n = 0;
    for (char32_t c; (c = rinto::UTF::Read(&cursor)) != 0; ++n) {
        if (cursor > end || n >= expected.size() || expected[n] != c) std::abort();
    }
    if (cursor > end || (n < expected.size() && expected[n] != 0)) std::abort();
    return 0;
}
