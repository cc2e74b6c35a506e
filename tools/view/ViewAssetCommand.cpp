// rinto-tool view FILE: renders a picture, a bust-up (expression, eye state and mouth level
// chosen on the command line), an atlas sprite or a mask wipe at a given time through the
// runtime's own layer, atlas and wiper code in a headless GL context, to a PNG: a picture,
// bust-up or sprite at scale 1 and its own pixel size on a transparent background, a wipe as the
// 960 x 540 frame. Files come from disk or, as ARCHIVE.rom:PATH, from an archive.
#include <GLES2/gl2.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FileChecks.h"
#include "ReaderLog.h"
#include "ToolArgs.h"
#include "ToolFiles.h"
#include "base/Matrix.h"
#include "graphics/DepthStencil.h"
#include "graphics/MaskFile.h"
#include "graphics/MaskTexture.h"
#include "graphics/MaskWiper.h"
#include "graphics/Primitive.h"
#include "graphics/RenderTexture.h"
#include "graphics/Shaders.h"
#include "graphics/TXA4.h"
#include "graphics/TXAFile.h"
#include "host/OffscreenContext.h"
#include "host/PngImage.h"
#include "layers/BustupFile.h"
#include "layers/BustupLayer.h"
#include "layers/PictureFile.h"
#include "layers/PictureLayer.h"
#include "storage/File.h"
#include "storage/RomFormat.h"
#include "view/ViewAsset.h"

