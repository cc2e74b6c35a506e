/*
 * Gathers the code points a font is to contain, from a built-in set, a list of ranges or a text
 * file. AddRanges and AddCharsOfFile merge into the caller's set, so several options add up and
 * duplicates disappear. When AddRanges fails, the items before the bad one have already been
 * added; AddCharsOfFile fails only without having added anything.
 */
#include "fnt/FontCharset.h"

#include <cstdio>
#include <cstdlib>

#include "ToolFiles.h"
#include "base/SJIS.h"
#include "base/Strings.h"
#include "base/UTF.h"

namespace rinto::tool {
namespace {

constexpr char16_t kUndefined = 0x30FB;        // what the code page table holds for unassigned codes
constexpr unsigned short kMiddleDot = 0x8145;  // the code that really is U+30FB

bool IsPrivateUse(char32_t code) {
    return code >= 0xE000 && code <= 0xF8FF;
}

// Six digits are enough for 10FFFF, and the limit keeps strtoul from overflowing. "U+" without
// digits keeps its prefix and fails, as "U" is no hexadecimal digit.
bool ParseCode(const std::string& text, char32_t* code) {
    std::string digits = text;
    if (digits.size() > 2 && (digits[0] == 'U' || digits[0] == 'u') && digits[1] == '+')
        digits = digits.substr(2);
    if (digits.empty() || digits.size() > 6) return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(digits.c_str(), &end, 16);
    if (*end != '\0' || value > 0x10FFFF) return false;
    *code = static_cast<char32_t>(value);
    return true;
}

}  // namespace

std::set<char32_t> FontCharset::Default() {
    std::set<char32_t> set;
    for (char32_t c = 0x20; c <= 0x7E; ++c) set.insert(c);
    for (char32_t c = 0xFF61; c <= 0xFF9F; ++c) set.insert(c);
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        // Lead bytes of double-byte codes are 81 to 9F and E0 to FC; the bytes between them
        // include the single-byte half-width katakana.
        if (lead > 0x9F && lead < 0xE0) continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            // 7F is not used as a trail byte in Shift-JIS.
            if (trail == 0x7F) continue;
            const unsigned short code = static_cast<unsigned short>(lead << 8 | trail);
            const char16_t unit = SJIS::ToUTF16(code);
            if (unit == 0 || IsPrivateUse(unit)) continue;
            if (unit == kUndefined && code != kMiddleDot) continue;
            set.insert(unit);
        }
    }
    return set;
}

bool FontCharset::AddRanges(const std::string& list, std::set<char32_t>* set, std::string* error) {
    for (const std::string& item : Split(list, ',')) {
        if (item == "default") {
            const std::set<char32_t> defaults = Default();
            set->insert(defaults.begin(), defaults.end());
            continue;
        }
        const std::size_t dash = item.find('-');
        char32_t first = 0;
        char32_t last = 0;
        // For a single code the comma expression copies `first` to `last` and yields true, so "41"
        // becomes the range 41 to 41.
        const bool ok = dash == std::string::npos ? ParseCode(item, &first) && (last = first, true)
                                                  : ParseCode(item.substr(0, dash), &first) &&
                                                        ParseCode(item.substr(dash + 1), &last);
        if (!ok || last < first) {
            *error = "bad range '" + item + "' (expected hexadecimal code points like 3000-30FF)";
            return false;
        }
        // ParseCode caps `last` at 10FFFF, so the increment cannot wrap around and the loop ends.
        for (char32_t c = first; c <= last; ++c) set->insert(c);
    }
    return true;
}

bool FontCharset::AddCharsOfFile(const std::string& path, std::set<char32_t>* set, std::string* error) {
    std::string text;
    std::string problem = InputPathProblem(path);
    if (problem.empty() && ReadWholeFile(path, &text) != FILE_OK) problem = "a read failed";
    if (!problem.empty()) {
        *error = "cannot read '" + path + "': " + problem;
        return false;
    }
    // Editors mark UTF-8 files with a byte order mark; it is no character of the text.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    const std::u32string chars = UTF::ToUTF32(text);
    // The decoder skips what is not UTF-8, so only a file that is comes back unchanged.
    if (UTF::ToUTF8(chars) != text) {
        *error = "'" + path + "' is not UTF-8 text";
        return false;
    }
    bool any = false;
    for (char32_t c : chars) {
        // Line breaks and tabs separate characters in the file but need no glyph.
        if (c < 0x20 || c == 0x7F) continue;
        set->insert(c);
        any = true;
    }
    // Reached by an empty file as well as by one with nothing but line breaks.
    if (!any) {
        *error = "'" + path + "' holds no characters";
        return false;
    }
    return true;
}

}  // namespace rinto::tool
