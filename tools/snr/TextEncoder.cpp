/*
 * Turns UTF-8 into Shift-JIS one code point at a time. For message text a small state machine
 * first tells plain text from markup, and just the plain characters go through the half-width
 * mapping; the code conversion that follows is shared. Other text skips the state machine, so its
 * half-width characters are accepted as they are.
 */
#include "snr/TextEncoder.h"

#include "base/SJIS.h"
#include "base/UTF.h"

namespace rinto::tool::snr {
namespace {

// The 45 hiragana that U+FF71..U+FF9D stand for, in order.
const char16_t kKana[] =
    u"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわん";

}  // namespace

// Characters outside the regular sequence come from the switch; the other hiragana are found by
// their position in kKana. か is at index 5, so it becomes 0xFF71 + 5 = 0xFF76.
char32_t TextEncoder::ZenToHan(char32_t c) {
    switch (c) {
        case U'\u3002':
            return 0xFF61;  // 。
        case U'\u300C':
            return 0xFF62;  // 「
        case U'\u300D':
            return 0xFF63;  // 」
        case U'\u3001':
            return 0xFF64;  // 、
        case U'\u2026':
            return 0xFF65;  // …
        case U'\u3092':
            return 0xFF66;  // を
        case U'\u3041':
            return 0xFF67;
        case U'\u3043':
            return 0xFF68;
        case U'\u3045':
            return 0xFF69;
        case U'\u3047':
            return 0xFF6A;
        case U'\u3049':
            return 0xFF6B;
        case U'\u3083':
            return 0xFF6C;
        case U'\u3085':
            return 0xFF6D;
        case U'\u3087':
            return 0xFF6E;
        case U'\u3063':
            return 0xFF6F;  // っ
        case U'\u30FC':
            return 0xFF70;  // ー
        case U'\uFF01':
            return 0xFF9E;  // ！
        case U'\uFF1F':
            return 0xFF9F;  // ？
        case U'\u3000':
            return 0xF8F0;  // ideographic space, stored as the single byte 0xA0
        default:
            break;
    }
    for (int i = 0; i < 45; ++i) {
        if (c == kKana[i]) return 0xFF71 + static_cast<char32_t>(i);
    }
    return c;
}

bool TextEncoder::IsHalfWidthForm(char32_t c) {
    return (c >= 0xFF61 && c <= 0xFF9F) || c == 0xF8F0;
}

bool TextEncoder::Encode(const std::string& utf8, bool message, std::string& sjis, size_t& badIndex) {
    const std::u32string text = UTF::ToUTF32(utf8);
    sjis.clear();
    // Markup state: after '@' the command letter; after @b or @v the argument up to '.'.
    enum { TEXT, COMMAND, ARGUMENT, PERCENT } state = TEXT;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (message) {
            switch (state) {
                case TEXT:
                    if (c == U'@')
                        state = COMMAND;
                    else if (c == U'%')
                        state = PERCENT;
                    else if (IsHalfWidthForm(c)) {
                        badIndex = i;
                        return false;
                    } else {
                        c = ZenToHan(c);
                    }
                    break;
                case COMMAND:
                    // Only @b and @v carry an argument; after another letter the next character is
                    // plain text again. In "@b3.あ" the 3 and the dot stay and あ is mapped.
                    state = (c == U'b' || c == U'v') ? ARGUMENT : TEXT;
                    break;
                case ARGUMENT:
                    if (c == U'.') state = TEXT;
                    break;
                case PERCENT:
                    state = TEXT;
                    break;
            }
        }
        // The cast to char16_t below would cut off the higher bits and encode a different
        // character.
        if (c > 0xFFFF) {
            badIndex = i;
            return false;
        }
        const unsigned short code = SJIS::FromUTF16(static_cast<char16_t>(c));
        // Code 0 means no Shift-JIS equivalent, except for U+0000 itself, whose code really is 0.
        if (code == 0 && c != 0) {
            badIndex = i;
            return false;
        }
        // Lead byte first: 0x8ABF is stored as 8A BF, while 0xB1 takes a single byte.
        if (code >= 0x100) sjis += static_cast<char>(code >> 8);
        sjis += static_cast<char>(code & 0xFF);
    }
    return true;
}

}  // namespace rinto::tool::snr
