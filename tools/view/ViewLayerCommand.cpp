// rinto-tool view --layer TYPE:ARGS: builds any layer the scenario can load (through the runtime's
// own loaders, with the effect and small-character atlases and the scenario of the demo's built
// archives, or of others), runs it for a number of frames over a picture or black and writes the
// 960 x 540 frame to a PNG, so that authors can preview an animation, an effect or the weather.
#include <GLES2/gl2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ToolArgs.h"
#include "ToolFiles.h"
#include "base/RunSeed.h"
#include "graphics/DepthStencil.h"
#include "graphics/RenderTexture.h"
#include "graphics/Shaders.h"
#include "graphics/TXA4.h"
#include "host/OffscreenContext.h"
#include "host/PngImage.h"
#include "layers/Layer.h"
#include "layers/LayerGroup.h"
#include "layers/LayerLoader.h"
#include "layers/PictureFile.h"
#include "layers/PictureLayer.h"
#include "rinto/BuildConfig.h"
#include "script/Script.h"
#include "storage/CachedFile.h"
#include "storage/File.h"
#include "storage/Mount.h"
#include "view/ViewAsset.h"

namespace rinto::tool {
namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 540;
// The size of the array handed to the loader; ParseLayer sets the places not given to 0.
constexpr int kArgCount = 8;
constexpr int kMaxFrames = 1000000;

void PrintUsage(FILE* out) {
    std::fprintf(out,
                 "usage: rinto-tool view --layer TYPE:ARGS [--frame N] [--over PICTURE] [--out OUT.png]\n"
                 "                       [--archives DIR] [--prop NUMBER=VALUE]... [--seed S]\n\n"
                 "Loads layer TYPE with the comma-separated load parameters ARGS (at most 8 integers;\n"
                 "4:7 is the small character's animation 1, 5: the blur, 7:1,0 fine snow, 8:1 the\n"
                 "wavering effect), runs it N frames (default 0) over PICTURE or black, and writes the\n"
                 "960 x 540 frame to OUT.png (default layer.png). PICTURE is a .pic file, or /PATH in the\n"
                 "archives. The archives come from DIR (default: the demo's built archives); the effect\n"
                 "atlases and, for pictures, bust-ups and movies, the scenario /main.snr are read from\n"
                 "them. --prop sets a property of the layer before the first frame (53=3000 blurs,\n"
                 "6=2000 doubles red); --seed fixes the run seed (default 1, so previews repeat).\n");
}

// "7:1,2" -> 7 and {1, 2, 0, ...}.
bool ParseLayer(const std::string& text, int* type, int* args) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    char* end = nullptr;
    *type = int(std::strtol(text.c_str(), &end, 10));
    // TYPE must be a number right up to the colon, so "7x:1" is refused.
    if (end != text.c_str() + colon) return false;
    std::fill(args, args + kArgCount, 0);
    const std::string list = text.substr(colon + 1);
    // Nothing after the colon is valid and leaves all eight arguments at 0, as in "5:".
    if (list.empty()) return true;
    size_t at = 0;
    // Each round reads a number and then needs either the end or a comma. A ninth number fails the
    // count test, and a trailing comma fails because strtol finds no digits after it.
    for (int count = 0;; ++count) {
        if (count == kArgCount) return false;
        const char* start = list.c_str() + at;
        const long value = std::strtol(start, &end, 10);
        // Tested while still a long, since the conversion to int would change a larger value.
        if (end == start || value < -2147483647L || value > 2147483647L) return false;
        args[count] = int(value);
        at = size_t(end - list.c_str());
        if (at == list.size()) return true;
        if (list[at] != ',') return false;
        ++at;
    }
}

struct PropertySetting {
    int index;
    float value;
};

// "53=3000" gives index 53 and value 3000. end first marks the '=' and is then reused for the end
// of the value, which must also be the end of the text. The index is bounded here because
// RenderFrame passes it to GetProperty without another test.
bool ParseProperty(const std::string& text, PropertySetting* setting) {
    char* end = nullptr;
    setting->index = int(std::strtol(text.c_str(), &end, 10));
    if (end == text.c_str() || *end != '=' || setting->index < 0 || setting->index >= Layer::PROP_COUNT)
        return false;
    const char* value = end + 1;
    setting->value = std::strtof(value, &end);
    return end != value && *end == '\0';
}

