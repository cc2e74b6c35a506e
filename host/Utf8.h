// UTF-8 text as the host's widgets and rasterisers take it. Any thread.
#pragma once

#include <string>
#include <vector>

namespace host {

// Splits UTF-8 into code points; malformed or overlong sequences give U+FFFD.
std::vector<char32_t> DecodeUtf8(const std::string& text);

}  // namespace host