namespace rinto::tool {
namespace {

namespace fs = std::filesystem;

void PrintUsage(FILE* out) {
    std::fprintf(
        out,
        "usage: rinto-tool view FILE.pic [--out OUT.png]\n"
        "       rinto-tool view FILE.bup [--expression NAME] [--eyes 0|1|2] [--mouth 0|1|2] [--out OUT.png]\n"
        "       rinto-tool view FILE.txa --sprite NAME [--out OUT.png]\n"
        "       rinto-tool view FILE.msk [--from OLD.pic] [--to NEW.pic] [--frames N] [--time T]\n"
        "                       [--vague V] [--wipe-flags F] [--out OUT.png]\n"
        "       rinto-tool view --text MARKUP --font FILE.fnt ...   (message text; see view --text x "
        "--help)\n\n"
        "FILE may be ARCHIVE.rom:/PATH to read it from an archive. Pictures and bust-ups are drawn\n"
        "by the runtime's layers at scale 1, at their own size, on a transparent background. The\n"
        "expression defaults to the first; eyes 0 open, 1 half-closed, 2 closed; mouth 0 closed,\n"
        "1 half, 2 open. A mask wipe goes from OLD to NEW (black and white without them) over N\n"
        "frames (default 60), shown at frame T (default N / 2), with a soft edge V of the mask's\n"
        "range wide (default 0.125) and the wiper's flags F. The output defaults to view.png.\n");
}

// The magic bytes of each file type with the words that error messages use for it; SignatureOf
// picks among them by extension.
constexpr Signature kPicture = {"a picture", PictureFile::kMagic, sizeof(PictureFile::kMagic)};
constexpr Signature kBustup = {"a bust-up", BustupFile::kMagic, sizeof(BustupFile::kMagic)};
constexpr Signature kAtlas = {"an atlas", TXAFile::kMagic, sizeof(TXAFile::kMagic)};
constexpr Signature kMask = {"a mask", MaskFile::kSignature, sizeof(MaskFile::kSignature)};

// The signature files of this name's extension begin with; null for an extension view does not
// draw.
const Signature* SignatureOf(const std::string& path) {
    const std::string extension = fs::path(path).extension().string();
    if (extension == ".pic") return &kPicture;
    if (extension == ".bup") return &kBustup;
    if (extension == ".txa") return &kAtlas;
    if (extension == ".msk") return &kMask;
    return nullptr;
}

// ARCHIVE.rom:PATH through the runtime's mount table and reader, else a disk file. The file must
// begin with `signature`. False after one line on standard error.
bool ReadAsset(const std::string& spec, const Signature& signature, std::vector<u8>* bytes,
               std::string* path) {
    // The split point is the dot of ".rom:". For data/game.rom:/pic/a.pic it is 9, so the archive
    // is the first 13 characters, data/game.rom, and the path starts at 14, after the colon, with
    // its slash kept: /pic/a.pic.
    const size_t split = spec.find(".rom:");
    if (split == std::string::npos) {
        *path = spec;
        return ReadInput("view", spec, bytes, &signature);
    }
    const std::string archive = spec.substr(0, split + 4);
    *path = spec.substr(split + 5);
    // The archive's own signature is checked before mounting, so a wrong file is reported as such
    // and not as a missing entry.
    if (!CheckInputFile("view", archive, {"a ROM2 archive", rom::kMagic, sizeof(rom::kMagic)})) return false;
    bool found = false;
    bool whole = false;
    {
        // The reader's "file open error" says less than the line below.
        ReaderLog log;
        // File is started and stopped within this call, so ReadAsset can run again for the pages
        // of a wipe. The outcome is kept in found and whole and reported after log has gone out of
        // scope.
        File::Initialize();
        std::string directory = fs::path(archive).parent_path().string();
        if (!directory.empty()) directory += "/";
        // The mount table gets a name without extension and a directory that is empty or ends in a
        // slash: data/game.rom is mounted as game from data/.
        File::MountArchives({{fs::path(archive).stem().string(), 0}}, directory);
        {
            // The handle has its own block so that it is destroyed before File::Finalize runs.
            File::HandleRef handle(path->c_str(), false);
            found = handle.IsOpen();
            if (found) {
                bytes->resize(handle.Size());
                u32 got = 0;
                // An empty entry needs no read and counts as whole. Otherwise the read must finish
                // and deliver all the bytes; a short one is reported as a cut-off file.
                whole = bytes->empty() ||
                        (handle.ReadSync(bytes->data(), u32(bytes->size()), got) == File::WAIT_DONE &&
                         got == bytes->size());
            }
        }
        File::Finalize();
    }
    if (!found) {
        PrintError("view", "'%s' is not in '%s' (or its index is cut off)", path->c_str(), archive.c_str());
        return false;
    }
    if (!whole) {
        PrintError("view", "'%s' is cut off in '%s'", path->c_str(), archive.c_str());
        return false;
    }
    return CheckSignature("view", spec, bytes->data(), bytes->size(), signature);
}

// Gives the layer the same mouth level whenever it asks, so the drawn frame shows the level from
// the command line.
struct MouthLevel : BustupLayer::Listener {
    int level = 0;
    int GetMouthLevel(BustupLayer*) override { return level; }
};

// Binds a target of the asset's size with depth and stencil, cleared to transparent.
class Target {
public:
    // Leaves its framebuffer bound and the viewport set; later drawing and Read work on whatever
    // is bound at that moment. Code that binds another framebuffer, such as Page, therefore has to
    // run before a Target is made.
    Target(int width, int height)
        : texture_(unsigned(width), unsigned(height)), depth_(unsigned(width), unsigned(height)) {
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_.GetTexture(), 0);
        depth_.Attach();
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 0);
        glClearDepthf(1);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    // The framebuffer is deleted here, ahead of the texture and depth buffer attached to it, which
    // are destroyed as members afterwards.
    ~Target() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer_);
    }
    // A copy would delete the same framebuffer name twice.
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    bool IsComplete() const { return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE; }

    // Drawn with alpha blending onto transparent black, so colours come back scaled by alpha;
    // the PNG gets them unscaled.
    host::PngImage Read() const {
        host::PngImage image;
        image.width = int(texture_.GetWidth());
        image.height = int(texture_.GetHeight());
        image.rgba.resize(size_t(image.width) * image.height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
        for (size_t i = 0; i < image.rgba.size(); i += 4) {
            // Divides by alpha with rounding: at alpha 128 a stored 64 becomes (64 * 255 + 64) /
            // 128 = 128. Fully transparent pixels become black, which avoids dividing by zero, and
            // min keeps a colour above its alpha from wrapping: 130 would give 259.
            const unsigned a = image.rgba[i + 3];
            for (int c = 0; c < 3; ++c) {
                image.rgba[i + c] = a == 0 ? 0 : u8(std::min(255u, (image.rgba[i + c] * 255u + a / 2) / a));
            }
        }
        return image;
    }

private:
    RenderTexture texture_;
    DepthStencil depth_;
    unsigned framebuffer_ = 0;
};

