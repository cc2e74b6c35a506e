#include <gtest/gtest.h>

#include <random>

#include "base/SJIS.h"
#include "base/Strings.h"

namespace rinto {
namespace {

TEST(StringsTest, SplitDropsEmptyPieces) {
    using Pieces = std::vector<std::string>;
    EXPECT_EQ(Split("a..b.", '.'), (Pieces{"a", "b"}));
    EXPECT_EQ(Split(".x", '.'), (Pieces{"x"}));
    EXPECT_EQ(Split("abc", '.'), (Pieces{"abc"}));
    EXPECT_EQ(Split("...", '.'), Pieces{});
    EXPECT_EQ(Split("", '.'), Pieces{});
}

TEST(StringsTest, CompareVersion) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"1.2", "1.2.0", 0},    {"2", "10", -1},    {"1.10", "1.9", 1}, {"1.0", "1", 0},
        {"1.2.3", "1.2.4", -1}, {"", "0.0", 0},     {"1..2", "1.2", 0}, {"01.5", "1.5", 0},
        {"1.0.1", "1", 1},      {"1.a", "1.b", -1}, {"3", "2.99", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        const int order = CompareVersion(c.a, c.b);
        EXPECT_EQ((order > 0) - (order < 0), c.sign);
        const int reverse = CompareVersion(c.b, c.a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign);
    }
}

struct WildcardCase {
    const char* pattern;
    const char* text;
    bool ignoreCase;
    bool multiByte;
    bool matches;
};

TEST(StringsTest, IsMatchWildcard) {
    const WildcardCase cases[] = {
        {"data0*.rom", "DATA0-RES.ROM", true, true, true},
        {"data0*.rom", "DATA0-RES.ROM", false, true, false},
        {"data0*.rom", "data0.rom", false, true, true},
        {"*", "", false, true, true},
        {"*", "anything", false, true, true},
        {"?", "", false, true, false},
        {"", "", false, true, true},
        {"", "a", false, true, false},
        {"a*", "", false, true, false},
        {"*.ogg", "voice/a01.ogg", false, true, true},
        {"*.ogg", "voice/a01.ogg.bak", false, true, false},
        {"a*b*c", "aXbYbZc", false, true, true},
        {"a*b*c", "aXbYbZ", false, true, false},
        {"**x", "abx", false, true, true},
        {"?b", "ab", false, true, true},
        // '?' takes one whole double-byte character in Shift-JIS mode, one byte otherwise.
        {"?", "\x82\xA0", false, true, true},
        {"?", "\x82\xA0", false, false, false},
        {"??", "\x82\xA0", false, false, true},
        // 0x835C ends in '\\'; a pattern '\\' must not match its trail.
        {"*\\", "\x83\x5C", false, true, false},
        {"*\\", "\x83\x5C", false, false, true},
        // A lead byte before '*' or '?' pairs with it, so that byte is no wildcard.
        {"\x81*",
         "\x81"
         "abc",
         false, true, false},
        {"\x81*", "\x81*", false, true, true},
        {"\x81*",
         "\x81"
         "abc",
         false, false, true},
        {"\x81?",
         "\x81"
         "A",
         false, true, false},
        {"\x81?",
         "\x81"
         "A",
         false, false, true},
        // Trails in the ASCII letter range are not folded: 0x8341 and 0x8361 are different.
        {"\x83\x41", "\x83\x61", true, true, false},
        {"\x83\x41", "\x83\x61", true, false, true},
        {"*\x83\x5C*",
         "ab\x83\x5C"
         "cd",
         true, true, true},
        // Only ASCII letters fold.
        {"[", "{", true, true, false},
        {"Z", "z", true, true, true},
    };
    for (const WildcardCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "pattern \"" << c.pattern << "\", text \"" << c.text << "\", ignoreCase "
                     << c.ignoreCase << ", multiByte " << c.multiByte);
        EXPECT_EQ(IsMatchWildcard(c.pattern, c.text, c.ignoreCase, c.multiByte), c.matches);
    }
}

// The matcher backtracks only to the latest star; this is the plain recursive definition,
// trying every split at every star.
bool ReferenceMatch(const char* p, const char* t, bool ignoreCase, bool multiByte) {
    auto get = [&](const char* s) { return multiByte ? SJIS::Peek(s) : int(static_cast<unsigned char>(*s)); };
    auto next = [&](const char* s) { return multiByte ? SJIS::Advance(s) : s + (*s != 0); };
    auto fold = [](int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    for (;;) {
        const int pc = get(p);
        if (pc == 0) return *t == 0;
        if (pc == '*') {
            for (;;) {
                if (ReferenceMatch(next(p), t, ignoreCase, multiByte)) return true;
                if (*t == 0) return false;
                t = next(t);
            }
        }
        if (*t == 0) return false;
        const int tc = get(t);
        if (pc != '?' && pc != tc && !(ignoreCase && fold(pc) == fold(tc))) return false;
        p = next(p);
        t = next(t);
    }
}

TEST(StringsTest, WildcardAgreesWithRecursiveDefinition) {
    // Pieces include double-byte characters whose trails look like 'A', 'a' and '\\', and a lead
    // byte that pairs with a following '*' or '?'.
    const char* pieces[] = {"a", "A", "b", "*", "?", "\x83\x41", "\x83\x61", "\x83\x5C", "\\", "\x81"};
    std::mt19937 random(9);
    auto make = [&](int maxPieces) {
        std::string s;
        const int n = int(random() % (maxPieces + 1));
        for (int i = 0; i < n; ++i) s += pieces[random() % 10];
        return s;
    };
    for (int round = 0; round < 20000; ++round) {
        const std::string pattern = make(5);
        std::string text = make(6);
        // Texts without wildcards, so that both sides see the same kind of string.
        for (char& c : text) {
            if (c == '*' || c == '?') c = 'b';
        }
        const bool ignoreCase = random() % 2 == 0;
        const bool multiByte = random() % 2 == 0;
        ASSERT_EQ(IsMatchWildcard(pattern, text, ignoreCase, multiByte),
                  ReferenceMatch(pattern.c_str(), text.c_str(), ignoreCase, multiByte))
            << "pattern \"" << pattern << "\", text \"" << text << "\", ignoreCase " << ignoreCase
            << ", multiByte " << multiByte;
    }
}

// Many stars over a long non-matching text finish at once instead of backtracking
// through every split.
TEST(StringsTest, WildcardWithManyStarsStaysFast) {
    const std::string text(5000, 'a');
    EXPECT_FALSE(IsMatchWildcard("*a*a*a*a*a*a*a*a*a*a*b", text, false));
    EXPECT_TRUE(IsMatchWildcard("*a*a*a*a*a*a*a*a*a*a*", text, false));
}

}  // namespace
}  // namespace rinto
