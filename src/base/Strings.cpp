/*
 * Formats, splits, compares and matches text. CompareVersion relies on Split for its pieces, so
 * doubled or outer dots do not affect the order. The wildcard matcher reads both strings through a
 * Cursor, which hides whether a character is one byte or a Shift-JIS pair.
 */
#include "base/Strings.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/SJIS.h"

namespace rinto {
namespace {

inline int FoldCase(int c) {
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// In both modes Next stays put at the NUL, so a walk cannot run past the end.
struct Cursor {
    bool multiByte;
    int Get(const char* p) const { return multiByte ? SJIS::Peek(p) : static_cast<unsigned char>(*p); }
    const char* Next(const char* p) const { return multiByte ? SJIS::Advance(p) : p + (*p != 0); }
};

}  // namespace

std::string StringFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures. It uses up its argument list, hence the copy; the second pass
    // writes with the original.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        // vsnprintf also writes a terminating NUL, so the buffer is one larger until pop_back
        // removes it.
        text.resize(size_t(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.pop_back();
    }
    va_end(args);
    return text;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

int CompareVersion(const std::string& a, const std::string& b) {
    std::vector<std::string> left = Split(a, '.');
    std::vector<std::string> right = Split(b, '.');
    while (left.size() < right.size()) left.push_back("0");
    while (right.size() < left.size()) right.push_back("0");
    for (size_t i = 0; i < left.size(); ++i) {
        std::string& l = left[i];
        std::string& r = right[i];
        if (l.size() < r.size()) l.insert(0, r.size() - l.size(), '0');
        if (r.size() < l.size()) r.insert(0, l.size() - r.size(), '0');
        // With equal lengths, byte order is numeric order for digits: for 1.10 against 1.9 the
        // second pieces become "10" and "09", giving 1.
        const int order = std::memcmp(l.data(), r.data(), l.size());
        if (order != 0) return order < 0 ? -1 : 1;
    }
    return 0;
}

// On a mismatch, or when the pattern ends before the text, the latest star takes one more
// character and matching resumes just after it. With "*ab" on "aab", the 'b' fails against the
// second 'a', the star absorbs the first 'a', and "ab" then matches.
bool IsMatchWildcard(const char* pattern, const char* text, bool ignoreCase, bool multiByte) {
    const Cursor cursor{multiByte};
    // Backtracking to the latest star alone is enough: an earlier star could only absorb text
    // that the latest one can absorb as well. This keeps the match linear in practice instead
    // of exponential in the number of stars.
    const char* starPattern = nullptr;
    const char* starText = nullptr;
    const char* p = pattern;
    const char* t = text;
    for (;;) {
        const int pc = cursor.Get(p);
        if (pc == '*') {
            p = cursor.Next(p);
            starPattern = p;
            starText = t;
            continue;
        }
        const int tc = cursor.Get(t);
        if (pc == 0) {
            if (tc == 0) return true;
        } else if (tc != 0 && (pc == '?' || pc == tc || (ignoreCase && FoldCase(pc) == FoldCase(tc)))) {
            p = cursor.Next(p);
            t = cursor.Next(t);
            continue;
        }
        // Once the star's start has reached the end of the text it has nothing left to absorb, so
        // the match fails.
        if (starPattern == nullptr || *starText == 0) return false;
        starText = cursor.Next(starText);
        p = starPattern;
        t = starText;
    }
}

bool IsMatchWildcard(const std::string& pattern, const std::string& text, bool ignoreCase, bool multiByte) {
    return IsMatchWildcard(pattern.c_str(), text.c_str(), ignoreCase, multiByte);
}

}  // namespace rinto
