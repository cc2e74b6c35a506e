/*
 * Converts between Shift-JIS and UTF-16 by table lookup and steps through Shift-JIS text. The
 * string converters split or join bytes and hand each code to the single-character overloads,
 * whose 0 result they turn into a reference mark unless the input itself was NUL. The pointer
 * functions build on Peek and Advance, which must agree on when two bytes form one character.
 */
#include "base/SJIS.h"

#include "base/SJISTables.h"
#include "base/Types.h"

namespace rinto::SJIS {
namespace {

constexpr char16_t kReferenceMarkUTF16 = 0x203B;
constexpr unsigned short kReferenceMarkSJIS = 0x81A6;

inline bool IsLeadByte(u8 b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
inline bool IsTrailByte(u8 b) {
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

}  // namespace

char16_t ToUTF16(unsigned short code) {
    if (code < 0x20) return char16_t(code);
    if (code < 0x80) return SJISTables::kDecode[code - 0x20];
    // The decode table leaves out 0x80 to 0x9F, so index 96 (code 0xA0) directly follows index 95
    // (code 0x7F).
    if (code >= 0xA0 && code <= 0xDF) return SJISTables::kDecode[code - 0x40];
    const u8 lead = u8(code >> 8);
    const u8 trail = u8(code);
    if (!IsLeadByte(lead) || !IsTrailByte(trail)) return 0;
    const int block = lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31;
    // After 160 single-byte entries, each lead byte owns 188 trails; 0x7F is no trail, so later
    // ones shift down by one. For 0x835C the block is 2 and the index 160 + 376 + 28 = 564.
    return SJISTables::kDecode[160 + block * 188 + (trail - 0x40) - (trail >= 0x80 ? 1 : 0)];
}

std::u16string ToUTF16(const std::string& sjis) {
    // Each unit written consumes at least one byte, so the input length is enough room, and the
    // resize at the end trims the rest.
    std::u16string out(sjis.size(), u'\0');
    char16_t* put = out.data();
    const u8* p = reinterpret_cast<const u8*>(sjis.data());
    const u8* end = p + sjis.size();
    while (p != end) {
        unsigned short code = *p++;
        if (IsLeadByte(u8(code))) {
            if (p == end) break;
            const u8 trail = *p++;
            if (!IsTrailByte(trail)) continue;
            code = (unsigned short)(code << 8 | trail);
        }
        const char16_t c = ToUTF16(code);
        *put++ = c == 0 && code != 0 ? kReferenceMarkUTF16 : c;
    }
    out.resize(size_t(put - out.data()));
    return out;
}

unsigned short FromUTF16(char16_t unit) {
    if (unit < 0x20) return unit;
    // The upper bits pick a block of 32 units and the low five the entry: 0x203B looks up index
    // 257, then entry 27. A negative index marks a range with no codes.
    const int block = SJISTables::kEncodeIndex[unit >> 5];
    if (block < 0) return 0;
    return SJISTables::kEncodeBlocks[block][unit & 31];
}

std::string FromUTF16(const std::u16string& utf16) {
    std::string out(utf16.size() * 2, '\0');
    char* put = out.data();
    for (char16_t unit : utf16) {
        unsigned short code = FromUTF16(unit);
        if (code == 0 && unit != 0) code = kReferenceMarkSJIS;
        if (code >= 0x100) *put++ = char(code >> 8);
        *put++ = char(code);
    }
    out.resize(size_t(put - out.data()));
    return out;
}

bool IsLead(char byte) {
    return IsLeadByte(u8(byte));
}

bool IsTrail(char byte) {
    return IsTrailByte(u8(byte));
}

int Peek(const char* text) {
    const u8 b = u8(text[0]);
    if (IsLeadByte(b) && text[1] != 0) return b << 8 | u8(text[1]);
    return b;
}

const char* Advance(const char* text) {
    if (text[0] == 0) return text;
    if (IsLeadByte(u8(text[0])) && text[1] != 0) return text + 2;
    return text + 1;
}

const char* Advance(const char* text, unsigned n) {
    for (; n > 0 && *text != 0; --n) text = Advance(text);
    return text;
}

const char* Find(const char* text, int character) {
    for (;;) {
        if (Peek(text) == character) return text;
        if (*text == 0) return nullptr;
        text = Advance(text);
    }
}

}  // namespace rinto::SJIS
