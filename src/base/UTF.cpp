#include "base/UTF.h"

#include "base/Types.h"

namespace rinto::UTF {
namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one item starting at p, which must be before end. Returns the code point, or kInvalid
// for a skipped byte or a broken sequence; p is moved past everything consumed. When
// nulTerminated is set, a NUL inside a sequence ends it without being consumed, so the cursor
// never passes the terminator.
template <bool nulTerminated>
inline char32_t DecodeOne(const u8*& p, const u8* end) {
    const u8 lead = *p++;
    int extra;
    char32_t c;
    if (lead < 0x80) {
        return lead;
    } else if (lead < 0xC0) {
        return kInvalid;
    } else if (lead < 0xE0) {
        extra = 1;
        c = lead & 0x1F;
    } else if (lead < 0xF0) {
        extra = 2;
        c = lead & 0x0F;
    } else if (lead < 0xF8) {
        extra = 3;
        c = lead & 0x07;
    } else if (lead < 0xFC) {
        extra = 4;
        c = lead & 0x03;
    } else if (lead < 0xFE) {
        extra = 5;
        c = lead & 0x01;
    } else {
        return lead & 0x7F;
    }
    for (; extra > 0; --extra) {
        if (nulTerminated ? *p == 0 : p == end) return kInvalid;
        const u8 next = *p++;
        if ((next & 0xC0) != 0x80) return kInvalid;
        c = (c << 6) | (next & 0x3F);
    }
    return c;
}

template <typename String>
String DecodeUTF8(const std::string& utf8) {
    String out;
    out.reserve(utf8.size());
    const u8* p = reinterpret_cast<const u8*>(utf8.data());
    const u8* end = p + utf8.size();
    while (p != end) {
        // ASCII runs are the common case in scripts and paths.
        if (*p < 0x80) {
            out.push_back(typename String::value_type(*p++));
            continue;
        }
        const char32_t c = DecodeOne<false>(p, end);
        if (c == kInvalid) continue;
        if constexpr (sizeof(typename String::value_type) == 2) {
            if (c >= 0x10000) {
                if (c > 0x10FFFF) continue;
                out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
                out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
                continue;
            }
        }
        out.push_back(typename String::value_type(c));
    }
    return out;
}

// Calls emit(code point) for each code point of the UTF-16 text.
template <typename Emit>
inline void DecodeUTF16(const std::u16string& utf16, Emit emit) {
    const size_t n = utf16.size();
    for (size_t i = 0; i < n; ++i) {
        const char16_t unit = utf16[i];
        if (unit < 0xD800 || unit > 0xDBFF) {
            emit(char32_t(unit));
            continue;
        }
        if (i + 1 == n) break;
        const char16_t low = utf16[++i];
        if (low >= 0xDC00 && low <= 0xDFFF) {
            emit(0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
        }
    }
}

// Writes the UTF-8 form of c at out and returns the end; at most 6 bytes.
inline char* PutUTF8(char* out, char32_t c) {
    if (c < 0x80) {
        *out++ = char(c);
        return out;
    }
    int extra;
    u8 leadBits;
    if (c < 0x800) {
        extra = 1;
        leadBits = 0xC0;
    } else if (c < 0x10000) {
        extra = 2;
        leadBits = 0xE0;
    } else if (c < 0x200000) {
        extra = 3;
        leadBits = 0xF0;
    } else if (c < 0x4000000) {
        extra = 4;
        leadBits = 0xF8;
    } else if (c < 0x80000000) {
        extra = 5;
        leadBits = 0xFC;
    } else {
        return out;
    }
    *out++ = char(leadBits | (c >> (6 * extra)));
    for (int shift = 6 * (extra - 1); shift >= 0; shift -= 6) *out++ = char(0x80 | ((c >> shift) & 0x3F));
    return out;
}

}  // namespace

std::u16string ToUTF16(const std::string& utf8) {
    return DecodeUTF8<std::u16string>(utf8);
}

std::u32string ToUTF32(const std::string& utf8) {
    return DecodeUTF8<std::u32string>(utf8);
}

std::string ToUTF8(const std::u16string& utf16) {
    // A unit takes at most 3 bytes, a surrogate pair 4.
    std::string out(utf16.size() * 3, '\0');
    char* end = out.data();
    DecodeUTF16(utf16, [&end](char32_t c) { end = PutUTF8(end, c); });
    out.resize(size_t(end - out.data()));
    return out;
}

std::u32string ToUTF32(const std::u16string& utf16) {
    std::u32string out;
    out.reserve(utf16.size());
    DecodeUTF16(utf16, [&out](char32_t c) { out.push_back(c); });
    return out;
}

std::string ToUTF8(const std::u32string& utf32) {
    std::string out(utf32.size() * 6, '\0');
    char* end = out.data();
    for (char32_t c : utf32) end = PutUTF8(end, c);
    out.resize(size_t(end - out.data()));
    return out;
}

std::u16string ToUTF16(const std::u32string& utf32) {
    std::u16string out;
    out.reserve(utf32.size());
    for (char32_t c : utf32) {
        if (c < 0x10000) {
            out.push_back(char16_t(c));
        } else if (c <= 0x10FFFF) {
            out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        }
    }
    return out;
}

char32_t Read(const char** cursor) {
    const u8* p = reinterpret_cast<const u8*>(*cursor);
    char32_t c = 0;
    while (*p != 0) {
        c = DecodeOne<true>(p, nullptr);
        if (c != kInvalid) break;
        c = 0;
    }
    *cursor = reinterpret_cast<const char*>(p);
    return c;
}

char32_t Peek(const char* text) {
    return Read(&text);
}

const char* Advance(const char* text) {
    Read(&text);
    return text;
}

}  // namespace rinto::UTF
