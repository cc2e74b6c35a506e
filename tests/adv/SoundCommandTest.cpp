// The sound commands in the scene, with the players on the null device's virtual clock: what they
// record for a load and what comes back after one, how they wait, and what skip mode plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RomWriter.h"
#include "StoryFixture.h"
#include "adv/ADV.h"
#include "adv/Context.h"
#include "adv/GameState.h"
#include "adv/StoryAutomation.h"
#include "adv/commands/SoundCommand.h"
#include "app/FrameBuffer.h"
#include "graphics/DepthStencil.h"
#include "graphics/RenderFixture.h"
#include "graphics/RenderTexture.h"
#include "host/AppServices.h"
#include "host/audio/NullAudioDevice.h"
#include "message/MessageLayer.h"
#include "save/SaveData.h"
#include "sound/Audio.h"
#include "sound/BGMPlayer.h"
#include "sound/OggFixture.h"
#include "sound/StreamSound.h"
#include "storage/CachedFile.h"
#include "storage/File.h"
#include "support/TempDir.h"

namespace rinto::test {
namespace {

constexpr unsigned kRate = 48000;
constexpr unsigned kFrameSamples = kRate / 60;

// The tables every story here uses; the music is 4 s, "hum" a 1 s loop, "blip" 1/4 s, "v001" a
// voice of 1 s.
const char* const kTables = R"(
music theme "theme" "Theme"
se hum "hum"
se blip "blip"
MSGINIT style=0
)";

std::vector<uint8_t> Tone(double seconds, double hertz) {
    const size_t frames = static_cast<size_t>(seconds * kRate);
    std::vector<float> samples(frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = static_cast<float>(0.6 * std::sin(2 * M_PI * hertz * static_cast<double>(i) / kRate));
    return MakeOgg(samples, 1, kRate).bytes;
}

int Peak(const std::vector<int16_t>& mixed) {
    int peak = 0;
    for (int16_t sample : mixed) peak = std::max(peak, std::abs(int{sample}));
    return peak;
}

class SoundCommandTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        ASSERT_TRUE(host::AppServices::Configure(dataDir_.path().string(), false));
        StoryAutomation::Reset();
        auto device = std::make_unique<host::NullAudioDevice>();
        device_ = device.get();
        ASSERT_TRUE(Audio::Initialize(std::move(device)));
        File::Initialize();
        CachedFile::Initialize();
        tool::RomWriter writer;
        std::string error;
        const std::map<std::string, std::vector<uint8_t>> files = {{"/bgm/theme.ogg", Tone(4, 220)},
                                                                   {"/se/hum.ogg", Tone(1, 300)},
                                                                   {"/se/blip.ogg", Tone(0.25, 900)},
                                                                   {"/voice/v001.ogg", Tone(1, 500)}};
        for (const auto& [path, bytes] : files) ASSERT_TRUE(writer.AddFile(path, bytes, error)) << error;
        ASSERT_TRUE(writer.Write((romDir_ / "sound.rom").string(), tool::RomWriter::kDefaultUnitBytes, error))
            << error;
        File::MountArchives({{"sound", 0}}, romDir_.path().string() + "/");
        g_saveData = std::make_unique<SaveData>();
        ConfigData& config = g_saveData->config;
        config.bgmVolume = config.seVolume = config.voiceVolume = config.systemVolume = 100;
        g_bgmPlayer = std::make_unique<BGMPlayer>();
        target_ = std::make_unique<RenderTexture>(960, 540);
        depth_ = std::make_unique<DepthStencil>(960, 540);
        framebuffer_ = std::make_unique<FrameBuffer>();
    }

    void TearDown() override {
        scene_.reset();
        g_bgmPlayer.reset();
        g_script.reset();
        g_saveData.reset();
        StoryAutomation::Reset();
        CachedFile::Finalize();
        File::Finalize();
        Audio::Finalize();
        framebuffer_.reset();
        depth_.reset();
        target_.reset();
        RenderFixture::TearDown();
    }

    void Compile(const std::string& story) {
        g_script = CompileStory(std::string(kTables) + story);
        ASSERT_TRUE(g_script);
    }

    void Start(const GameData& data) { scene_ = std::make_unique<ADV>(data); }