// Maps a layer drawn at the origin with its anchor onto a target of the asset's pixel size.
Layer::RenderParam AssetParam(int anchorX, int anchorY, int width, int height) {
    // The product reads from left to right: move the anchor so that the asset's corner is at 0,
    // stretch its size to the 960 x 540 frame, then centre that frame on the origin. With width
    // 480 and anchor 240, the left edge at -240 goes to 0, stays 0 under the factor 2 and ends at
    // -480; the right edge at 240 goes to 480, 960 and 480. The target's viewport then shrinks the
    // frame back to one pixel per asset pixel.
    Layer::RenderParam param;
    param.world = Matrix::Translation(float(anchorX), float(anchorY), 0)
                      .Mul(Matrix::Scaling(960.0f / float(width), 540.0f / float(height), 1))
                      .Mul(Matrix::Translation(-480, -270, 0));
    return param;
}

// A layer is drawn by two calls with the same parameters, first with the last argument true and
// then with false. Page and Render both come through here, so the order is the same for pages and
// assets.
void DrawLayer(Layer& layer, const Layer::RenderParam& param) {
    layer.Render(param, 1, true);
    layer.Render(param, 1, false);
}

struct Options {
    std::string out = "view.png";
    std::string from;
    std::string to;
    int frames = 60;
    // Negative means not given; RenderWipe then shows the middle of the wipe.
    float time = -1;
    float vague = 0.125f;
    unsigned wipeFlags = 0;
    std::string expression;
    std::string sprite;
    int eyes = 0;
    int mouth = 0;
};

// What keeps the file from being drawn whole ("is not a picture", "is damaged: …"), with its
// pixel size; empty when nothing does. The readers' lines are held back by the caller.
std::string Inspect(const std::string& extension, const std::vector<u8>& bytes, const Options& options,
                    int* width, int* height) {
    // Open takes the size as a u32, so a longer file would be checked with a truncated length.
    if (bytes.size() > 0xFFFFFFFFu) return "is too large";
    if (extension == ".pic") {
        PictureFile file;
        if (!file.Open(bytes.data(), u32(bytes.size()))) return "is not a picture";
        *width = file.GetWidth(), *height = file.GetHeight();
        // The size is already set when damage is reported, so callers must look at the returned
        // text first.
        const std::string problem = CheckPicture(file);
        return problem.empty() ? "" : "is damaged: " + problem;
    }
    if (extension == ".bup") {
        BustupFile file;
        if (!file.Open(bytes.data(), u32(bytes.size()))) return "is not a bust-up";
        *width = file.GetWidth(), *height = file.GetHeight();
        const std::string problem = CheckBustup(file);
        return problem.empty() ? "" : "is damaged: " + problem;
    }
    // Whatever is neither .pic nor .bup is read as an atlas; masks do not get here because Render
    // sends them to RenderWipe first.
    TXAFile file;
    if (!file.Open(bytes.data(), u32(bytes.size()))) return "is not an atlas";
    for (const TXAFile::Entry& entry : file.GetEntries()) {
        if (options.sprite != entry.name) continue;
        std::vector<u8> scratch, pixels;
        // A trial decode into throwaway buffers, so that a broken sprite is reported before any GL
        // work; the other entries are left undecoded.
        if (!file.Decode(entry, scratch, pixels))
            return "is damaged: sprite \"" + options.sprite + "\" does not decode";
        *width = int(entry.width), *height = int(entry.height);
        return {};
    }
    return "has no sprite \"" + options.sprite + "\"";
}

