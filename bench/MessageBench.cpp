// Message layout and glyph cache costs: one layout runs per message on the main thread, and every
// first use of a character uploads a texture.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "fnt/FontBuilder.h"
#include "graphics/Font.h"
#include "graphics/FontTexture.h"
#include "host/OffscreenContext.h"
#include "message/MessageLayerLayouter.h"
#include "message/MessageTextParser.h"

namespace {

using namespace rinto;

// A font the size of the system font: 52 pixels, 64 × 64 bitmaps, compressed like the real one.
std::unique_ptr<Font> MakeFont(char32_t first, char32_t last) {
    tool::FontBuilder builder(52, 46, 6);
    std::string error;
    for (char32_t code = first; code <= last; ++code) {
        tool::FontBuilder::Glyph glyph;
        glyph.code = code;
        glyph.bearingY = 44;
        glyph.boxWidth = glyph.boxHeight = 48;
        glyph.advance = 52;
        glyph.coverage.resize(48 * 48);
        for (size_t i = 0; i < glyph.coverage.size(); ++i) glyph.coverage[i] = static_cast<u8>((i * code) % 251);
        builder.AddGlyph(glyph, &error);
    }
    const std::vector<u8> file = builder.Build(true);
    return std::make_unique<Font>(file.data(), static_cast<unsigned>(file.size()));
}

// About 200 visible characters: a name, two paragraphs, ruby, a click wait, a voice and a quote.
std::string MakeMessage() {
    std::string text = "ナマエ@r@vvoice01.「";
    const char* body = "あいうえおかきくけこさしすせそたちつてとなにぬねの";
    for (int i = 0; i < 4; ++i) {
        text += body;
        text += "@b";
        text += "よみがな.@<ルビ@>、";
        if (i == 1) text += "@k";
    }
    text += "」@r";
    for (int i = 0; i < 2; ++i) text += body;
    text += "。";
    return text;
}

void BM_LayoutMessageWithRuby(benchmark::State& state) {
    auto font = MakeFont(0x3000, 0x30FF);
    MessageTextLayouter::Config config;
    config.width = 1520;
    config.lineSpacing = 2;
    config.fontSize = 52;
    config.rubySpace = 1;
    MessageLayer::Layouter layouter(MessageLayer::LAYOUT_WINDOW0, font.get(), config, {999, 70, 200});
    const std::string message = MakeMessage();
    size_t chars = 0;
    for (auto _ : state) {
        MessageTextParser parser(message, nullptr);
        parser.Parse(&layouter);
        chars = layouter.GetCommands().size();
        benchmark::DoNotOptimize(layouter.GetCommands().data());
    }
    state.counters["commands"] = static_cast<double>(chars);
}
BENCHMARK(BM_LayoutMessageWithRuby)->Unit(benchmark::kMicrosecond);

std::unique_ptr<host::OffscreenContext> MakeContext(benchmark::State& state) {
    std::string error;
    auto context = host::OffscreenContext::Create(64, 64, &error);
    if (!context) state.SkipWithError(error.c_str());
    return context;
}

void BM_GlyphCacheHit(benchmark::State& state) {
    auto context = MakeContext(state);
    if (!context) return;
    auto font = MakeFont(0x3041, 0x3093);
    std::vector<FontTexture::GlyphRef> held;
    for (char32_t code = 0x3041; code <= 0x3093; ++code) held.emplace_back(font.get(), code);
    char32_t code = 0x3041;
    for (auto _ : state) {
        FontTexture::GlyphRef ref(font.get(), code);
        benchmark::DoNotOptimize(ref.Get());
        code = code == 0x3093 ? 0x3041 : code + 1;
    }
}
BENCHMARK(BM_GlyphCacheHit);

void BM_GlyphFirstUpload(benchmark::State& state) {
    auto context = MakeContext(state);
    if (!context) return;
    auto font = MakeFont(0x4E00, 0x4E00 + 255);
    char32_t code = 0x4E00;
    for (auto _ : state) {
        // Each iteration takes a glyph nobody holds, so it decodes and uploads, then frees it.
        FontTexture::GlyphRef ref(font.get(), code);
        benchmark::DoNotOptimize(ref.Get());
        code = code == 0x4E00 + 255 ? 0x4E00 : code + 1;
    }
}
BENCHMARK(BM_GlyphFirstUpload)->Unit(benchmark::kMicrosecond);

}  // namespace