    // One frame of the application: the scene and the music, then 1/60 s of sound once every
    // stream is fed, so what is heard does not depend on the decoders' speed.
    void Frame() {
        scene_->Update(1);
        g_bgmPlayer->Update(1);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_->GetName());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_->GetTexture(), 0);
        depth_->Attach();
        glViewport(0, 0, 960, 540);
        scene_->Render();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        ResetState();
        ASSERT_TRUE(StreamSound::WaitAllBuffered(std::chrono::seconds(20)));
        heard_.clear();
        device_->Advance(kFrameSamples, &heard_);
    }

    // Loads wait on the archive reader and the replay on its worker, which a busy machine may
    // starve for a while: the limit is a count of frames that only ends a test that hangs.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        for (int frame = 0; frame < maxFrames; ++frame) {
            if (done()) return true;
            if (!scene_->GetContext() || AnyLoading())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Frame();
            if (HasFatalFailure()) return false;
        }
        return done();
    }

    bool AnyLoading() {
        const SEPlayer& se = scene_->GetSEPlayer();
        for (int bank : se.GetBanks())
            if (se.GetStatus(bank) & SEPlayer::STATUS_LOADING) return true;
        return false;
    }

    bool Playing() { return scene_->GetContext() != nullptr; }
    const ADV::GameState& State() { return scene_->GetContext()->GetState(); }
    int Position() { return Playing() ? State().position : -1; }
    bool AtPosition(int position) { return Position() >= position; }

    // Plays a new game until the story stands at `position`.
    void PlayTo(int position) {
        Start(ADV::NewGameData(0));
        ASSERT_TRUE(RunUntil([&] { return AtPosition(position); })) << "position " << Position();
    }
    // A fresh scene loads a save at `position` (the music player goes on from before, as when a
    // game is loaded from inside another).
    void LoadAt(unsigned position) {
        scene_.reset();
        Start(RecordGame(*g_script, {}, position));
        ASSERT_TRUE(RunUntil([&] { return Playing(); }));
    }
    void Frames(int count) {
        for (int i = 0; i < count && !HasFatalFailure(); ++i) Frame();
    }

    TempDir dataDir_{"rinto-sound-adv"};
    TempDir romDir_{"rinto-sound-rom"};
    host::NullAudioDevice* device_ = nullptr;
    std::vector<int16_t> heard_;
    std::unique_ptr<ADV> scene_;
    std::unique_ptr<RenderTexture> target_;
    std::unique_ptr<DepthStencil> depth_;
    std::unique_ptr<FrameBuffer> framebuffer_;
};

TEST(SoundCommandClockTest, MillisecondsBecomeFramesInSixtyFourBits) {
    struct Case {
        uint64_t milliseconds;
        int frame;
        bool reached;
    };
    const Case cases[] = {
        {2000, 120, true},
        {1999, 120, false},
        {0, 0, true},
        {0, -1, true},
        {16, 1, false},
        {17, 1, true},
        {0x100000000ull, 257698037, true},
        {0x100000000ull, 257698038, false},
        // 32-bit arithmetic would wrap here: 1 431 655 766 ms × 3 exceeds 2^32.
        {1431655766ull, 85899345, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.milliseconds) + " ms, frame " + std::to_string(c.frame));
        EXPECT_EQ(ADV::SoundCommand::HasReachedFrame(c.milliseconds, c.frame), c.reached);
    }
}

