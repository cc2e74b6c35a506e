// Message layout, glyph cache and message window costs: one layout runs per message on the main
// thread, every first use of a character uploads a texture, and the window reveals and draws its
// page every frame.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Matrix.h"
#include "base/UTF.h"
#include "fnt/FontBuilder.h"
#include "graphics/DepthStencil.h"
#include "graphics/Font.h"
#include "graphics/FontTexture.h"
#include "graphics/RenderTexture.h"
#include "graphics/Shaders.h"
#include "host/OffscreenContext.h"
#include "message/GlyphVertexBuffer.h"
#include "message/MessageLayer.h"
#include "message/MessageLayerLayouter.h"
#include "message/MessageTextParser.h"

namespace {

using namespace rinto;

// A font the size of the system font: 52 pixels, 64 × 64 bitmaps, compressed like the real one.
std::unique_ptr<Font> MakeFont(char32_t first, char32_t last) {
    // Both ends of the range are included, so 0x3000 to 0x30FF makes 256 glyphs. Texts laid out
    // with the font should stay inside its range.
    tool::FontBuilder builder(52, 46, 6);
    std::string error;
    for (char32_t code = first; code <= last; ++code) {
        tool::FontBuilder::Glyph glyph;
        glyph.code = code;
        glyph.bearingY = 44;
        glyph.boxWidth = glyph.boxHeight = 48;
        glyph.advance = 52;
        glyph.coverage.resize(48 * 48);
        // A repeating pattern that depends on the code, so glyphs differ from each other. For
        // 0x3041 (12353), byte 1 is 54 and byte 5 is 270 % 251 = 19.
        for (size_t i = 0; i < glyph.coverage.size(); ++i)
            glyph.coverage[i] = static_cast<u8>((i * code) % 251);
        builder.AddGlyph(glyph, &error);
    }
    const std::vector<u8> file = builder.Build(true);
    return std::make_unique<Font>(file.data(), static_cast<unsigned>(file.size()));
}

// About 200 visible characters: a name, two paragraphs, ruby, a click wait, a voice and a quote.
std::string MakeMessage() {
    // In the markup, @r ends a line, @v names a voice up to the full stop, @b gives a ruby reading
    // up to the full stop, @< and @> enclose the characters under it, and @k is the click wait,
    // placed once, in the second round.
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

// Runs without a GL context, since parsing and layout work from the font alone. The parser is made
// anew in each iteration and the layouter is reused, so building the layouter and the font is not
// timed.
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
        // Overwritten each time, so the counter shows the command list's size after the last
        // parse; it counts commands, not characters.
        chars = layouter.GetCommands().size();
        benchmark::DoNotOptimize(layouter.GetCommands().data());
    }
    state.counters["commands"] = static_cast<double>(chars);
}
BENCHMARK(BM_LayoutMessageWithRuby)->Unit(benchmark::kMicrosecond);

// Returns null after marking the benchmark as skipped, so the caller only has to return. The
// caller should declare the context before anything that owns GL objects, because locals are
// destroyed in reverse order.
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
    // References to all 83 glyphs are held for the whole run, so each lookup in the loop finds its
    // glyph already loaded. Being declared last, they are released before the font and the
    // context.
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
    // Steps through 256 codes and wraps from 0x4EFF to 0x4E00, so neighbouring iterations never
    // ask for the same glyph.
    char32_t code = 0x4E00;
    for (auto _ : state) {
        // Each iteration takes a glyph nobody holds, so it decodes and uploads, then frees it.
        FontTexture::GlyphRef ref(font.get(), code);
        benchmark::DoNotOptimize(ref.Get());
        code = code == 0x4E00 + 255 ? 0x4E00 : code + 1;
    }
}
BENCHMARK(BM_GlyphFirstUpload)->Unit(benchmark::kMicrosecond);

// A full page for the window: 120 characters in four lines, a ruby group every 15.
std::string MakePage() {
    // Built as UTF-32 so that one index is one character; indexing UTF-8 would cut letters apart.
    // It is converted once at the end.
    const std::u32string letters = U"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめも";
    std::u32string page = U"ひより@r";
    for (int count = 0; count < 120;) {
        // A group counts as its three base characters, so count goes 0, 3, 4 up to 15, where the
        // next group starts. That makes 8 groups (24 characters) and 96 single letters, exactly
        // 120; the name line and the ruby readings are not counted.
        if (count % 15 == 0) {
            page += U"@bるび.@<かんじ@>";
            count += 3;
        } else {
            page += letters[static_cast<size_t>(count) % letters.size()];
            ++count;
        }
    }
    return UTF::ToUTF8(page);
}

