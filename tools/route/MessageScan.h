// What a message text holds for the route tester, read by the game's own markup parser: the
// voices its `@v` markup plays and the characters a player reads (markup gone, half-width
// forms shown as the window shows them).
#pragma once

#include <string>
#include <vector>

namespace rinto::tool::route {

struct MessageScan {
    std::vector<std::string> voices;  // UTF-8, as written after @v
    std::u32string text;

    // `sjis` is a scenario string; null reads as empty.
    static MessageScan Of(const char* sjis);
    // The text's first `count` characters in UTF-8, "..." after them when there are more.
    std::string Excerpt(size_t count) const;
};

}  // namespace rinto::tool::route
