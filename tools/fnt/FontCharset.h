// Character sets for the font builder.
#pragma once

#include <set>
#include <string>

namespace rinto::tool {

class FontCharset {
public:
    // ASCII, the half-width katakana and every character that code page 932 maps (JIS X 0208
    // with the vendor rows), which covers everything a Shift-JIS scenario can say and what the
    // markup parser turns half-width text into. User-defined codes are left out.
    static std::set<char32_t> Default();

    // Adds "20-7E,3000-30FF,FF01,default": hexadecimal code points (an optional "U+" prefix)
    // and ranges, and the word "default" for the default set. False with `error` set for a
    // malformed list.
    static bool AddRanges(const std::string& list, std::set<char32_t>* set, std::string* error);
    // Adds every character of a UTF-8 text file except control codes. False with `error` set for
    // a file that cannot be read, is not UTF-8 or holds no character to add.
    static bool AddCharsOfFile(const std::string& path, std::set<char32_t>* set, std::string* error);
};

}  // namespace rinto::tool