// A picture for a page of the wipe, read and checked whole; false after one line.
bool ReadPage(const std::string& spec, std::vector<u8>* bytes) {
    std::string path;
    if (!ReadAsset(spec, kPicture, bytes, &path)) return false;
    ReaderLog log;
    int width = 0, height = 0;
    // Default options will do, since the .pic branch reads none of them.
    const std::string problem = Inspect(".pic", *bytes, Options(), &width, &height);
    if (problem.empty()) return true;
    PrintError("view", "%s", log.Explain("'" + spec + "' " + problem).c_str());
    return false;
}

// A page of the wipe: the picture drawn by a PictureLayer at the centre of a frame-sized texture
// on opaque `background`, or only the background without a picture.
std::unique_ptr<RenderTexture> Page(const std::vector<u8>& picture, u32 background) {
    auto page = std::make_unique<RenderTexture>(960, 540);
    // This fills the colour, so the glClear further down covers just depth and stencil; clearing
    // the colour there would lose the background.
    page->ClearBits(background);
    // An empty vector is how RenderWipe says that no picture was given for this page.
    if (picture.empty()) return page;
    DepthStencil depth(960, 540);
    unsigned framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, page->GetTexture(), 0);
    depth.Attach();
    glViewport(0, 0, 960, 540);
    glClearDepthf(1);
    glClearStencil(0);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // AssetParam is not needed: the target already has the size of the frame, so the layer's
    // default placement is right.
    PictureLayer layer(picture.data(), unsigned(picture.size()), nullptr);
    DrawLayer(layer, Layer::RenderParam());
    // Only the texture leaves this function; the framebuffer is deleted before depth, which is
    // destroyed on return.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return page;
}

// Checks the mask and both page pictures before a GL context is made, so bad input ends with a
// message and nothing to tear down. Returns 0 when the PNG is written and 1 after a line on
// standard error.
int RenderWipe(const std::string& path, const std::vector<u8>& mask, const Options& options) {
    {
        ReaderLog log;
        MaskFile file;
        if (!file.Parse(mask.data(), mask.size())) {
            PrintError("view", "%s", log.Explain("'" + path + "' is not a valid mask").c_str());
            return 1;
        }
    }
    std::vector<u8> from, to;
    if (!options.from.empty() && !ReadPage(options.from, &from)) return 1;
    if (!options.to.empty() && !ReadPage(options.to, &to)) return 1;
    std::string error;
    // The context's own surface can be tiny because the drawing goes to textures.
    auto context = host::OffscreenContext::Create(16, 16, &error);
    if (!context) return std::fprintf(stderr, "view: no GL context: %s\n", error.c_str()), 1;
    if (!Shaders::Initialize()) return std::fprintf(stderr, "view: the shaders do not build\n"), 1;
    int status = 0;
    {
        // The GL objects live in this block so that they are destroyed before Shaders::Finalize
        // and while the context still exists.
        auto texture = std::make_unique<MaskTexture>(mask.data(), unsigned(mask.size()));
        // Has to be asked before the texture is moved into the wiper, after which this pointer is
        // null.
        if (!texture->IsValid()) {
            std::fprintf(stderr, "view: the mask cannot be read\n");
            status = 1;
        } else {
            // Pages first, Target last: Page can leave framebuffer 0 bound, so with a Target made
            // earlier wiper.Render and Read would work on the wrong framebuffer.
            const std::unique_ptr<RenderTexture> oldPage = Page(from, 0xFF000000);
            const std::unique_ptr<RenderTexture> newPage = Page(to, 0xFFFFFFFF);
            MaskWiper wiper(unsigned(options.frames), std::move(texture), options.vague, options.wipeFlags);
            // With the default of 60 frames and no --time this is frame 30; 61 frames give 30.5.
            wiper.Update(options.time >= 0 ? options.time : float(options.frames) / 2);
            Target target(960, 540);
            // The new page is the first argument, the old one the second.
            wiper.Render(newPage->GetTexture(), oldPage->GetTexture());
            const host::PngImage image = target.Read();
            if (image.Save(options.out)) {
                std::printf("%s: 960 x 540, frame %.1f of %d\n", options.out.c_str(), wiper.GetTime(),
                            options.frames);
            } else {
                std::fprintf(stderr, "view: cannot write %s\n", options.out.c_str());
                status = 1;
            }
        }
    }
    Shaders::Finalize();
    return status;
}