// The whole file at an archive path, through the file cache; false when no archive has it.
bool ReadArchiveFile(const char* path, std::vector<u8>* bytes) {
    CachedFile::EntryRef file;
    if (!file.Open(path)) return false;
    // The file may still be loading, and GetBuffer gives null until it is there. 1000 waits of 10
    // ms give up after about ten seconds, a failed load at once.
    for (int wait = 0; wait < 1000; ++wait) {
        u32 size = 0;
        if (const u8* data = file.GetBuffer(size)) {
            // Copied because the cache reference ends with this function.
            bytes->assign(data, data + size);
            return true;
        }
        if (file.GetStatus() == CachedFile::STATUS_FAILED) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::unique_ptr<TXA4> LoadAtlas(const char* path) {
    std::vector<u8> bytes;
    // A missing atlas does not stop the command: the caller stores the null and the frame is still
    // drawn.
    if (!ReadArchiveFile(path, &bytes)) {
        std::fprintf(stderr, "view: %s is not in the archives; its sprites draw untextured\n", path);
        return nullptr;
    }
    return std::make_unique<TXA4>(bytes.data(), unsigned(bytes.size()));
}

struct Options {
    int type = 0;
    int args[kArgCount] = {};
    int frames = 0;
    std::string over;
    std::string out = "layer.png";
    std::string archives = RINTO_DEFAULT_ASSET_DIR;
    std::vector<PropertySetting> properties;
    uint64_t seed = 1;
};

// Builds the layer, with the picture under it, and draws the frame; the GL context is current.
int RenderFrame(const Options& options) {
    std::vector<u8> picture;
    if (!options.over.empty()) {
        // A file on disk wins over an archive path of the same spelling (/tmp/x.pic).
        std::error_code error;
        // With an error_code the test returns false for a path that does not exist and does not
        // throw, so /bg/a.pic goes on to the archives.
        const bool inArchive =
            options.over[0] == '/' && !std::filesystem::is_regular_file(options.over, error);
        const bool read = inArchive ? ReadArchiveFile(options.over.c_str(), &picture)
                                    : ReadWholeFile(options.over, &picture) == FILE_OK;
        PictureFile check;
        // Opened just to test the bytes; the picture layer below is built from the same buffer,
        // which lives until the function returns.
        if (!read || !check.Open(picture.data(), u32(picture.size()))) {
            std::fprintf(stderr, "view: %s is not a picture that can be read\n", options.over.c_str());
            return 1;
        }
    }
    // Pictures, bust-ups and movies are named by the scenario's tables.
    std::unique_ptr<Script> script;
    std::vector<u8> scenario;
    // For the other types script stays null and /main.snr is not read.
    const bool needsTables = options.type == 2 || options.type == 3 || options.type == 6;
    if (needsTables && ReadArchiveFile("/main.snr", &scenario)) {
        script = std::make_unique<Script>(scenario.data(), u32(scenario.size()));
    }

    std::unique_ptr<LayerLoader> loader = CreateLayerLoader(script.get(), options.type, options.args);
    if (!loader) {
        std::fprintf(stderr, "view: layer type %d with these parameters loads nothing%s\n", options.type,
                     script ? "" : " (no /main.snr in the archives for its tables)");
        return 1;
    }
    // Loading may go on in the background, so wait up to about ten seconds; a loader still busy
    // then counts as having made no layer.
    for (int wait = 0; wait < 1000 && loader->IsLoading(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::unique_ptr<Layer> layer = loader->IsLoading() ? nullptr : loader->CreateLayer(nullptr);
    if (!layer) {
        std::fprintf(stderr, "view: layer type %d made no layer\n", options.type);
        return 1;
    }
    // Applied in command-line order, so a later --prop for the same number wins. The priority is
    // reset after this loop and so replaces one given here.
    for (const PropertySetting& setting : options.properties)
        layer->GetProperty(setting.index)->Reset(setting.value);
    // In front of the picture, as the scenario stacks an effect over a background.
    layer->GetProperty(Layer::PROP_PRIORITY)->Reset(500.0f);

    RenderTexture target(kWidth, kHeight);
    DepthStencil depthStencil(kWidth, kHeight);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.GetTexture(), 0);
    depthStencil.Attach();
    glViewport(0, 0, kWidth, kHeight);
    // Static members, not settings of one layer; they are set to the viewport's size before the
    // page is drawn.
    Layer::_targetWidth = kWidth;
    Layer::_targetHeight = kHeight;
    int status = 0;
    {
        // The page owns both layers and has its own block, so they are destroyed while the
        // framebuffer still exists.
        LayerGroup page(false, nullptr);
        if (!picture.empty())
            page.SetLayer(0,
                          std::make_unique<PictureLayer>(picture.data(), unsigned(picture.size()), nullptr));
        page.SetLayer(1, std::move(layer));
        // One unit of time per frame; with --frame 0 the loop does not run and the layer is drawn
        // in its initial state.
        for (int frame = 0; frame < options.frames; ++frame) page.Update(1.0f);
        page.PreRender(nullptr, nullptr, Layer::RenderParam());

        host::PngImage image;
        image.width = kWidth;
        image.height = kHeight;
        image.rgba.resize(size_t(kWidth) * kHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // A texture target holds the top row first.
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
        // Alpha is every fourth byte from index 3 on; 255 makes the PNG opaque whatever blending
        // left there.
        for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 0xFF;
        if (image.Save(options.out)) {
            std::printf("%s: %d x %d, layer type %d at frame %d\n", options.out.c_str(), kWidth, kHeight,
                        options.type, options.frames);
        } else {
            std::fprintf(stderr, "view: cannot write %s\n", options.out.c_str());
            status = 1;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return status;
}

}  // namespace

// Returns 2 for a command line it does not accept, 1 when setup or drawing fails and 0 for success
// or help. All arguments are read before anything is set up, so those early returns have nothing
// to undo.
int RunViewLayer(int argc, char** argv) {
    Options options;
    bool haveLayer = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (IsHelpOption(arg)) {
            PrintUsage(stdout);
            return 0;
        } else if (arg == "--layer" && hasValue) {
            haveLayer = ParseLayer(argv[++i], &options.type, options.args);
            if (!haveLayer) {
                std::fprintf(stderr, "view: --layer wants TYPE:ARGS, at most %d comma-separated integers\n",
                             kArgCount);
                return 2;
            }
        } else if (arg == "--frame" && hasValue) {
            char* end = nullptr;
            const long frames = std::strtol(argv[++i], &end, 10);
            // A leftover character, such as the x in 10x, is refused, as is a count beyond the
            // limit.
            if (*end != '\0' || frames < 0 || frames > kMaxFrames) {
                std::fprintf(stderr, "view: --frame wants 0 ... %d\n", kMaxFrames);
                return 2;
            }
            options.frames = int(frames);
        } else if (arg == "--over" && hasValue) {
            options.over = argv[++i];
        } else if (arg == "--out" && hasValue) {
            options.out = argv[++i];
        } else if (arg == "--archives" && hasValue) {
            options.archives = argv[++i];
            // MountAll gets the directory with its slash: "build" becomes "build/", and an empty
            // text stays empty.
            if (!options.archives.empty() && options.archives.back() != '/') options.archives += '/';
        } else if (arg == "--prop" && hasValue) {
            PropertySetting setting{};
            if (!ParseProperty(argv[++i], &setting)) {
                std::fprintf(stderr, "view: --prop wants NUMBER=VALUE with NUMBER 0 ... %d\n",
                             Layer::PROP_COUNT - 1);
                return 2;
            }
            options.properties.push_back(setting);
        } else if (arg == "--seed" && hasValue) {
            options.seed = std::strtoull(argv[++i], nullptr, 10);
        } else {
            PrintUsage(stderr);
            return 2;
        }
    }
    if (!haveLayer) {
        PrintUsage(stderr);
        return 2;
    }
    // Set before any loader or layer exists, so that the whole run starts from the given seed.
    RunSeed::Set(options.seed);

    std::string error;
    auto context = host::OffscreenContext::Create(16, 16, &error);
    if (!context) return std::fprintf(stderr, "view: no GL context: %s\n", error.c_str()), 1;
    if (!Shaders::Initialize()) return std::fprintf(stderr, "view: the shaders do not build\n"), 1;
    // CachedFile is started after File and stopped before it. The atlases come last, because
    // reading them needs the mounted archives and making their textures needs the GL context.
    File::Initialize();
    CachedFile::Initialize();
    MountAll(options.archives);
    g_effectTex = LoadAtlas("/effects.txa");
    g_sdTex = LoadAtlas("/sdtex.txa");
    const int status = RenderFrame(options);
    // The atlases are globals; reset here, they go while the context still exists and not at
    // program exit.
    g_effectTex.reset();
    g_sdTex.reset();
    CachedFile::Finalize();
    File::Finalize();
    Shaders::Finalize();
    return status;
}

}  // namespace rinto::tool