// What the story records, and what a load brings back from it.
TEST_F(SoundCommandTest, LoadRestoresLoopingMusicAndEffectsOnly) {
    Compile(R"(
BGMPLAY id=theme once=1 volume=700
SEPLAY channel=2 id=hum volume=600 pan=-500 param=0
SEPLAY channel=3 id=hum volume=400 param=1
SEPLAY channel=6 id=blip once=1
MSGSET text="一" wait=true
BGMPLAY id=theme volume=700
SEVOL channel=3 volume=800
SEPAN channel=3 pan=250
MSGSET text="二" wait=true
SESTOP channel=2
MSGSET text="三" wait=true
SESTOPALL
MSGSET text="四" wait=true
SEPLAY channel=32 id=hum
SEPLAY channel=-1 id=hum
SESTOP channel=99
SEVOL channel=-5 volume=3
SEPAN channel=40 pan=3
SEWAIT channel=77 mask=2
MSGSET text="五" wait=true
exit
)");
    struct Loop {
        int channel;
        float volume, pan;
        int kind;
    };
    struct Case {
        unsigned position;
        int bgm;  // the recorded music id
        std::vector<Loop> loops;
    };
    const Case cases[] = {
        // After a load with music playing, so that the rebuild must silence it.
        {2, 0, {{2, 0.6f, -0.5f, 0}, {3, 0.8f, 0.25f, 1}}},
        {1, -1, {{2, 0.6f, -0.5f, 0}, {3, 0.4f, 0, 1}}},
        {3, 0, {{3, 0.8f, 0.25f, 1}}},
        {4, 0, {}},
        {5, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("position " + std::to_string(c.position));
        LoadAt(c.position);
        const ADV::GameState& state = State();
        ASSERT_EQ(state.position, static_cast<int>(c.position));
        EXPECT_EQ(state.bgm.id, c.bgm);
        EXPECT_FLOAT_EQ(state.bgm.volume, 0.7f);
        EXPECT_EQ(state.bgm.once, c.bgm < 0 ? 1 : 0);
        std::vector<int> recorded;
        for (int j = 0; j < ADV::GameState::kSEChannels; ++j)
            if (state.se[j].id >= 0) recorded.push_back(j);
        std::vector<int> expected;
        for (const Loop& loop : c.loops) {
            expected.push_back(loop.channel);
            const ADV::GameState::SEChannel& channel = state.se[loop.channel];
            EXPECT_FLOAT_EQ(channel.volume, loop.volume);
            EXPECT_FLOAT_EQ(channel.pan, loop.pan);
            EXPECT_EQ(channel.kind, loop.kind);
        }
        EXPECT_EQ(recorded, expected) << "the one-shot on channel 6 is never recorded";
        // The rebuild: the once-only piece is silenced, the loops play again and nothing else.
        EXPECT_EQ(g_bgmPlayer->GetStatus() != 0, c.bgm >= 0);
        EXPECT_EQ(scene_->GetSEPlayer().GetBanks(), expected);
    }
}

TEST_F(SoundCommandTest, LoopComesBackAtItsOwnVolumeKind) {
    // The music volume scales this loop: after a load it must not come back at the effects'.
    g_saveData->config.bgmVolume = 30;
    Compile(R"(
SEPLAY channel=2 id=hum volume=800 param=0
MSGSET text="雨の音。" wait=true
exit
)");
    PlayTo(1);
    ASSERT_TRUE(RunUntil([&] { return !AnyLoading(); }));
    Frames(10);
    const int live = Peak(heard_);
    ASSERT_GT(live, 2000);
    LoadAt(1);
    ASSERT_TRUE(RunUntil([&] { return !AnyLoading() && !scene_->GetDissolver().IsBusy(); }));
    Frames(10);
    EXPECT_NEAR(Peak(heard_), live, live / 10);
}

// What a waiting command saw: the frames it waited after message 1, and the players' positions
// in the frame it ended (before that frame's sound was mixed).
struct Waited {
    int frames = 0;
    uint64_t musicMs = 0;
    uint64_t voiceMs = 0;
};

TEST_F(SoundCommandTest, WaitsEndWhenTheirSoundSaysSo) {
    struct Case {
        const char* name;
        const char* story;  // the command under test stands between the messages 1 and 2
        // Checked once message 2 appears.
        std::function<void(ADV& scene, const Waited& waited)> check;
    };
    const Case cases[] = {
        {"SEONCE steps past the busy automatic channels",
         R"(MSGSET text="1" wait=false
SEONCE id=hum mask=0
SEONCE id=hum mask=0
SEONCE id=blip mask=0
MSGSET text="2" wait=true)",
         [](ADV& scene, const Waited& waited) {
             EXPECT_EQ(waited.frames, 0) << "a mask of 0 does not wait";
             EXPECT_EQ(scene.GetSEPlayer().GetBanks(), (std::vector<int>{-1, -2, -3}));
         }},
        {"SEONCE waits for its own sound",
         R"(MSGSET text="1" wait=false
SEONCE id=blip mask=2
MSGSET text="2" wait=true)",
         [](ADV& scene, const Waited& waited) {
             EXPECT_GE(waited.frames, 15) << "a quarter of a second";
             EXPECT_EQ(scene.GetSEPlayer().GetStatus(-1), 0);
         }},
        {"SEWAIT -1 ignores a recorded loop",
         R"(SEPLAY channel=4 id=hum
MSGSET text="1" wait=false
SEWAIT channel=-1 mask=2
MSGSET text="2" wait=true)",
         [](ADV& scene, const Waited& waited) {
             EXPECT_EQ(waited.frames, 0);
             EXPECT_NE(scene.GetSEPlayer().GetStatus(4), 0);
         }},
        {"SEWAIT -1 waits for a one-shot on a recorded channel",
         R"(SEPLAY channel=4 id=hum
SEPLAY channel=5 id=blip once=1
MSGSET text="1" wait=false
SEWAIT channel=-1 mask=2
MSGSET text="2" wait=true)",
         [](ADV& scene, const Waited& waited) {
             EXPECT_GE(waited.frames, 15);
             EXPECT_EQ(scene.GetSEPlayer().GetStatus(5), 0);
             EXPECT_NE(scene.GetSEPlayer().GetStatus(4), 0) << "the loop plays on";
         }},
        {"BGMSYNC 120 ends at 2000 ms",
         R"(BGMPLAY id=theme
MSGSET text="1" wait=false
BGMSYNC frame=120
MSGSET text="2" wait=true)",
         [](ADV&, const Waited& waited) {
             EXPECT_GE(waited.musicMs, 2000u);
             EXPECT_LT(waited.musicMs, 2000u + 17u) << "it ended in the first frame past 2 s";
         }},
        {"BGMWAIT on a piece played once ends with the piece",
         R"(BGMPLAY id=theme once=1
MSGSET text="1" wait=false
BGMWAIT mask=2
MSGSET text="2" wait=true)",
         [](ADV&, const Waited& waited) {
             EXPECT_GE(waited.frames, 240) << "four seconds";
             EXPECT_EQ(g_bgmPlayer->GetStatus(), 0);
         }},
        {"VOICESYNC with no voice anywhere ends at once",
         R"(MSGSET text="1" wait=false
VOICESYNC frame=600
MSGSET text="2" wait=true)",
         [](ADV&, const Waited& waited) { EXPECT_EQ(waited.frames, 0); }},
        {"VOICESYNC follows the scene's voice",
         R"(VOICEPLAY name="v001"
MSGSET text="1" wait=false
VOICESYNC frame=30
MSGSET text="2" wait=true)",
         [](ADV&, const Waited& waited) {
             EXPECT_GE(waited.voiceMs, 500u);
             EXPECT_LT(waited.voiceMs, 500u + 17u);
         }},
        {"VOICEWAIT ends with the voice",
         R"(VOICEPLAY name="v001"
MSGSET text="1" wait=false
VOICEWAIT mask=3
MSGSET text="2" wait=true)",
         [](ADV& scene, const Waited& waited) {
             EXPECT_GE(waited.frames, 60);
             EXPECT_EQ(scene.GetVoicePlayer().GetStatus(), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Compile(std::string(c.story) + "\nexit\n");
        PlayTo(1);
        // Message 1 was shown in the frame PlayTo ended with; the command ran in that frame too.
        Waited waited;
        while (Position() < 2 && waited.frames < 1000 && !HasFatalFailure()) {
            waited.musicMs = g_bgmPlayer->GetTime();
            waited.voiceMs = scene_->GetVoicePlayer().GetTime();
            Frame();
            ++waited.frames;
        }
        ASSERT_EQ(Position(), 2);
        c.check(*scene_, waited);
        scene_.reset();
        g_bgmPlayer = std::make_unique<BGMPlayer>();
    }
}