// Inspects and measures the asset before any GL work, because the target is created at the asset's
// own size. Each branch then draws its type into that one target, and the shared end reads it back
// and saves it. Masks take their own way, having no pixel size to draw at.
int Render(const std::string& path, const std::vector<u8>& bytes, const Options& options) {
    const std::string extension = fs::path(path).extension().string();
    if (extension == ".msk") return RenderWipe(path, bytes, options);
    int width = 0, height = 0;
    {
        ReaderLog log;
        const std::string problem = Inspect(extension, bytes, options, &width, &height);
        if (!problem.empty()) {
            PrintError("view", "%s", log.Explain("'" + path + "' " + problem).c_str());
            return 1;
        }
    }
    // The size becomes that of the target and a divisor in AssetParam, so zero must not pass.
    if (width < 1 || height < 1 || width > 8192 || height > 8192) {
        std::fprintf(stderr, "view: %s is %d x %d pixels, outside 1 ... 8192\n", path.c_str(), width, height);
        return 1;
    }

    std::string error;
    auto context = host::OffscreenContext::Create(16, 16, &error);
    if (!context) return std::fprintf(stderr, "view: no GL context: %s\n", error.c_str()), 1;
    if (!Shaders::Initialize()) return std::fprintf(stderr, "view: the shaders do not build\n"), 1;
    int status = 0;
    {
        Target target(width, height);
        if (!target.IsComplete()) {
            std::fprintf(stderr, "view: no %d x %d target\n", width, height);
            status = 1;
        } else if (extension == ".pic") {
            PictureFile file;
            // The result is not tested because Inspect has already opened these same bytes; the
            // file is opened again for its anchor.
            file.Open(bytes.data(), u32(bytes.size()));
            PictureLayer layer(bytes.data(), unsigned(bytes.size()), nullptr);
            DrawLayer(layer, AssetParam(file.GetAnchorX(), file.GetAnchorY(), width, height));
        } else if (extension == ".bup") {
            BustupFile file;
            file.Open(bytes.data(), u32(bytes.size()));
            std::string expression = options.expression;
            // Without --expression the first one is used. A file without expressions leaves the
            // name empty, which skips the lookup test below.
            if (expression.empty() && !file.GetExpressions().empty())
                expression = file.GetExpressions()[0].name;
            if (!expression.empty() && file.FindExpression(expression.c_str()) == nullptr) {
                std::fprintf(stderr, "view: %s has no expression \"%s\"\n", path.c_str(), expression.c_str());
                status = 1;
            } else {
                BustupLayer layer(bytes.data(), unsigned(bytes.size()), expression.c_str(), {}, nullptr);
                MouthLevel mouth;
                mouth.level = options.mouth;
                // The listener is in place before the first Update, so no step runs without the
                // requested mouth level.
                layer.SetListener(&mouth);
                // The eyes come from the runtime's own blink: step until it shows the state asked for.
                layer.Update(1);
                // At most 1000 more steps, so the loop ends even when the state does not show; the
                // layer is then drawn as it stands.
                for (int i = 0; i < 1000 && layer.GetEyeState() != options.eyes; ++i) layer.Update(1);
                DrawLayer(layer, AssetParam(file.GetAnchorX(), file.GetAnchorY(), width, height));
            }
        } else {
            // The other sprites may be broken; only the one drawn was checked.
            std::unique_ptr<TXA4> atlas;
            {
                ReaderLog log;
                atlas = std::make_unique<TXA4>(bytes.data(), unsigned(bytes.size()));
            }
            Primitive quad;
            // One unit per pixel with y growing downwards: the projection below maps (0, 0) to
            // (width, height) onto the whole target, so this quad fills it.
            quad.SetXYXY(0, 0, float(width), float(height));
            Shaders::SetShaderAndWVP(Shaders::SHADER_SPRITE_TEX1,
                                     Matrix::OrthoOffCenter(0, float(width), float(height), 0, -1, 1));
            Shaders::SetTexture2D(0, atlas->GetTextureByName(options.sprite.c_str()));
            quad.DrawSprite(Shaders::BLEND_ALPHA);
        }
        // An incomplete target or an unknown expression has set status to 1, and then no file is
        // written.
        if (status == 0) {
            const host::PngImage image = target.Read();
            if (image.Save(options.out)) {
                std::printf("%s: %d x %d\n", options.out.c_str(), width, height);
            } else {
                std::fprintf(stderr, "view: cannot write %s\n", options.out.c_str());
                status = 1;
            }
        }
    }
    Shaders::Finalize();
    return status;
}

}  // namespace

