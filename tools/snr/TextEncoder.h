// UTF-8 source text to the Shift-JIS bytes the scenario stores. Message texts also get the
// half-width forms that the message parser maps back (hiragana, 。「」、…, ！ and ？, the
// ideographic space), so a message costs one byte per such character; markup is kept as
// written, and the arguments of @b, @v and the character after '@' or '%' are never mapped,
// because the parser reads them unmapped.
#pragma once

#include <string>

namespace rinto::tool::snr {

class TextEncoder {
public:
    // False when a character has no Shift-JIS code, or is a half-width form in the mapped
    // part of a message text (the parser would show another character); `badIndex` is then
    // its position, in code points, within the text.
    static bool Encode(const std::string& utf8, bool message, std::string& sjis, size_t& badIndex);
    // The half-width stand-in of a character in message text, or the character itself.
    static char32_t ZenToHan(char32_t c);
    // True for the codes the message parser replaces (U+FF61..U+FF9F and U+F8F0).
    static bool IsHalfWidthForm(char32_t c);
};

}  // namespace rinto::tool::snr
