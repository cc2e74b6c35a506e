// rinto-tool view --message / --choices: plays a line of story text in the runtime's own message
// window, or a SELECT's choices in its choice layer, for a number of frames and writes the frame
// as the game would show it, so that authors can see a line before the scene exists. The window
// atlas "/msgtex.txa", the system font "/matisse.fnt" and the backdrop come from the demo's built
// archives, or from the archives in --archives DIR.
#include <GLES2/gl2.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ToolArgs.h"
#include "graphics/DepthStencil.h"
#include "graphics/Font.h"
#include "graphics/RenderTexture.h"
#include "graphics/Shaders.h"
#include "graphics/TXA4.h"
#include "host/OffscreenContext.h"
#include "host/PngImage.h"
#include "layers/Layer.h"
#include "layers/PictureLayer.h"
#include "message/MessageLayer.h"
#include "message/SelectLayer.h"
#include "rinto/BuildConfig.h"
#include "save/SaveData.h"
#include "storage/File.h"
#include "storage/Mount.h"
#include "view/ViewMessage.h"

namespace rinto::tool {
namespace {

// Turns a command line into one PNG of a message or of choice plates, without a window.
// RunViewMessage parses the options, mounts the archives, creates the GL context and the shaders,
// then has LoadResources fill the globals g_sysFont, g_msgTex and g_saveData. RunScene builds the
// layers, steps them with Play and passes them to RenderFrame, which draws into its own
// framebuffer and saves the pixels. Order matters: the globals are filled before a layer is built
// and released after RunScene has destroyed its layers, while the context and the shaders still
// exist.
constexpr int kMaxFrames = 60 * 600;
constexpr const char* kDefaultBackdrop = "/picture/bg_room.pic";

// Takes the stream so that --help prints to stdout and a bad command line to stderr. The text is a
// printf format: a literal percent sign is written twice, and the single %s takes
// kDefaultBackdrop.
void PrintUsage(FILE* out) {
    std::fprintf(
        out,
        "usage: rinto-tool view --message MARKUP [--name NAME] [--layout 0..3] [--read]\n"
        "                       [--frame N] [--out OUT.png] [--archives DIR] [--backdrop PATH|none]\n"
        "                       [--size WxH]\n"
        "       rinto-tool view --choices \"A|B#ed=bad|C\" [--frame N] [--out OUT.png] [--archives DIR]\n"
        "                       [--backdrop PATH|none] [--size WxH]\n\n"
        "Shows MARKUP (message markup, the speaker NAME on the plate) in the game's message window,\n"
        "or the choices, split at '|', on the choice plates, and writes the frame N updates after\n"
        "they started; without --frame, once the text waits for a tap or the plates wait for a\n"
        "choice. Layouts: 0 and 1 the window in its two styles, 2 text alone at 35 %% of the height,\n"
        "3 text alone from the top. --read draws the text as read before, in the read colour. The\n"
        "atlas, the font and the backdrop (default %s) are read from the archives of\n"
        "DIR, by default the demo's built ones; the frame is 960x540 unless --size says otherwise.\n"
        "The output defaults to message.png or choices.png.\n",
        kDefaultBackdrop);
}

// The command line with its defaults, filled by ParseOptions and passed on as const. RunScene uses
// name, layout and read for a message and ignores them for choices.
struct Options {
    bool choices = false;
    std::string markup;
    std::string name;
    int layout = 0;
    bool read = false;
    // -1 means that no --frame was given, so Play runs until the layer settles. 0 is a real
    // request: the frame right after Start, with no update.
    int frame = -1;
    std::string out;
    std::string archives;
    std::string backdrop = kDefaultBackdrop;
    int width = 960;
    int height = 540;
};

// 0 on success, else the exit status.
int ParseOptions(int argc, char** argv, Options* options, bool* help) {
    bool haveText = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but stands last fails its own test below and falls through
        // to the final else, which returns 2.
        const bool hasValue = i + 1 < argc;
        if (IsHelpOption(arg)) {
            *help = true;
            return 0;
        } else if ((arg == "--message" || arg == "--choices") && hasValue && !haveText) {
            // haveText admits one text per call: a second --message or --choices fails the
            // condition above and is refused like an unknown option.
            options->choices = arg == "--choices";
            options->markup = argv[++i];
            haveText = true;
        } else if (arg == "--name" && hasValue) {
            options->name = argv[++i];
        } else if (arg == "--layout" && hasValue) {
            char* end = nullptr;
            options->layout = static_cast<int>(std::strtol(argv[++i], &end, 10));
            // strtol leaves end at the first character it cannot use, so "2x" is refused for the
            // 'x' and "4" for its range. RunScene casts this number straight to
            // MessageLayer::LAYOUT, so the range has to hold here.
            if (*end != '\0' || options->layout < 0 || options->layout > 3) return 2;
        } else if (arg == "--read") {
            options->read = true;
        } else if (arg == "--frame" && hasValue) {
            char* end = nullptr;
            options->frame = static_cast<int>(std::strtol(argv[++i], &end, 10));
            // The upper bound is 60 * 600 = 36000 updates, the same limit at which Play gives up
            // when no frame is asked for.
            if (*end != '\0' || options->frame < 0 || options->frame > kMaxFrames) return 2;
        } else if (arg == "--out" && hasValue) {
            options->out = argv[++i];
        } else if (arg == "--archives" && hasValue) {
            options->archives = argv[++i];
        } else if (arg == "--backdrop" && hasValue) {
            options->backdrop = argv[++i];
        } else if (arg == "--size" && hasValue) {
            // Both numbers must convert: "640x360" gives 2, while "640" gives 1 and is refused.
            // The sides must lie within 16 to 4096, since they size the render target and the
            // pixel buffer.
            if (std::sscanf(argv[++i], "%dx%d", &options->width, &options->height) != 2 ||
                options->width < 16 || options->height < 16 || options->width > 4096 ||
                options->height > 4096) {
                return 2;
            }
        } else {
            return 2;
        }
    }
    if (!haveText) return 2;
    // Chosen after the loop because the default depends on choices, and --out may stand before or
    // after the text option.
    if (options->out.empty()) options->out = options->choices ? "choices.png" : "message.png";
    return 0;
}

// The whole file at an archive path, through the runtime's mount table; empty when missing.
std::vector<u8> ReadMounted(const std::string& path) {
    std::vector<u8> bytes;
    File::HandleRef handle(path.c_str(), false);
    if (!handle.IsOpen()) return bytes;
    bytes.resize(handle.Size());
    u32 got = 0;
    // A failed or short read gives the same empty result as a missing file, so callers test for
    // empty and never see half a file. An empty file skips the read.
    if (!bytes.empty() &&
        (handle.ReadSync(bytes.data(), u32(bytes.size()), got) != File::WAIT_DONE || got != bytes.size())) {
        bytes.clear();
    }
    return bytes;
}

// The runtime's globals the layers read, loaded from the archives; false (and a message) when the
// font, without which nothing shows, is missing. A missing atlas is left to the layers, which
// draw without it and say so.
bool LoadResources() {
    const std::vector<u8> font = ReadMounted("/matisse.fnt");
    if (!font.empty()) g_sysFont = std::make_unique<Font>(font.data(), unsigned(font.size()));
    // Two cases end here: no font data, which leaves the pointer null, and data from which Font
    // did not become valid, which its own bool test shows.
    if (!g_sysFont || !*g_sysFont) {
        std::fprintf(stderr, "view: no system font /matisse.fnt in the archives\n");
        return false;
    }
    const std::vector<u8> atlas = ReadMounted("/msgtex.txa");
    // Without atlas data g_msgTex stays null and loading goes on.
    if (!atlas.empty()) g_msgTex = std::make_unique<TXA4>(atlas.data(), unsigned(atlas.size()));
    g_saveData = std::make_unique<SaveData>();
    // No audio runs here: voices are off, so waits that follow a voice pass.
    g_saveData->config.voiceVolume = 0;
    // Show the ending marks as a player who has seen an ending does.
    g_saveData->system.SetValue(0, 1);
    return true;
}

// Also runs after LoadResources has failed halfway; resetting a pointer that was never filled does
// nothing.
void ReleaseResources() {
    g_saveData.reset();
    g_msgTex.reset();
    g_sysFont.reset();
}

// Cuts at each '|' and keeps empty pieces: "A|B#ed=bad|C" gives "A", "B#ed=bad" and "C", and
// "A||C" has an empty second choice. The result has at least one entry, because a text without '|'
// comes back whole. Anything after '#' stays in its piece for SelectLayer.
std::vector<std::string> SplitChoices(const std::string& text) {
    std::vector<std::string> choices;
    size_t begin = 0;
    for (;;) {
        const size_t end = text.find('|', begin);
        choices.push_back(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos) return choices;
        begin = end + 1;
    }
}

// Draws `layers` back to front as the frame does, over a black fill, and writes the PNG.
bool RenderFrame(const std::vector<Layer*>& layers, const Options& options) {
    // The texture and the depth-stencil buffer are declared before the framebuffer is made, so
    // they outlive it: it is deleted at the end of the function, before their destructors run.
    RenderTexture target(unsigned(options.width), unsigned(options.height));
    DepthStencil depth(unsigned(options.width), unsigned(options.height));
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.GetTexture(), 0);
    depth.Attach();
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok) {
        glViewport(0, 0, options.width, options.height);
        // This near-black colour is what shows wherever no layer draws, for instance with
        // --backdrop none.
        glClearColor(0.12f, 0.11f, 0.14f, 1);
        glClearDepthf(1);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // The target size is static state of Layer, not an argument of RenderLayers, so it is set
        // before the call and must match the viewport.
        Layer::_targetWidth = unsigned(options.width);
        Layer::_targetHeight = unsigned(options.height);
        Layer::RenderLayers(Layer::RenderParam(), layers, 1);
        host::PngImage image;
        image.width = options.width;
        image.height = options.height;
        image.rgba.resize(size_t(image.width) * image.height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
        // Index 3 is the alpha byte of the first pixel and the step of 4 visits the others.
        // Blending may leave any alpha in the target; the PNG is to be opaque.
        for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
        ok = image.Save(options.out);
        if (!ok) std::fprintf(stderr, "view: cannot write %s\n", options.out.c_str());
    } else {
        std::fprintf(stderr, "view: no %d x %d target\n", options.width, options.height);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return ok;
}

// Steps `update` for the frames asked, or until `settled` holds; the frames stepped.
template <typename Update, typename Settled>
int Play(const Options& options, Update&& update, Settled&& settled) {
    int frames = 0;
    // With --frame the count alone decides and settled is not asked, so the scene may be stepped
    // past its waiting point. Without it, settled is tested before each update, so a scene that is
    // settled at once returns 0, and kMaxFrames ends one that never settles.
    while (options.frame >= 0 ? frames < options.frame : !settled() && frames < kMaxFrames) {
        update();
        ++frames;
    }
    return frames;
}

// Builds the scene, plays it and renders it, returning the exit status. The layers are locals, so
// they are gone when this returns and RunViewMessage can release the globals.
int RunScene(const Options& options) {
    std::unique_ptr<PictureLayer> backdrop;
    if (options.backdrop != "none") {
        const std::vector<u8> picture = ReadMounted(options.backdrop);
        // A missing backdrop is reported but is not an error: the pointer stays null and the scene
        // is drawn without it.
        if (picture.empty()) {
            std::fprintf(stderr, "view: no backdrop %s in the archives, drawn on a plain ground\n",
                         options.backdrop.c_str());
        } else {
            backdrop = std::make_unique<PictureLayer>(picture.data(), unsigned(picture.size()), nullptr);
        }
    }
    // Holds plain pointers in drawing order, back to front, and owns nothing. The backdrop goes in
    // first so that the text or the plates cover it.
    std::vector<Layer*> layers;
    if (backdrop) layers.push_back(backdrop.get());
    if (options.choices) {
        SelectLayer select(nullptr);
        select.Start(SplitChoices(options.markup), 0);
        // Settled here means that the plates have left STATUS_APPEARING, whichever status follows.
        const int frames = Play(
            options, [&] { select.Update(1.0f); },
            [&] { return select.GetStatus() != SelectLayer::STATUS_APPEARING; });
        layers.push_back(&select);
        if (!RenderFrame(layers, options)) return 1;
        std::printf("%s: %d x %d, %zu choices at frame %d\n", options.out.c_str(), options.width,
                    options.height, select.GetItems().size(), frames);
        return 0;
    }
    MessageLayer message;
    MessageLayer::Option option;
    option.layout = static_cast<MessageLayer::LAYOUT>(options.layout);
    option.mode = options.read ? MessageLayer::MODE_READ : 0;
    g_saveData->config.colorRead = options.read;
    // Name and text travel as one string with "@r" between them: name "Rin" and markup "Hello"
    // become "Rin@rHello". Without --name the string starts with "@r".
    message.Start(options.name + "@r" + options.markup, option, true);
    // Two ends count as settled: the message waits for a tap, or it is no longer running. The
    // second covers a text that finishes without waiting.
    const int frames = Play(
        options, [&] { message.Update(1.0f); },
        [&] { return message.IsWaiting() || (message.GetStatus() & MessageLayer::STATUS_RUNNING) == 0; });
    layers.push_back(&message);
    if (!RenderFrame(layers, options)) return 1;
    std::printf("%s: %d x %d, %zu characters at frame %d%s\n", options.out.c_str(), options.width,
                options.height, message.GetChars().size() + message.GetNameChars().size(), frames,
                message.IsWaiting() ? ", waiting for a tap" : "");
    return 0;
}

}  // namespace

