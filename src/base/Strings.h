// Small string helpers: splitting, version comparison and wildcard matching.
#pragma once

#include <string>
#include <vector>

namespace rinto {

// The pieces between occurrences of separator; empty pieces are never produced, so leading,
// trailing and doubled separators vanish and an empty text gives no piece.
std::vector<std::string> Split(const std::string& text, char separator);

// printf into a string of any length.
std::string StringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Compares dotted versions piece by piece, numerically for digit pieces: a missing piece
// counts as "0" and the shorter piece is padded with leading '0', so 1.10 > 1.9 and 1.0 == 1.
// Negative, 0 or positive.
int CompareVersion(const std::string& a, const std::string& b);

// '*' matches any run of characters, '?' exactly one. With ignoreCase, ASCII letters match
// regardless of case; every other character must be equal. With multiByte the pattern and the
// text are walked as Shift-JIS characters, so a trail byte is never taken as a wildcard or a
// letter; otherwise byte by byte.
bool IsMatchWildcard(const char* pattern, const char* text, bool ignoreCase, bool multiByte = true);
bool IsMatchWildcard(const std::string& pattern, const std::string& text, bool ignoreCase,
                     bool multiByte = true);

}  // namespace rinto
