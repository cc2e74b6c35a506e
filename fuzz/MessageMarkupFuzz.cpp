// Markup parsing and message layout on arbitrary text: no crash, no endless loop, and the
// commands come out sorted by time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/Font.h"
#include "graphics/FontFile.h"
#include "message/MessageLayerLayouter.h"
#include "message/MessageTextParser.h"

namespace {

// Every code point below 0x3100 shares one 8 × 8 glyph; enough for layout, which reads advances.
const rinto::Font& TestFont() {
    // Built on the first input and shared by all later ones, since filling the table for each
    // input would slow the run.
    static const rinto::Font font = [] {
        using rinto::FontFile;
        // Room for the tables and a single glyph record; the bitmap bytes stay zero.
        std::vector<uint8_t> file(FontFile::kRecordsOffset + FontFile::kGlyphHeaderBytes +
                                  FontFile::LevelBytes(8, 8));
        FontFile::WriteU16(&file[FontFile::kAscentOffset], 8);
        FontFile::WriteU16(&file[FontFile::kDescentOffset], 2);
        // All 12544 entries hold the same offset, four bytes each.
        for (uint32_t code = 0; code < 0x3100; ++code) {
            FontFile::WriteU32(&file[FontFile::kOffsetTableOffset + code * 4], FontFile::kRecordsOffset);
        }
        FontFile::GlyphHeader header;
        header.bearingY = 8;
        header.boxWidth = header.boxHeight = 8;
        header.advance = 10;
        header.bitmapWidth = header.bitmapHeight = 8;
        FontFile::WriteGlyphHeader(header, &file[FontFile::kRecordsOffset]);
        return rinto::Font(file.data(), static_cast<unsigned>(file.size()));
    }();
    return font;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Two bytes are settings and the rest is text, so an input of exactly two bytes lays out an
    // empty message.
    if (size < 2) return 0;
    rinto::MessageTextLayouter::Config config;
    config.width = static_cast<float>(data[0] % 200);  // narrow and zero widths included
    // One byte drives several settings: 0x75 gives align 2, rubySpace 1, wordWrap 0, kinsoku 0 and
    // layout 1. Bit 0x40 is also the low bit of the layout, so kinsoku is on only with layouts 0
    // and 2.
    config.align = data[1] % 5;
    config.fontSize = 10;
    config.rubySpace = data[1] & 0x10 ? 1 : 0;
    config.wordWrap = data[1] & 0x20 ? 0 : 1;
    config.kinsoku = data[1] & 0x40 ? 0 : 1;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    rinto::MessageLayer::Layouter layouter(static_cast<rinto::MessageLayer::LAYOUT>(data[1] >> 6),
                                           &TestFont(), config, rinto::MessageTextLayouter::DefaultParam{});
    rinto::MessageTextParser(text, nullptr).Parse(&layouter);
    const auto& commands = layouter.GetCommands();
    // Starting at 1 lets empty and single-command lists pass, and equal times count as sorted.
    for (size_t i = 1; i < commands.size(); ++i) {
        if (commands[i - 1]->time > commands[i]->time) std::abort();
    }
    return 0;
}
