// Conversions among UTF-8, UTF-16 and UTF-32.
//
// UTF-8 is decoded leniently: stray continuation bytes are skipped, a sequence broken by a
// byte outside 0x80-0xBF is dropped together with that byte, and over-long forms and
// surrogate values are not rejected. The 5- and 6-byte forms are read and written.
#pragma once

#include <string>

namespace rinto::UTF {

std::u16string ToUTF16(const std::string& utf8);
std::u32string ToUTF32(const std::string& utf8);

// A high surrogate followed by a low one is one code point; a high surrogate followed by any
// other unit is dropped with that unit, and at the end alone; a lone low surrogate passes.
std::string ToUTF8(const std::u16string& utf16);
std::u32string ToUTF32(const std::u16string& utf16);

// Code points above 0x7FFFFFFF have no UTF-8 form and are dropped.
std::string ToUTF8(const std::u32string& utf32);
// Code points above 0x10FFFF have no UTF-16 form and are dropped.
std::u16string ToUTF16(const std::u32string& utf32);

// Over a NUL-terminated string. Read returns the next code point and moves the cursor past it,
// skipping invalid sequences; at the terminator it returns 0 and leaves the cursor there.
char32_t Read(const char** cursor);
char32_t Peek(const char* text);
const char* Advance(const char* text);

}  // namespace rinto::UTF
