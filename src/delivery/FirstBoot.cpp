/*
 * Takes the application from its start to the title: first download, system resources, second
 * download, logos, save data. Each stage adds tasks to `pool_`, and Update moves on when the pool
 * is empty, so the stages share no other completion signal. The completion callbacks of the two
 * downloads mount the archives and queue the readers that fill the global resources. The logos
 * play while the remaining readers still work, and both must end before the save data is loaded.
 */
#include "delivery/FirstBoot.h"

#include <functional>
#include <string>

#include "app/Application.h"
#include "app/HostScene.h"
#include "app/PlatformServices.h"
#include "app/SceneAfterFirstBoot.h"
#include "app/TouchEffect.h"
#include "base/Buffer.h"
#include "base/Matrix.h"
#include "delivery/Downloader2.h"
#include "delivery/SimpleDownloader.h"
#include "graphics/Font.h"
#include "graphics/Primitive.h"
#include "graphics/RenderTexture.h"
#include "graphics/Shaders.h"
#include "graphics/TXA4.h"
#include "host/Log.h"
#include "save/SaveData.h"
#include "script/Script.h"
#include "sound/SystemSound.h"
#include "storage/AsyncFileReader.h"
#include "storage/Mount.h"
#include "ui/LoadGame.h"

namespace rinto {

// The null entry ends the list and still gets a fade, which takes the last logo off the screen;
// its hold time is not used.
const FirstBoot::SplashEntry FirstBoot::_splashTable[3] = {{"ovril", 120}, {"vesta&dune", 120}, {nullptr, 0}};

namespace {

constexpr float kScreenWidth = 1920;
constexpr float kScreenHeight = 1080;
constexpr float kFadeFrames = 60;

// Gives null for an empty file and for one without sprites, so callers need only test the pointer.
std::unique_ptr<TXA4> MakeAtlas(const Buffer& file, const char* path) {
    if (file.size == 0) return nullptr;
    auto atlas = std::make_unique<TXA4>(file.data, file.size);
    if (atlas->GetCount() > 0) return atlas;
    host::Log("first boot : %s holds no sprite", path);
    return nullptr;
}

void LoadInto(TaskPool& pool, const char* path, std::function<void(Buffer& file)> store) {
    pool.AddTask(CreateAsyncFileReader(std::move(store), path, false));
}

// The reader keeps both `path` and the reference to `atlas` until the file arrives, so both must
// outlive the task; the callers pass literals and globals. A failed load leaves the previous atlas
// in place.
void LoadAtlas(TaskPool& pool, const char* path, std::unique_ptr<TXA4>& atlas) {
    LoadInto(pool, path, [path, &atlas](Buffer& file) {
        if (auto loaded = MakeAtlas(file, path)) atlas = std::move(loaded);
    });
}

// The host's labels have no markup; only the line break matters there.
std::string PlainText(const std::string& text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        // "a@rb" becomes "a", a line break and "b". Other markup is copied as it stands, and so is
        // a single '@' at the end, where the comparison sees only one character.
        if (text.compare(i, 2, "@r") == 0) {
            plain += '\n';
            ++i;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

}  // namespace

FirstBoot::FirstBoot()
    : fade_(1),
      notice_(HostScene::_instance ? &HostScene::_instance->Root() : nullptr, GetServerURL(), IsTestVersion(),
              [this](std::function<void()> function) { posted_.Post(std::move(function)); }) {
    // Stays off until OnSaveDataLoaded applies the player's own setting.
    SetTouchEffectEnabled(false);
    Download();
}

FirstBoot::~FirstBoot() = default;

void FirstBoot::Download() {
    pool_.AddTask(CreateDownloader([this] { OnFirstPhase(); }, {"first*"}));
}

void FirstBoot::OnFirstPhase() {
    MountFirst();
    LoadInto(pool_, "/matisse.fnt", [](Buffer& file) {
        if (file.size == 0) return;
        auto font = std::make_unique<Font>(file.data, file.size);
        // A font that did not load properly is discarded, and `g_sysFont` keeps what it had.
        if (*font) g_sysFont = std::move(font);
    });
    LoadAtlas(pool_, "/systex.txa", g_sysTex);
    LoadInto(pool_, "/sysse.bin", [](Buffer& file) {
        if (file.size > 0) g_sysSound = std::make_unique<SystemSound>(file.data, file.size);
    });
    state_ = 0;
}

void FirstBoot::OnSecondPhase() {
    MountAll();
    LoadAtlas(pool_, "/msgtex.txa", g_msgTex);
    LoadAtlas(pool_, "/effects.txa", g_effectTex);
    LoadAtlas(pool_, "/sdtex.txa", g_sdTex);
    LoadInto(pool_, "/main.snr", [](Buffer& file) {
        if (file.size > 0) g_script = std::make_unique<Script>(file.data, file.size);
    });
    LoadInto(pool_, "/splash.txa", [this](Buffer& file) {
        // The atlas also serves as the start signal: Update runs the logos only once it is set.
        // When it is null, the step of -1 lets Update pass straight on.
        splashAtlas_ = MakeAtlas(file, "/splash.txa");
        // Without logos there is nothing to wait for.
        if (!splashAtlas_) splashStep_ = -1;
    });
    splashStep_ = 0;
}

void FirstBoot::Update(float frames) {
    posted_.Drain();
    pool_.Prepare();
    pool_.UI(true);
    pool_.Update(frames);
    switch (state_) {
        case 0:
            // Waits for the readers queued by OnFirstPhase as well, because the second download
            // lays out its texts with `g_sysFont`.
            if (pool_.TaskCount() == 0) {
                pool_.AddTask(CreateDownloader2([this] { OnSecondPhase(); }, GetDownloadFiles()));
                state_ = 1;
            }
            break;
        case 1:
            if (splashAtlas_) {
                RunSplash();
                // Comes after RunSplash, so a fade started in this frame already advances in it.
                fade_.Update(frames);
            }
            // The second download counts as a task too, so this cannot pass before it and its
            // readers are done. In a test version the save data then waits for the button.
            if (pool_.TaskCount() == 0 && splashStep_ < 0) {
                if (IsTestVersion()) {
                    notice_.ShowMessage(PlainText(kTestNotice), {{"確認", [this] {
                                                                      notice_.Remove();
                                                                      Start();
                                                                  }}});
                } else {
                    Start();
                }
                // Leaves state 1 at once, so the notice or the load is started a single time.
                state_ = 2;
            }
            break;
        default:
            break;
    }
}

// Plays one logo per round of steps 0, 1 and 2, and needs `splashAtlas_`. The loop goes through as
// many steps as it can in one frame and returns only while a fade is moving or after the end (-1),
// so no frame is lost between steps.
void FirstBoot::RunSplash() {
    for (;;) {
        const SplashEntry& entry = _splashTable[logoIndex_];
        switch (splashStep_) {
            case 0:
                // The copy of the previous picture is drawn over the new logo and fades from 1 to
                // 0 in 60 frames, which gives a cross-fade.
                frameCapture_ = g_frameTex ? g_frameTex->Clone() : nullptr;
                logoTexture_ = entry.sprite ? splashAtlas_->GetTextureByName(entry.sprite) : 0;
                if (entry.sprite && logoTexture_ == 0) host::Log("first boot : no logo \"%s\"", entry.sprite);
                fade_.Reset(1);
                fade_.Start(0, kFadeFrames, 0);
                splashStep_ = 1;
                break;
            case 1:
                if (fade_.IsMoving()) return;
                frameCapture_.reset();
                // A relative move by 0 leaves the fade where it is and serves as a timer for the
                // hold. With 60 frames of fade and 120 of hold, each logo takes about 180 frames.
                if (logoTexture_) fade_.Start(0, entry.holdFrames, Mover::FLAG_RELATIVE);
                splashStep_ = 2;
                break;
            case 2:
                if (fade_.IsMoving()) return;
                // No texture means the end of the table, or a sprite the atlas lacks; either one
                // ends the sequence.
                if (logoTexture_) {
                    ++logoIndex_;
                    splashStep_ = 0;
                } else {
                    splashStep_ = -1;
                }
                break;
            default:
                return;
        }
    }
}

void FirstBoot::Start() {
    pool_.AddTask(CreateLoadGame([this](const SaveData& data) { OnSaveDataLoaded(data); }));
}

void FirstBoot::OnSaveDataLoaded(const SaveData& data) {
    // An existing object is overwritten in place, so pointers to it stay valid.
    if (g_saveData) {
        *g_saveData = data;
    } else {
        g_saveData = std::make_unique<SaveData>(data);
    }
    SetTouchEffectEnabled(data.config.touchEffect != 0);
    ToTitle();
}

void FirstBoot::ToTitle() {
    EnterSceneAfterFirstBoot();
}

void FirstBoot::Render() {
    const Matrix projection = Matrix::OrthoOffCenter(0, kScreenWidth, kScreenHeight, 0, -1, 1);
    Primitive quad;
    quad.SetXYXY(0, 0, kScreenWidth, kScreenHeight);
    // The logo lies at the bottom, the fading copy over it and the pool's tasks on top, which is
    // how the download scene reaches the screen.
    if (logoTexture_) {
        Shaders::SetShaderAndWVP(Shaders::SHADER_SPRITE_TEX1, projection);
        Shaders::SetTexture2D(0, logoTexture_);
        quad.SetColor(0xFFFFFFFF);
        quad.DrawSprite(Shaders::BLEND_OPAQUE);
    }
    const float fade = fade_.GetCurrentPos();
    if (frameCapture_ && fade > 0) {
        Shaders::SetShaderAndWVP(Shaders::SHADER_SPRITE_TEX1, projection);
        Shaders::SetTexture2D(0, frameCapture_->GetTexture());
        // Adding 0.5 rounds to the nearest step: a fade of 0.5 gives alpha 128.
        quad.SetColor((uint32_t(fade * 255.0f + 0.5f) << 24) | 0xFFFFFF);
        quad.DrawSprite(Shaders::BLEND_ALPHA);
    }
    pool_.Render();
}

SceneFactory CreateFirstBoot() {
    // The scene is built only when the factory is called, and its constructor already queues the
    // first download.
    return [] { return new FirstBoot(); };
}

}  // namespace rinto
