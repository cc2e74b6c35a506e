// A small in-memory font with round metrics, so that layout positions are exact: ascent 8,
// descent 2 (a font size of 10 maps font pixels 1:1), every glyph 10 pixels wide except the
// few listed in the source.
#pragma once

#include <memory>

#include "graphics/Font.h"

namespace rinto::test {

std::unique_ptr<Font> MakeTestFont(bool compress = false);

}  // namespace rinto::test