// The window's world: a GL context with the programs, a frame-sized target and a 52-pixel font.
class WindowBench {
public:
    // On failure the state is already marked as skipped and ready_ stays false, so callers check
    // Ready() before using anything else.
    explicit WindowBench(benchmark::State& state) : context_(MakeContext(state)) {
        if (!context_) return;
        if (!Shaders::Initialize()) {
            state.SkipWithError("the shaders do not build");
            return;
        }
        // This font is a global that the destructor resets, so only one WindowBench may exist at a
        // time.
        g_sysFont = MakeFont(0x3000, 0x30FF);
        target_ = std::make_unique<RenderTexture>(960, 540);
        depth_ = std::make_unique<DepthStencil>(960, 540);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_->GetTexture(), 0);
        depth_->Attach();
        glViewport(0, 0, 960, 540);
        ready_ = true;
    }
    // Releases the GL objects and the font while the context still exists: context_ is destroyed
    // only after this body. Message layers and buffers must be declared after the WindowBench so
    // that they go first. A constructor that stopped early leaves a zero framebuffer and null
    // pointers, which pass through harmlessly.
    ~WindowBench() {
        if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
        depth_.reset();
        target_.reset();
        g_sysFont.reset();
        if (ready_) Shaders::Finalize();
    }
    bool Ready() const { return ready_; }
    static void Clear() {
        glClearColor(0, 0, 0, 1);
        glClearDepthf(1);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    static void Start(MessageLayer& layer) {
        MessageLayer::Option option;
        option.layout = MessageLayer::LAYOUT_TOP;
        // Builds the page text on every call, so it belongs outside the timed part.
        layer.Start(MakePage(), option, false);
    }

private:
    std::unique_ptr<host::OffscreenContext> context_;
    std::unique_ptr<RenderTexture> target_;
    std::unique_ptr<DepthStencil> depth_;
    unsigned framebuffer_ = 0;
    bool ready_ = false;
};

// One frame of the reveal: the clock, the block walk and every character's fade.
void BM_RevealPageFrame(benchmark::State& state) {
    WindowBench world(state);
    if (!world.Ready()) return;
    MessageLayer layer;
    WindowBench::Start(layer);
    int frames = 0;
    for (auto _ : state) {
        layer.Update(1.0f);
        // Once the page waits, further updates would time an idle window, so the page is started
        // again with the clock stopped.
        if (layer.IsWaiting()) {
            state.PauseTiming();
            WindowBench::Start(layer);
            state.ResumeTiming();
        }
        ++frames;
    }
    state.counters["characters"] = static_cast<double>(layer.GetChars().size());
    benchmark::DoNotOptimize(frames);
}
BENCHMARK(BM_RevealPageFrame)->Unit(benchmark::kMicrosecond);

// Drawing the whole page as the window does: each glyph's outline, then its fill.
void BM_DrawPage(benchmark::State& state) {
    WindowBench world(state);
    if (!world.Ready()) return;
    MessageLayer layer;
    WindowBench::Start(layer);
    // Completes the page before the loop, and nothing updates it there, so each iteration draws
    // the same full page.
    layer.Skip();
    for (auto _ : state) {
        WindowBench::Clear();
        layer.Render(Layer::RenderParam(), 1, false);
        glFinish();
    }
    state.counters["characters"] = static_cast<double>(layer.GetChars().size());
}
BENCHMARK(BM_DrawPage)->Unit(benchmark::kMicrosecond);

// The same glyph quads drawn bare: one fill pass, no outline, no mask, no colour changes.
void BM_DrawPageBare(benchmark::State& state) {
    WindowBench world(state);
    if (!world.Ready()) return;
    MessageLayer layer;
    WindowBench::Start(layer);
    layer.Skip();
    std::vector<float> vertices;
    for (const MessageLayer::Char& c : layer.GetChars()) {
        // Characters without a glyph still get an empty quad. Leaving one out would shift every
        // later quad away from the firstVertex its character is drawn with.
        GlyphVertexBuffer::AppendQuad(vertices, c.glyph ? *c.glyph.Get() : FontTexture::Glyph(), c.x, c.y,
                                      c.scaleX, c.scale, 2.0f, 0.0f, 1.0f);
    }
    GlyphVertexBuffer buffer;
    buffer.Create(vertices);
    // The page origin goes to (200, 70) in a 1920 x 1080 space with y pointing down; on the 960 x
    // 540 viewport that is pixel (100, 35).
    const Matrix wvp = Matrix::Translation(200, 70, 0).Mul(Matrix::OrthoOffCenter(0, 1920, 1080, 0, -1, 1));
    for (auto _ : state) {
        WindowBench::Clear();
        // The program has to be current before the uniforms below are set, since glUniform4f
        // writes to the program in use.
        Shaders::SetShaderAndWVP(Shaders::SHADER_FONT, wvp);
        Shaders::SetBlend(Shaders::BLEND_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, buffer.GetBuffer());
        // With a vertex buffer bound, a null pointer means offset 0 in that buffer, so the buffer
        // must be bound first.
        Shaders::SetVertexArray(nullptr);
        glUniform4f(Shaders::GetUniformLocation(Shaders::UNIFORM_COLOR1), 0.3f, 0.13f, 0.04f, 1);
        glUniform4f(Shaders::GetUniformLocation(Shaders::UNIFORM_COLOR2), 0.3f, 0.13f, 0.04f, 1);
        for (const MessageLayer::Char& c : layer.GetChars()) {
            if (!c.glyph || c.glyph->texture == 0) continue;
            Shaders::SetTexture2D(0, c.glyph->texture);
            // Each glyph brings its own texture, so every visible character costs one bind and one
            // draw call of four vertices.
            glDrawArrays(GL_TRIANGLE_STRIP, c.firstVertex, 4);
        }
        // Unbound so that later code passing vertex arrays from client memory does not have its
        // pointers read as buffer offsets.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glFinish();
    }
    state.counters["characters"] = static_cast<double>(layer.GetChars().size());
}
BENCHMARK(BM_DrawPageBare)->Unit(benchmark::kMicrosecond);

}  // namespace