TEST_F(SoundCommandTest, SkipModePlaysMusicWithoutFadesAndNoVoicesOrOneShots) {
    g_saveData->config.skipReadOnly = 0;
    Compile(R"(
var pick
MSGSET text="1" wait=true
BGMPLAY id=theme fade=120 volume=500
SEPLAY channel=3 id=hum fade=120
SEPLAY channel=5 id=blip once=1
SEONCE id=blip mask=2
VOICEPLAY name="v001"
VOICESYNC frame=30
MSGSET text="2" wait=true
SELECT reg=pick items=["はい"]
)");
    PlayTo(1);
    scene_->SetModeBits(ADV::MODE_SKIP);
    ASSERT_TRUE(RunUntil([&] { return AtPosition(2); }));
    scene_->SetModeBits(0);
    EXPECT_EQ(g_bgmPlayer->GetStatus() & BGMPlayer::STATUS_VOLUME_MOVING, 0) << "no fade-in";
    EXPECT_EQ(scene_->GetSEPlayer().GetStatus(3) & SEPlayer::STATUS_VOLUME_MOVING, 0);
    EXPECT_EQ(scene_->GetSEPlayer().GetBanks(), std::vector<int>{3}) << "neither one-shot started";
    EXPECT_EQ(scene_->GetVoicePlayer().GetStatus(), 0);
    ASSERT_TRUE(RunUntil([&] { return g_bgmPlayer->GetTime() > 100; }));
    Frame();
    // The music at its full level at once: 0.6 of full scale at volume 0.5.
    EXPECT_GT(Peak(heard_), 0.6 * 32767 * 0.5 * 0.8);
}

}  // namespace
}  // namespace rinto::test