// Returns 0 for success or help, 1 when the file cannot be read, drawn or saved, and 2 with the
// usage text for a command line it does not accept.
int RunViewAsset(int argc, char** argv) {
    Options options;
    std::string input;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option at the end of the line has no value, so it matches no branch and ends in the
        // usage text.
        const bool hasValue = i + 1 < argc;
        if (IsHelpOption(arg)) {
            PrintUsage(stdout);
            return 0;
        } else if (arg == "--out" && hasValue) {
            options.out = argv[++i];
        } else if (arg == "--expression" && hasValue) {
            options.expression = argv[++i];
        } else if (arg == "--sprite" && hasValue) {
            options.sprite = argv[++i];
        } else if (arg == "--eyes" && hasValue) {
            options.eyes = std::atoi(argv[++i]);
        } else if (arg == "--mouth" && hasValue) {
            options.mouth = std::atoi(argv[++i]);
        } else if (arg == "--from" && hasValue) {
            options.from = argv[++i];
        } else if (arg == "--to" && hasValue) {
            options.to = argv[++i];
        } else if (arg == "--frames" && hasValue) {
            options.frames = std::atoi(argv[++i]);
        } else if (arg == "--time" && hasValue) {
            options.time = std::strtof(argv[++i], nullptr);
        } else if (arg == "--vague" && hasValue) {
            options.vague = std::strtof(argv[++i], nullptr);
        } else if (arg == "--wipe-flags" && hasValue) {
            // Base 0 also accepts hexadecimal: 0x10 and 16 give the same flags.
            options.wipeFlags = unsigned(std::strtoul(argv[++i], nullptr, 0));
        } else if (input.empty() && arg[0] != '-') {
            input = arg;
        } else {
            PrintUsage(stderr);
            return 2;
        }
    }
    // atoi gives 0 for text that is no number, so --frames abc fails the lower bound here.
    if (input.empty() || options.eyes < 0 || options.eyes > 2 || options.mouth < 0 || options.mouth > 2 ||
        options.frames < 1 || options.frames > 100000) {
        PrintUsage(stderr);
        return 2;
    }
    // The type is judged by the name inside the archive: a.rom:/x/y.bup is looked up as /x/y.bup
    // and has to be a bust-up.
    const size_t split = input.find(".rom:");
    const std::string named = split == std::string::npos ? input : input.substr(split + 5);
    const Signature* signature = SignatureOf(named);
    if (!signature) {
        PrintError("view", "'%s' is not a .pic, .bup, .txa or .msk file", named.c_str());
        return 1;
    }
    std::vector<u8> bytes;
    std::string path;
    if (!ReadAsset(input, *signature, &bytes, &path)) return 1;
    return Render(path, bytes, options);
}

}  // namespace rinto::tool
