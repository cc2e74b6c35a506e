// Shift-JIS with the repertoire of Windows code page 932: conversion to and from UTF-16 and
// walking Shift-JIS strings. A character is one 16-bit value: a single byte, or
// lead << 8 | trail.
#pragma once

#include <string>

namespace rinto::SJIS {

// The character of a code; 0 when the code is outside the table. Codes below 0x20 map to
// themselves; codes that code page 932 leaves undefined give U+30FB.
char16_t ToUTF16(unsigned short code);
// A lead byte followed by anything but a trail byte is dropped with that byte, a lead byte at
// the end alone; a code without a character becomes U+203B (reference mark).
std::u16string ToUTF16(const std::string& sjis);

// The code of a unit, 0 when it has none; units below 0x20 map to themselves.
unsigned short FromUTF16(char16_t unit);
// Each unit is converted alone (so a surrogate pair gives two marks); a unit without a code
// becomes 0x81A6 (reference mark). Double-byte codes are written lead byte first.
std::string FromUTF16(const std::u16string& utf16);

bool IsLead(char byte);
bool IsTrail(char byte);

// Over NUL-terminated strings. A lead byte pairs with whatever byte follows it unless that is
// the NUL, so a trail byte that looks like ASCII ('\\' in 0x835C) is never taken alone.
// The character at text; a lead byte before the NUL is returned as the single byte.
int Peek(const char* text);
// The next character's position; the NUL does not move.
const char* Advance(const char* text);
// n characters on, stopping at the NUL.
const char* Advance(const char* text, unsigned n);
// The first position whose character is `character`, null when the string ends first. Finding
// 0 gives the terminator.
const char* Find(const char* text, int character);

}  // namespace rinto::SJIS
