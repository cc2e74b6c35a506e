/*
 * Drives the first boot frame by frame inside a hosted scene, against a loopback server that
 * offers two tiny archives. Each test publishes the archives, changes to the boot scene and runs
 * frames until a condition holds, watching the boot's state from outside. The scene that takes
 * over records what it finds in g_arrival, which ends the wait. The tests cover the timing of the
 * logos, the effect of the save file on the touch effect, and the notice of a test build.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/Application.h"
#include "app/SceneAfterFirstBoot.h"
#include "app/TouchEffect.h"
#include "base/Settings.h"
#include "delivery/DownloadFixture.h"
#include "delivery/Downloader.h"
#include "delivery/FirstBoot.h"
#include "delivery/HostFixture.h"
#include "graphics/TXA4.h"
#include "host/AppServices.h"
#include "host/ButtonWidget.h"
#include "save/SaveData.h"
#include "save/SaveFile.h"
#include "support/ConfirmingAlert.h"
#include "ui/SaveAlert.h"

namespace rinto::test {
namespace {

// Where the first boot hands over to; what it found is kept for the test.
struct Arrival {
    bool reached = false;
    bool systemAtlas = false;
    unsigned touchEffectSetting = 0;
    bool touchEffectOn = false;
};
Arrival g_arrival;

class AfterFirstBoot : public Scene {
public:
    AfterFirstBoot() {
        g_arrival.reached = true;
        g_arrival.systemAtlas = g_sysTex != nullptr;
        // 99 marks missing save data. The cases expect 0 or 1, so it can never pass for a real
        // setting.
        g_arrival.touchEffectSetting = g_saveData ? g_saveData->config.touchEffect : 99;
        g_arrival.touchEffectOn = g_touchEffect && g_touchEffect->IsEnabled();
    }
    void Update(float) override {}
    void Render() override {}
};

// The first boot against a loopback server with two small first archives: the system atlas in
// first-common, the splash logos (solid red and blue) in first-res.
class FirstBootTest : public HostedTest {
protected:
    // The base class comes first, since it creates the host scene and makes an idle scene current.
    // Both server settings lead to the loopback server, whichever of them is read.
    void SetUp() override {
        HostedTest::SetUp();
        g_arrival = Arrival();
        Downloader::ForgetServerList();
        SetSceneAfterFirstBoot([] { return new AfterFirstBoot(); });
        Settings::Override("server-url", server_.BaseURL());
        Settings::Override("test-server-url", server_.BaseURL());
        ASSERT_TRUE(host::AppServices::Configure(data_.path().string(), false));
    }
    // The host scene is destroyed first; only then are the process-wide hand-over, overrides and
    // server list put back for the next test.
    void TearDown() override {
        HostedTest::TearDown();
        SetSceneAfterFirstBoot(nullptr);
        Settings::ResetOverrides();
        Downloader::ForgetServerList();
    }

    // Writes the archives to disk and hands their bytes to the server together with a matching
    // list. Call it before the boot scene is created. Without the splash, first-res still holds a
    // small text file, so both archives and the list stay the same in number and name.
    void Publish(bool withSplash) {
        const std::string dir = published_.path().string() + "/";
        WriteArchive(dir + "first-common.rom", {{"/systex.txa", SolidAtlas({{"touch", 0xFFFFFFFF}})}});
        std::map<std::string, std::vector<u8>> firstRes = {{"/readme.txt", {'x'}}};
        if (withSplash)
            firstRes["/splash.txa"] = SolidAtlas({{"ovril", 0xFFFF0000}, {"vesta&dune", 0xFF0000FF}});
        WriteArchive(dir + "first-res.rom", firstRes);
        server_.SetFile("/first-common.rom", ReadText(dir + "first-common.rom"));
        server_.SetFile("/first-res.rom", ReadText(dir + "first-res.rom"));
        server_.SetFile("/resources.xml", ServerList({{"first-common.rom", "first-common.rom", "1", ""},
                                                      {"first-res.rom", "first-res.rom", "1", ""}}));
    }

    // Null as soon as the current scene is something other than the first boot, so check it after
    // each frame before using it.
    FirstBoot* Boot() { return dynamic_cast<FirstBoot*>(g_currentScene.get()); }

    // One frame as the engine runs it: update, then the frame to the screen.
    void Frame() {
        // The step is fixed, so frame counts do not depend on the machine: 60 frames are one
        // second of the boot's time.
        scene_->Update(1.0 / 60);
        scene_->Draw();
    }
    // Frames until `done`, sleeping a little while the download threads work.
    template <typename Done>
    void FramesUntil(Done done) {
        // The limit is in real time, not frames, because the downloads run on threads of their own
        // and take a varying number of frames.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            Frame();
            // Below state 1 the loop yields a millisecond per frame to the download threads; from
            // there on frames run as fast as they can.
            if (Boot() && Boot()->GetState() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Calls the condition once more after the loop, so `done` has to bear a repeated call.
        ASSERT_TRUE(done());
    }
    uint32_t CentrePixel() { return ReadPixel(kWidth / 2, kHeight / 2); }

    TestServer server_;
    TempDir data_{"rinto-data"};
    TempDir published_{"rinto-published"};
};

TEST_F(FirstBootTest, ShowsEachLogoForItsTimeThenHandsOver) {
    Publish(true);
    ChangeScene(CreateFirstBoot());
    Frame();
    ASSERT_NE(Boot(), nullptr);
    EXPECT_FALSE(g_touchEffect->IsEnabled()) << "off while booting";
    // From here the frames are counted one at a time, so the wait must stop on the very frame the
    // step becomes 1.
    FramesUntil([&] { return Boot()->GetSplashStep() == 1; });
    EXPECT_NE(g_sysTex, nullptr) << "loaded between the phases";
    // Counted from the frame the first logo began to fade in.
    int logo1 = -1, endMarker = -1, done = -1;
    uint32_t firstLogo = 0, secondLogo = 0;
    // The expected end is at frame 420, which leaves 10 spare frames for a boot that runs late.
    // Each marker keeps the first frame it was seen on, and stays -1 if that never happens.
    for (int frame = 1; frame <= 430 && Boot(); ++frame) {
        Frame();
        // The frame just run may have handed over, and the lines below use Boot() unchecked.
        if (!Boot()) break;
        // Frame 120 lies in the first logo's hold, after its 60 frames of fade; frame 300 is the
        // same point of the second logo, 180 frames later. Both are fully faded in, so the colours
        // can be compared exactly.
        if (frame == 120) firstLogo = CentrePixel();
        if (frame == 300) secondLogo = CentrePixel();
        if (logo1 < 0 && Boot()->GetLogoIndex() == 1) logo1 = frame;
        if (endMarker < 0 && Boot()->GetLogoIndex() == 2) endMarker = frame;
        if (done < 0 && Boot()->GetSplashStep() == -1) done = frame;
    }
    EXPECT_EQ(logo1, 180) << "60 frames of fade, 120 held";
    EXPECT_EQ(endMarker, 360);
    EXPECT_EQ(done, 420) << "and 60 frames to black";
    EXPECT_EQ(firstLogo, 0xFFFF0000u);
    EXPECT_EQ(secondLogo, 0xFF0000FFu);
    FramesUntil([&] { return g_arrival.reached; });
    EXPECT_TRUE(g_arrival.systemAtlas);
}

// The save data decide the touch effect; a damaged file is told, kept aside and the game starts
// with the defaults. Without a splash atlas the scene goes straight on to the save data.
TEST_F(FirstBootTest, WithoutASplashGoesOnToTheSaveDataWhichSetTheTouchEffect) {
    Publish(false);
    const std::string documents = data_.path().string() + "/Documents/";
    struct Case {
        const char* what;
        int touchEffect;  // -1: no file, -2: a damaged one
        unsigned setting;
    } cases[] = {
        {"no save file", -1, 1}, {"touch effect off", 0, 0}, {"touch effect on", 1, 1}, {"damaged", -2, 1}};
    // The cases share one data folder, so whatever one of them leaves behind must be cleared
    // before the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Left over from the previous case, `reached` would end the wait before the new boot had
        // run.
        g_arrival = Arrival();
        ConfirmingAlert alert;
        // remove only returns false when the file does not exist, so the first case needs no
        // check.
        std::filesystem::remove(documents + "SAVEDATA");
        std::filesystem::remove(documents + "SAVEDATA.bad");
        if (c.touchEffect >= 0) {
            SaveData data;
            data.config.touchEffect = u8(c.touchEffect);
            ASSERT_EQ(SaveFile::Save(documents, data), SaveFile::RESULT_OK);
        } else if (c.touchEffect == -2) {
            WriteText(documents + "SAVEDATA", std::string(100, 'z'));
        }
        ChangeScene(CreateFirstBoot());
        int splashSteps = 0;
        FramesUntil([&] {
            // Counted on every pass, so even a single frame of splash would show up in the check
            // below.
            if (Boot() && Boot()->GetSplashStep() > 0) ++splashSteps;
            return g_arrival.reached;
        });
        EXPECT_EQ(splashSteps, 0);
        EXPECT_EQ(g_arrival.touchEffectSetting, c.setting);
        EXPECT_EQ(g_arrival.touchEffectOn, c.setting != 0);
        const bool damaged = c.touchEffect == -2;
        ASSERT_EQ(alert.Messages().size(), damaged ? 1u : 0u);
        if (damaged) {
            EXPECT_EQ(alert.Messages()[0], GetSaveMessage(SAVE_MESSAGE_CORRUPT));
            // The same 100 bytes written above: the damaged file is set aside unchanged.
            EXPECT_EQ(ReadText(documents + "SAVEDATA.bad"), std::string(100, 'z'));
        }
        EXPECT_EQ(std::filesystem::exists(documents + "SAVEDATA.bad"), damaged);
    }
}

TEST_F(FirstBootTest, ATestBuildWaitsForTheNoticeToBeConfirmed) {
    // Replaces the configuration SetUp made with false, before the boot scene exists.
    ASSERT_TRUE(host::AppServices::Configure(data_.path().string(), true));
    Publish(false);
    ChangeScene(CreateFirstBoot());
    FramesUntil([&] { return Boot() && Boot()->GetState() == 2; });
    const host::ButtonWidget* confirm = FindButton(scene_->Root(), "確認");
    ASSERT_NE(confirm, nullptr);
    EXPECT_NE(FindText(scene_->Root(),
                       "このアプリはテストバージョンです。\n誤って提出されないよう、ご注意ください。"),
              nullptr);
    // Half a second of frames without a tap; the boot must still be waiting afterwards.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_FALSE(g_arrival.reached);
    // The button belongs to the scene's widget tree and may go with the notice, so the pointer is
    // not used after the tap.
    Tap(*confirm);
    FramesUntil([&] { return g_arrival.reached; });
    EXPECT_EQ(FindButton(scene_->Root(), "確認"), nullptr) << "the notice is gone";
}

}  // namespace
}  // namespace rinto::test
