/*
 * Decodes UTF-8 in one pass that cannot fail: the lead byte gives the length, continuation bytes
 * add six bits each, and bad input becomes U+FFFD.
 */
#include "host/Utf8.h"

namespace host {

std::vector<char32_t> DecodeUtf8(const std::string& text) {
    std::vector<char32_t> out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        int length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        }
        // Length is still 0 for a stray continuation byte; the size test keeps the loop from
        // reading past a cut-off sequence.
        bool valid = length > 0 && i + length <= size;
        for (int k = 1; valid && k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) valid = false;
            code = code << 6 | (bytes[i + k] & 0x3F);
        }
        // Smallest code that needs each length: C0 80 gives 0 in two bytes, below 0x80, and is
        // refused.
        static const char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid && (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
            valid = false;
        if (!valid) {
            out.push_back(U'\uFFFD');
            // Skips one byte only, so E3 41 gives U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(code);
        i += static_cast<size_t>(length);
    }
    return out;
}

}  // namespace host
