// rinto-tool view --text: renders marked-up text through the runtime's parser, layouter, font
// and text drawing into a PNG, to check markup, ruby, colours and borders without the game.
#include <GLES2/gl2.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FileChecks.h"
#include "ReaderLog.h"
#include "ToolArgs.h"
#include "ToolCommand.h"
#include "ToolFiles.h"
#include "base/Color.h"
#include "base/Point.h"
#include "base/Size.h"
#include "graphics/Font.h"
#include "graphics/FontFile.h"
#include "graphics/Shaders.h"
#include "graphics/Text.h"
#include "host/OffscreenContext.h"
#include "message/DefaultPronouner.h"
#include "message/MessageTextLayouter.h"
#include "message/MessageTextParser.h"
#include "view/ViewAsset.h"
#include "view/ViewMessage.h"

namespace rinto::tool {
namespace {

// Entry point of the view command, and the renderer of marked-up text. RunView first looks through
// the arguments and passes the call to the layer, message or asset viewer unless it is a --text
// call. For text it loads and checks the font, then lays the markup out twice: once without GL to
// learn the picture's size, and once through Text to draw it in a context of that size. The pixels
// are read back, turned upright and written by WritePng. The measuring settings have to agree with
// the drawing ones, or the picture would not fit the text.
void PrintUsage(FILE* out) {
    std::fprintf(out,
                 "usage: rinto-tool view --text MARKUP --font FILE.fnt [--out FILE.png] [--width W]\n"
                 "                       [--size S] [--no-border] [--background AARRGGBB]\n\n"
                 "Lays the message markup out as the game's static text does (word wrap, ruby space,\n"
                 "border) and writes it to a PNG (default text.png). W defaults to 1520, S to 52.\n");
}

// Expects rows from top to bottom, packed without gaps, 4 bytes a pixel. Returns true when the
// whole image was encoded and the file closed without error.
bool WritePng(const std::string& path, int width, int height, const std::vector<u8>& rgba) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    // libpng reports an error by jumping back to this setjmp, which then returns non-zero and
    // skips the block. ok is set after the last libpng call in it, so it is still false after such
    // a jump.
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            png_write_row(png, const_cast<png_bytep>(&rgba[static_cast<size_t>(y) * width * 4]));
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    // fclose stands first so that the file is closed even when ok is false. Its result counts
    // because buffered data may reach the disk, and fail to, only now.
    return std::fclose(file) == 0 && ok;
}

int RunView(int argc, char** argv) {
    // Without --text the argument is an asset file.
    bool textGiven = false;
    // The first of --layer, --message and --choices decides at once, wherever it stands, and its
    // viewer parses the whole command line again. --text is merely noted, since one of the others
    // may still follow.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--layer") == 0) return RunViewLayer(argc, argv);
        if (std::strcmp(argv[i], "--message") == 0 || std::strcmp(argv[i], "--choices") == 0) {
            return RunViewMessage(argc, argv);
        }
        textGiven = textGiven || std::strcmp(argv[i], "--text") == 0;
    }
    if (!textGiven) return RunViewAsset(argc, argv);
    std::string markup;
    std::string fontPath;
    std::string out = "text.png";
    float width = 1520;
    float size = 52;
    bool border = true;
    bool haveText = false;
    // Alpha comes first, as in --background: FF is opaque, and 40 for red, green and blue is a
    // dark grey.
    u32 background = 0xFF404040;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (IsHelpOption(arg)) {
            PrintUsage(stdout);
            return 0;
        } else if (arg == "--text" && hasValue) {
            markup = argv[++i];
            haveText = true;
        } else if (arg == "--font" && hasValue) {
            fontPath = argv[++i];
        } else if (arg == "--out" && hasValue) {
            out = argv[++i];
        } else if (arg == "--width" && hasValue) {
            width = std::strtof(argv[++i], nullptr);
        } else if (arg == "--size" && hasValue) {
            size = std::strtof(argv[++i], nullptr);
        } else if (arg == "--background" && hasValue) {
            background = static_cast<u32>(std::strtoul(argv[++i], nullptr, 16));
        } else if (arg == "--no-border") {
            border = false;
        } else {
            PrintUsage(stderr);
            return 2;
        }
    }
    // strtof gives 0 for text it cannot read, which the lower bounds refuse. The ranges are
    // written as a negated "inside" test so that NaN, for which every comparison is false, is
    // refused too.
    if (!haveText || fontPath.empty() || !(width >= 8 && width <= 4096) || !(size >= 4 && size <= 512)) {
        PrintUsage(stderr);
        return 2;
    }
    const Signature signature = {"a font", FontFile::kMagic, sizeof(FontFile::kMagic)};
    std::vector<u8> bytes;
    if (!ReadInput("view", fontPath, &bytes, &signature)) return 1;
    std::unique_ptr<Font> loaded;
    {
        // The log lives for just this block, around loading and checking, so that Explain can add
        // to the error what the reader reported.
        ReaderLog log;
        // Font takes its length as unsigned, so a file too large for that is not loaded; loaded
        // stays null and the first message below applies.
        if (bytes.size() <= 0xFFFFFFFFu)
            loaded = std::make_unique<Font>(bytes.data(), static_cast<unsigned>(bytes.size()));
        // Starts as the failure and is replaced once the font loads: CheckFont returns an empty
        // string for a good font, else the detail that follows "is damaged: ".
        std::string problem = "is not a font";
        if (loaded && *loaded) {
            problem = CheckFont(*loaded, bytes);
            if (!problem.empty()) problem = "is damaged: " + problem;
        }
        if (!problem.empty()) {
            PrintError("view", "%s", log.Explain("'" + fontPath + "' " + problem).c_str());
            return 1;
        }
    }
    const Font& font = *loaded;

    Text::Attribute attribute;
    attribute.width = width;
    attribute.fontSize = size;
    attribute.lineSpacing = 2;
    attribute.border = border;
    attribute.wordWrap = 1;
    attribute.rubySpace = 1;

    // The picture is the size of the laid-out block, which the layouter knows without GL.
    DefaultPronouner pronouner;
    MessageTextLayouter::Config config;
    // The border takes its margin on both sides, so the text wraps in a narrower space; the same
    // amount is added back to the measured size below.
    config.width = width - (border ? 2 * Text::kBorderMargin : 0);
    config.align = 0;
    config.fontSize = size;
    config.lineSpacing = 2;
    config.rubySpace = 1;
    MessageTextLayouter measure(&font, config, MessageTextLayouter::DefaultParam{});
    MessageTextParser(markup, &pronouner).Parse(&measure);
    const float margin = border ? 2 * Text::kBorderMargin : 0;
    // Adding 0.999 before the cut to int rounds a fraction up: 100.2 becomes 101.199 and then 101,
    // while 100.0 stays 100. max keeps one pixel when the block measures nothing.
    const int pictureWidth = std::max(1, static_cast<int>(measure.GetWidth() + margin + 0.999f));
    const int pictureHeight = std::max(1, static_cast<int>(measure.GetHeight() + margin + 0.999f));

    std::string error;
    // Created at the picture's size, because the text is drawn straight into the context's own
    // surface.
    auto context = host::OffscreenContext::Create(pictureWidth, pictureHeight, &error);
    if (!context) {
        std::fprintf(stderr, "view: no GL context: %s\n", error.c_str());
        return 1;
    }
    if (!Shaders::Initialize()) {
        std::fprintf(stderr, "view: the shaders do not build\n");
        return 1;
    }
    int status = 0;
    {
        // The inner block destroys text before Shaders::Finalize runs.
        Text text;
        // A second parser over the same markup, since the first was used up by measuring; both
        // share one pronouner.
        MessageTextParser parser(markup, &pronouner);
        text.SetText(&font, &parser, attribute);
        glViewport(0, 0, pictureWidth, pictureHeight);
        const Color clear = Color::FromARGB(background);
        glClearColor(clear.r, clear.g, clear.b, clear.a);
        glClear(GL_COLOR_BUFFER_BIT);
        text.Render(Size(static_cast<float>(pictureWidth), static_cast<float>(pictureHeight)));

        std::vector<u8> pixels(static_cast<size_t>(pictureWidth) * pictureHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, pictureWidth, pictureHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        std::vector<u8> rows(pixels.size());
        const size_t stride = static_cast<size_t>(pictureWidth) * 4;
        for (int y = 0; y < pictureHeight; ++y) {
            // With a height of 3, row 0 is copied from row 2, row 1 from itself and row 2 from row
            // 0.
            std::memcpy(&rows[y * stride], &pixels[(pictureHeight - 1 - y) * stride],
                        stride);  // GL reads bottom up
        }
        if (WritePng(out, pictureWidth, pictureHeight, rows)) {
            std::printf("%s: %d x %d, %zu glyphs, %zu lines\n", out.c_str(), pictureWidth, pictureHeight,
                        text.GetChars().size(), measure.GetLines().size());
        } else {
            std::fprintf(stderr, "view: cannot write %s\n", out.c_str());
            // Set instead of returning, so that the shaders are still finalized after a failed
            // write.
            status = 1;
        }
    }
    Shaders::Finalize();
    return status;
}

}  // namespace

// RunView is local to this source, so the command is reached through this registration under the
// name view.
RINTO_TOOL_COMMAND(
    view, "render a picture, bust-up, atlas sprite, layer, marked-up text, a message or choices to a PNG",
    RunView);

}  // namespace rinto::tool