int RunViewMessage(int argc, char** argv) {
    Options options;
    bool help = false;
    const int status = ParseOptions(argc, argv, &options, &help);
    if (help) {
        PrintUsage(stdout);
        return 0;
    }
    // Status 2 marks a bad command line; failures further down return 1.
    if (status != 0) {
        PrintUsage(stderr);
        return status;
    }
    std::string directory =
        options.archives.empty() ? std::string(RINTO_DEFAULT_ASSET_DIR) : options.archives;
    // MountAll gets a directory ending in '/', so "data" becomes "data/". An empty one stays
    // empty, as a lone '/' would name the root.
    if (!directory.empty() && directory.back() != '/') directory += '/';
    File::Initialize();
    MountAll(directory);
    // Stays 1 unless RunScene is reached and succeeds, so the failure branches below need only
    // print their message.
    int result = 1;
    std::string error;
    // The small 16 x 16 size does not limit the picture, because RenderFrame draws into a
    // framebuffer of the size asked for.
    auto context = host::OffscreenContext::Create(16, 16, &error);
    if (!context) {
        std::fprintf(stderr, "view: no GL context: %s\n", error.c_str());
    } else if (!Shaders::Initialize()) {
        std::fprintf(stderr, "view: the shaders do not build\n");
    } else {
        if (LoadResources()) result = RunScene(options);
        // Must come before Shaders::Finalize and before context goes out of scope, so that the
        // font and the atlas are destroyed while GL is still usable.
        ReleaseResources();
        Shaders::Finalize();
    }
    File::Finalize();
    return result;
}

}  // namespace rinto::tool
