/*
 * Drives a real MessageLayer one frame at a time and checks what it shows: status bits, character
 * alphas, the text clock, voice playback, completion ids and canvas pixels. A test usually sets
 * g_saveData, hands markup to Start, steps with Run or RunUntil, and may tap, skip or signal
 * between frames. Tests of the drawing call Render first and then read pixels, because a pixel
 * tells about the last Render and not about the last Update. Completions listens to the layer, so
 * its ids show whether and how often a message was reported as finished.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "message/MessageFixture.h"
#include "message/MessageLayer.h"
#include "sound/StreamSound.h"

namespace rinto::test {
namespace {

// Keeps ids in order of arrival, repeats included, so comparing the list with {7} proves exactly
// one completion as well as the right id.
struct Completions : MessageLayer::Listener {
    void Completion(MessageLayer*, int id) override { ids.push_back(id); }
    std::vector<int> ids;
};

// Wraps one layer per test. The layer is created after the base fixture is set up and destroyed
// before it is torn down, so it lives entirely within the base fixture's lifetime.
class MessageLayerTest : public MessageFixture {
protected:
    void SetUp() override {
        MessageFixture::SetUp();
        // The settings are written before each test, so a test that changes a speed or the opacity
        // does not affect the next one. The frame and time counts below rely on these values.
        g_saveData->config.textSpeed = 50;
        g_saveData->config.autoSpeed = 50;
        g_saveData->config.windowOpacity = 100;
        layer_ = std::make_unique<MessageLayer>();
        layer_->SetListener(&completions_);
    }
    void TearDown() override {
        // The layer goes first, while everything the base fixture set up for it still exists.
        layer_.reset();
        MessageFixture::TearDown();
    }

    // One step passes 1.0 to Update and stands for a sixtieth of a second: 200 ms of fade comes
    // out as 12 frames, half a second of voice as 30.
    void Run(int frames = 1) {
        Step([&] { layer_->Update(1.0f); }, frames);
    }
    // Steps until `done` holds, at most `limit` frames; the frames it took.
    template <typename Condition>
    int RunUntil(Condition done, int limit = 600) {
        int frames = 0;
        // The condition is tested before the first step, so one that already holds costs no frame
        // and yields 0. The limit keeps a condition that never comes true from hanging the test.
        while (!done() && frames < limit) {
            Run();
            ++frames;
        }
        // The condition is evaluated once more here, so one with side effects acts again. A
        // timeout is a non-fatal failure: the test goes on with the limit as its frame count.
        EXPECT_TRUE(done()) << "after " << frames << " frames";
        return frames;
    }
    // With animate false the window is there at once and the text clock runs from the first frame;
    // with true, the text waits for the opening, see Open.
    void Start(const std::string& text, MessageLayer::LAYOUT layout = MessageLayer::LAYOUT_WINDOW0,
               int mode = 0, bool animate = true) {
        MessageLayer::Option option;
        option.layout = layout;
        option.mode = mode;
        // Any fixed number would do, but the tests compare completions with 7, so both must change
        // together.
        option.id = 7;
        layer_->Start(text, option, animate);
    }
    // Steps past the opening animation only. It returns at the first frame without the opening
    // bit, before the text clock has advanced noticeably, which the frame counts after it depend
    // on.
    void Open() {
        RunUntil([&] { return (layer_->GetStatus() & MessageLayer::STATUS_OPENING) == 0; }, 12);
    }
    // The at() call throws on an index past the end, so a message with too few characters fails
    // the test instead of reading foreign memory.
    float Alpha(size_t index) const { return layer_->GetChars().at(index).alpha; }

    // Where the middle of character `index` of `chars` is drawn on the canvas.
    struct CanvasPoint {
        float x, y;
    };
    // Adds the scaled middle of the glyph to the pen position. Width uses scaleX because lines can
    // be squeezed sideways, height uses scale. With origin 200, x 52, scaleX 1, offset 2 and width
    // 20, the result is 200 + 52 + 12 = 264. The glyph must be present, since it is dereferenced
    // unchecked.
    CanvasPoint Middle(const MessageLayer::Char& c, float originX, float originY) const {
        const FontTexture::Glyph& glyph = *c.glyph.Get();
        return {originX + c.x + c.scaleX * (glyph.offsetX + glyph.width / 2.0f),
                originY + c.y + c.scale * (glyph.offsetY + glyph.height / 2.0f)};
    }
    // The top comes from the layer because it changes with the layout; the left edge of 200 is the
    // same for the layouts tested here.
    uint32_t BodyPixel(size_t index) const {
        const CanvasPoint p = Middle(layer_->GetChars().at(index), 200, layer_->GetTextTop());
        return CanvasPixel(p.x, p.y);
    }
    // The plate's text origin is fixed at (60, 720), so this fits only messages that have a name
    // plate.
    uint32_t NamePixel(size_t index) const {
        const CanvasPoint p = Middle(layer_->GetNameChars().at(index), 60, 720);
        return CanvasPixel(p.x, p.y);
    }

    // The window's sprites in flat colours (0xRRGGBBAA), so that what is drawn can be told apart.
    void LoadWindowAtlas(uint32_t window = 0x3050A0FF, uint32_t frame0 = 0xC02020FF,
                         uint32_t frame1 = 0x2020C0FF) {
        // Three frames of 4 by 4 pixels lie side by side. Dividing x by 4 gives the frame, so
        // columns 0 to 3 are red, 4 to 7 green and 8 to 11 blue.
        tool::TXAWriter::Sprite icon{"mess_icon", 12, 4, {}};
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 12; ++x) {
                const uint8_t frame = static_cast<uint8_t>(x / 4);
                icon.rgba.insert(icon.rgba.end(),
                                 {uint8_t(frame == 0 ? 255 : 0), uint8_t(frame == 1 ? 255 : 0),
                                  uint8_t(frame == 2 ? 255 : 0), 255});
            }
        }
        // The name frames are fully transparent, so a probe on the plate reads name_win alone.
        // Colours here end in alpha, while CanvasPixel puts alpha first: 0x3050A0FF is expected
        // back as 0xFF3050A0.
        LoadAtlas({Solid("mess_win", 8, 8, window), Solid("mess_waku0", 8, 8, frame0),
                   Solid("mess_waku1", 8, 8, frame1), Solid("name_win", 8, 8, 0x20C020FF),
                   Solid("name_waku0", 8, 8, 0x00000000), Solid("name_waku1", 8, 8, 0x00000000), icon});
    }

    Completions completions_;
    std::unique_ptr<MessageLayer> layer_;
};

TEST_F(MessageLayerTest, TapsCompleteTheTextThenEndTheWait) {
    // The leading @r ends an empty name line, so the five characters are all body text. The @k
    // splits them into a block of three and a block of two.
    Start("@rあいう@kえお");
    ASSERT_EQ(layer_->GetChars().size(), 5u);
    EXPECT_EQ(layer_->GetStatus(), MessageLayer::STATUS_OPENING | MessageLayer::STATUS_RUNNING);
    // Click returns true when the layer takes the tap, even if nothing moves on. The next two
    // checks show that neither the text nor the block changed.
    EXPECT_TRUE(layer_->Click()) << "a tap while the window opens is the window's";
    EXPECT_EQ(Alpha(0), 0.0f);
    EXPECT_EQ(layer_->GetBlockIndex(), 0);

    Open();
    // One frame past the opening leaves the block half done: the first character has begun to
    // appear and the third is not complete. A tap now has something to finish.
    Run();
    ASSERT_GT(Alpha(0), 0.0f);
    ASSERT_LT(Alpha(2), 1.0f);
    EXPECT_TRUE(layer_->Click());
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Alpha(i), 1.0f) << i;
    EXPECT_EQ(Alpha(3), 0.0f) << "text after the wait waits for it";
    // The tap moves the clock to the time of the block's wait, but the wait itself is entered by
    // the next Update. Hence IsWaiting is still false here and one Run follows.
    EXPECT_FLOAT_EQ(layer_->GetClock(), layer_->GetBlocks()[0]->time);
    EXPECT_FALSE(layer_->IsWaiting());

    Run();
    EXPECT_TRUE(layer_->IsWaiting());
    // The same call now has a different effect: with the block complete and the wait entered, a
    // tap ends the wait and moves on to block 1.
    EXPECT_TRUE(layer_->Click());
    EXPECT_FALSE(layer_->IsWaiting());
    EXPECT_EQ(layer_->GetBlockIndex(), 1);
    EXPECT_TRUE(completions_.ids.empty()) << "only the last wait completes the message";

    RunUntil([&] { return layer_->IsWaiting(); });
    EXPECT_EQ(Alpha(4), 1.0f);
    EXPECT_TRUE(layer_->Click());
    EXPECT_EQ(completions_.ids, std::vector<int>{7});
    // Completion ends the running state but leaves the window up. Taking it away needs the
    // separate Close call below.
    EXPECT_EQ(layer_->GetStatus(), 0) << "finished, still open";
    EXPECT_FALSE(layer_->Click()) << "nothing left to tap";

    // An animated close keeps the closing bit set until the fade is over; IsShowing turns false
    // only then.
    layer_->Close(true);
    EXPECT_EQ(layer_->GetStatus(), MessageLayer::STATUS_CLOSING);
    RunUntil([&] { return layer_->GetStatus() == 0; }, 12);
    EXPECT_FALSE(layer_->IsShowing());
}

TEST_F(MessageLayerTest, EveryCharacterStartsAtItsTime) {
    Start("@rあいう");
    Open();
    const std::vector<MessageLayer::Char>& chars = layer_->GetChars();
    ASSERT_EQ(chars.size(), 3u);
    // Speed 50: 52 pixels of advance at 0.00125 s a pixel.
    EXPECT_NEAR(chars[1].time - chars[0].time, 0.065f, 1e-5f);
    // 0.2 s at 60 frames a second is 12 frames, so alpha grows by a twelfth per frame.
    EXPECT_NEAR(chars[0].fadeRate, 1.0f / 12.0f, 1e-6f) << "200 ms of fade";
    // 0.065 s is 3.9 frames, so the fourth frame is the first to pass it. The count also proves
    // that the text clock stands still while the window opens; otherwise fewer frames would be
    // needed.
    const int frames = RunUntil([&] { return Alpha(1) > 0.0f; });
    EXPECT_EQ(frames, 4) << "0.065 s falls in the fourth frame";
    EXPECT_EQ(Alpha(2), 0.0f);
}

TEST_F(MessageLayerTest, FullTextSpeedFadesThePageInTogether) {
    // Has to be set before Start, because the character times are read right after it without a
    // frame in between.
    g_saveData->config.textSpeed = 100;
    Start("@rあいう@rえお", MessageLayer::LAYOUT_WINDOW0, 0, false);
    for (const MessageLayer::Char& c : layer_->GetChars()) EXPECT_EQ(c.time, 0.0f);
    // Six of the twelve fade frames bring both paragraphs to one half together, since all their
    // characters start at time 0.
    Run(6);
    for (size_t i = 0; i < layer_->GetChars().size(); ++i) EXPECT_NEAR(Alpha(i), 0.5f, 1e-4f) << i;
    RunUntil([&] { return layer_->IsWaiting(); }, 8);
    for (size_t i = 0; i < layer_->GetChars().size(); ++i) EXPECT_EQ(Alpha(i), 1.0f) << i;
}

TEST_F(MessageLayerTest, AutoModeWaitsForTheTextAndTheVoice) {
    MountVoices({{"v1", 2.0f}});
    struct Case {
        const char* name;
        int autoSpeed;
        int chars;
        bool voice;
        // Grows with the text and shrinks with the speed: 1.5 frames a character at speed 50, so
        // 20 characters take 30, and 3 a character at speed 0, so 20 take 60.
        int frames;  // from the wait's start, or from the voice's end when there is one
    } cases[] = {
        {"20 characters at speed 50", 50, 20, false, 30},
        {"10 characters at speed 50", 50, 10, false, 15},
        {"20 characters at speed 0", 0, 20, false, 60},
        {"speed 100 does not wait", 100, 20, false, 0},
        {"after a voice", 50, 20, true, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_saveData->config.autoSpeed = static_cast<u8>(c.autoSpeed);
        // The layer and its listener are shared by the cases, so an id left from the previous case
        // would end this one at once.
        completions_.ids.clear();
        std::string text = c.voice ? "@r@vv1." : "@r";
        for (int i = 0; i < c.chars; ++i) text += "あ";
        Start(text, MessageLayer::LAYOUT_WINDOW0, 0, false);
        int frame = 0, from = -1, end = -1;
        bool voiceHeard = false;
        while (end < 0 && frame < 600) {
            // Auto play is requested again before each frame, as a caller with auto mode switched
            // on would do.
            layer_->AutoPlay();
            Run();
            ++frame;
            voiceHeard = voiceHeard || layer_->IsVoicePlaying();
            // The count starts at the first waiting frame, or with a voice at the first silent
            // frame after it was heard. voiceHeard is needed because a voice that has not begun
            // yet is silent too.
            if (from < 0 && (c.voice ? voiceHeard && !layer_->IsVoicePlaying() : layer_->IsWaiting()))
                from = frame;
            if (!completions_.ids.empty()) end = frame;
        }
        // Both stay -1 if the loop ran into its 600 frames, so a message that never waits or never
        // completes stops here, before the subtraction.
        ASSERT_GE(from, 0);
        ASSERT_GE(end, 0);
        // One frame of tolerance covers events that are noticed only at the next frame boundary.
        EXPECT_NEAR(end - from, c.frames, 1);
        EXPECT_EQ(voiceHeard, c.voice);
    }
}

TEST_F(MessageLayerTest, WithoutAutoModeAWaitHoldsForATap) {
    Start("@rあ", MessageLayer::LAYOUT_WINDOW0, 0, false);
    RunUntil([&] { return layer_->IsWaiting(); });
    // Ten seconds without a call to AutoPlay, far longer than the longest automatic wait tested
    // above.
    Run(600);
    EXPECT_TRUE(layer_->IsWaiting());
    EXPECT_TRUE(completions_.ids.empty());
}

TEST_F(MessageLayerTest, SelfPlayingMessagesAndEventWaitsWaitOnlyForTheVoice) {
    MountVoices({{"v1", 1.0f}});
    struct Case {
        const char* name;
        const char* text;
        int mode;
    } cases[] = {
        {"self-playing", "@r@vv1.あ@kい", MessageLayer::MODE_AUTO_PLAY},
        {"event wait", "@e@r@vv1.あい", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        completions_.ids.clear();
        Start(c.text, MessageLayer::LAYOUT_WINDOW0, c.mode, false);
        // Half a second is enough for the first block's text but not for the one-second voice, so
        // whatever still holds the message here is the voice.
        Run(30);
        // Only the self-playing case has a @k between its two characters. In the event case both
        // belong to the same block, so the second need not be hidden.
        if (c.mode) {
            EXPECT_FALSE(layer_->Click()) << "taps are ignored";
            EXPECT_EQ(Alpha(1), 0.0f) << "the click wait holds while the voice plays";
        }
        EXPECT_TRUE(layer_->IsVoicePlaying());
        EXPECT_FALSE(layer_->IsWaiting()) << "and never for a tap";
        EXPECT_NE(layer_->GetStatus() & MessageLayer::STATUS_RUNNING, 0);
        // The voice has to end first; then 30 frames must suffice for the remaining text and the
        // end of the message.
        RunUntil([&] { return !layer_->IsVoicePlaying(); });
        RunUntil([&] { return (layer_->GetStatus() & MessageLayer::STATUS_RUNNING) == 0; }, 30);
        EXPECT_EQ(Alpha(1), 1.0f);
        EXPECT_EQ(completions_.ids, std::vector<int>{7}) << "played to its end, the message counts as read";
    }
}

TEST_F(MessageLayerTest, SyncPointsHoldUntilSignalled) {
    Start("@rあ@yい@yう", MessageLayer::LAYOUT_WINDOW0, 0, false);
    // Two seconds is far more than one character needs, so it is the sync point that keeps the
    // second one hidden.
    Run(120);
    EXPECT_EQ(Alpha(0), 1.0f);
    EXPECT_EQ(Alpha(1), 0.0f);
    EXPECT_TRUE(layer_->IsRunning(-1));
    // One signal releases one sync point, so the text runs on to the next @y and stops there.
    layer_->Signal();
    Run(120);
    EXPECT_EQ(Alpha(1), 1.0f);
    EXPECT_EQ(Alpha(2), 0.0f) << "the second point needs a second signal";
    layer_->Skip();
    EXPECT_EQ(Alpha(2), 0.0f) << "skipping stops at a point not signalled";
    // The signal has to come before the skip. With the last point released, Skip reaches the end,
    // which also reports the completion.
    layer_->Signal();
    layer_->Skip();
    EXPECT_EQ(Alpha(2), 1.0f);
    EXPECT_EQ(completions_.ids, std::vector<int>{7});
    EXPECT_FALSE(layer_->IsRunning(-1));
}

TEST_F(MessageLayerTest, SectionsTellHowFarTheMessageIs) {
    Start("@rあ@|い@|う", MessageLayer::LAYOUT_WINDOW0, 0, false);
    // IsRunning(n) holds until section n has been passed, and each @| raises the section by one.
    // With -1 it asks about the message as a whole, which is still running at the end of this test
    // although section 2 has begun.
    EXPECT_TRUE(layer_->IsRunning(0));
    RunUntil([&] { return layer_->GetSection() == 1; });
    EXPECT_FALSE(layer_->IsRunning(0));
    EXPECT_TRUE(layer_->IsRunning(1));
    RunUntil([&] { return layer_->GetSection() == 2; });
    EXPECT_FALSE(layer_->IsRunning(1));
    EXPECT_TRUE(layer_->IsRunning(-1));
}

TEST_F(MessageLayerTest, SkipShowsEverythingAndCompletes) {
    Start("@rあ@kい", MessageLayer::LAYOUT_WINDOW0, 0, true);
    // Called while the window is still opening and with no frame run afterwards, so Skip itself
    // must finish the opening, show both blocks, pass the @k and complete once.
    layer_->Skip();
    EXPECT_EQ(layer_->GetWindowAlpha(), 1.0f);
    EXPECT_EQ(Alpha(0), 1.0f);
    EXPECT_EQ(Alpha(1), 1.0f);
    EXPECT_EQ(completions_.ids, std::vector<int>{7});
    EXPECT_EQ(layer_->GetStatus(), 0);
}

TEST_F(MessageLayerTest, SlowSkipPassesWaitsWithoutTheVoice) {
    MountVoices({{"v1", 1.0f}});
    Start("@r@vv1.あ@kい", MessageLayer::LAYOUT_WINDOW0, 0, false);
    // SlowSkip sits in the condition so that it is repeated before each frame. It ends waits as
    // they come up and silences the voice instead of letting it finish.
    RunUntil([&] {
        layer_->SlowSkip();
        return (layer_->GetStatus() & MessageLayer::STATUS_RUNNING) == 0;
    });
    EXPECT_FALSE(layer_->IsVoicePlaying());
    EXPECT_EQ(completions_.ids, std::vector<int>{7});
}

TEST_F(MessageLayerTest, ATapDuringAVoiceJumpsToTheNextMark) {
    MountVoices({{"v1", 3.0f}});
    Start("@r@vv1.あ@x1000.い@x2000.う", MessageLayer::LAYOUT_WINDOW0, 0, false);
    // The first character is fully shown while the voice is still inside its first second, so the
    // text has caught up and is held by the mark at 1000 ms.
    RunUntil([&] { return layer_->IsVoicePlaying() && Alpha(0) == 1.0f; });
    Run(2);
    unsigned long long ms = 0;
    ASSERT_TRUE(layer_->GetVoiceTime(ms));
    ASSERT_LT(ms, 1000u);
    EXPECT_EQ(Alpha(1), 0.0f) << "held at the first mark";

    // The tap moves the voice forward to the mark instead of ending a wait.
    EXPECT_TRUE(layer_->Click());
    // Waits for a readable position above zero before judging it. At least 1000 proves that
    // playback resumed at the mark, and below 1500 that it did not run on to the second mark at
    // 2000.
    RunUntil([&] { return layer_->GetVoiceTime(ms) && ms > 0; });
    EXPECT_GE(ms, 1000u) << "the voice went on from the mark";
    EXPECT_LT(ms, 1500u);
    RunUntil([&] { return Alpha(1) == 1.0f; }, 30);
}

TEST_F(MessageLayerTest, PlayVoiceGivesThePlayerALength) {
    MountVoices({{"v1", 3.0f}});
    MessageLayer::Voice voice;
    voice.name = "v1";
    struct Case {
        float start, end;
        // The length of the passage in frames: (1.0 - 0.5) × 60 = 30 and (2.5 - 1.0) × 60 = 90. An
        // infinite end plays to the end of the 3-second file, so from 2.0 on it is 60.
        int frames;
    } cases[] = {{0.5f, 1.0f, 30}, {1.0f, 2.5f, 90}, {2.0f, std::numeric_limits<float>::infinity(), 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // Works without a message having been started; start and end are seconds within the voice.
        layer_->PlayVoice(&voice, c.start, c.end);
        ASSERT_TRUE(layer_->IsVoicePlaying());
        int started = -1, frame = 0;
        unsigned long long ms = 0;
        while (layer_->IsVoicePlaying() && frame < 600) {
            Run();
            ++frame;
            // Counting begins when the position first moves, so the time the player needs to get
            // going is not charged to the passage.
            if (started < 0 && layer_->GetVoiceTime(ms) && ms > 0) started = frame;
        }
        ASSERT_GE(started, 0);
        EXPECT_NEAR(frame - started, c.frames, 3);
    }
}

TEST_F(MessageLayerTest, VoiceSettingsAndSwitches) {
    MountVoices({{"v1", 2.0f}});
    struct Case {
        const char* name;
        int voiceVolume;
        bool keepVoice;
        bool disable;
        bool playing;          // once the message has started
        bool playingAfterTap;  // after the tap that ends its first wait
    } cases[] = {
        {"plays", 100, false, false, true, false},
        {"kept over a tap", 100, true, false, true, true},
        {"volume 0", 0, false, false, false, false},
        {"disabled after loading", 100, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_saveData->config.voiceVolume = static_cast<u8>(c.voiceVolume);
        g_saveData->config.keepVoice = c.keepVoice;
        Start("@r@vv1.あ@kい", MessageLayer::LAYOUT_WINDOW0, 0, false);
        // Comes after Start but before the first frame, so the voice is switched off before it can
        // be heard.
        if (c.disable) layer_->DisableVoice();
        RunUntil([&] { return layer_->IsWaiting(); });
        // The two-second voice outlasts the single character before the @k, so a voice that was
        // started is still playing when the wait begins.
        EXPECT_EQ(layer_->IsVoicePlaying(), c.playing);
        layer_->Click();
        Run(2);
        EXPECT_EQ(layer_->IsVoicePlaying(), c.playingAfterTap);
        // Ends a voice that outlived the tap, so it cannot be mistaken for the voice of the next
        // case.
        layer_->StopVoice();
        Run(2);
    }
}

TEST_F(MessageLayerTest, ANewLayoutCrossFadesTheWindows) {
    // The window body is transparent here, so only the frames are seen: red for the first layout,
    // blue for the second.
    LoadWindowAtlas(0x00000000);
    Start("@rあ");
    Open();
    Start("@rい", MessageLayer::LAYOUT_WINDOW1);
    // The window of the previous layout moves to a list of its own and fades out there while the
    // new one starts from alpha 0. The closing bit covers such old windows too.
    ASSERT_EQ(layer_->GetOldWindows().size(), 1u);
    EXPECT_EQ(layer_->GetOldWindows()[0].layout, 0);
    EXPECT_EQ(layer_->GetWindowAlpha(), 0.0f);
    EXPECT_EQ(layer_->GetStatus() & MessageLayer::STATUS_CLOSING, MessageLayer::STATUS_CLOSING);
    // A window fade takes ten frames, so five bring both windows to one half.
    Run(5);
    EXPECT_NEAR(layer_->GetOldWindows()[0].alpha, 0.5f, 1e-4f);
    EXPECT_NEAR(layer_->GetWindowAlpha(), 0.5f, 1e-4f);
    // Both frames show, at the same place while they cross: the left pillar is red and blue.
    Render(*layer_);
    // Red is in bits 16 to 23 and blue in the lowest 8. If half blue is blended over half red on
    // black, red is 48 + 16 = 64 and blue is 8 + 96 = 104, which clears both limits.
    const uint32_t pillar = CanvasPixel(48, 784 + 50 + 150);
    EXPECT_GT((pillar >> 16) & 0xFF, 40u) << Hex(pillar);
    EXPECT_GT(pillar & 0xFF, 80u) << Hex(pillar);
    Run(5);
    EXPECT_TRUE(layer_->GetOldWindows().empty());
    EXPECT_EQ(layer_->GetStatus() & MessageLayer::STATUS_CLOSING, 0);
    Render(*layer_);
    EXPECT_TRUE(Near(CanvasPixel(48, 784 + 150), 0xFF2020C0)) << Hex(CanvasPixel(48, 784 + 150));
    // The same layout again does not fade.
    Start("@rう", MessageLayer::LAYOUT_WINDOW1);
    EXPECT_TRUE(layer_->GetOldWindows().empty());
    EXPECT_EQ(layer_->GetWindowAlpha(), 1.0f);
}

TEST_F(MessageLayerTest, DrawsTheWindowNamePlateAndText) {
    LoadWindowAtlas();
    struct Case {
        const char* name;
        int mode;
        bool colorRead;
        int opacity;
        // Both colours are what the canvas should show. At half opacity each window channel is
        // halved: 0x30, 0x50 and 0xA0 become 0x18, 0x28 and 0x50.
        uint32_t body;
        uint32_t window;
    } cases[] = {
        {"unread", 0, true, 100, MessageLayer::kTextColor, 0xFF3050A0},
        {"read, read colour off", MessageLayer::MODE_READ, false, 100, MessageLayer::kTextColor, 0xFF3050A0},
        {"read, read colour on", MessageLayer::MODE_READ, true, 100, MessageLayer::kReadColor, 0xFF3050A0},
        {"half opacity", 0, false, 50, MessageLayer::kTextColor, 0xFF182850},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_saveData->config.colorRead = c.colorRead;
        g_saveData->config.windowOpacity = static_cast<u8>(c.opacity);
        Start("あい@rうえ", MessageLayer::LAYOUT_WINDOW0, c.mode, false);
        Run(5);  // the name plate grows
        // Brings the body text to full alpha; a character still fading would not match its colour.
        layer_->Skip();
        ASSERT_TRUE(layer_->HasName());
        Render(*layer_);
        EXPECT_TRUE(Near(BodyPixel(0), c.body)) << Hex(BodyPixel(0));
        EXPECT_TRUE(Near(BodyPixel(1), c.body)) << Hex(BodyPixel(1));
        EXPECT_TRUE(Near(NamePixel(0), MessageLayer::kTextColor))
            << "the name keeps its colour " << Hex(NamePixel(0));
        EXPECT_TRUE(Near(CanvasPixel(960, 1000), c.window)) << Hex(CanvasPixel(960, 1000));
        // The plate follows the window opacity like the window body: 0x20C020 halves to 0x106010.
        const uint32_t plate = c.opacity == 100 ? 0xFF20C020 : 0xFF106010;
        EXPECT_TRUE(Near(CanvasPixel(430, 700), plate)) << "name plate " << Hex(CanvasPixel(430, 700));
        // Just right of a glyph the outline ring shows in its own colour.
        const MessageLayer::Char& first = layer_->GetChars()[0];
        // Probes one pixel right of the glyph's scaled right edge and 10 pixels above its
        // baseline, where the fill has ended but the outline is still present.
        const uint32_t ring =
            CanvasPixel(200 + first.x + first.scaleX * (first.glyph->offsetX + first.glyph->width) + 1.0f,
                        layer_->GetTextTop() + first.y - 10.0f);
        EXPECT_GT((ring >> 16) & 0xFF, 120u) << "outline " << Hex(ring);
    }
    // Without a speaker there is no plate.
    Start("@rうえ", MessageLayer::LAYOUT_WINDOW0, 0, false);
    // The layer is reused from the cases above, so this also shows that the plate of an earlier
    // message does not linger.
    layer_->Skip();
    Render(*layer_);
    EXPECT_FALSE(layer_->HasName());
    EXPECT_TRUE(Near(CanvasPixel(430, 700), 0xFF000000)) << Hex(CanvasPixel(430, 700));
}

TEST_F(MessageLayerTest, DrawsShownFadingAndHiddenCharactersApart) {
    // Repeated glyphs share draw calls once shown; the ones still fading are drawn on their own.
    Start("@rあいあいあいあいあい", MessageLayer::LAYOUT_WINDOW0, 0, false);
    // Characters start about 3.9 frames apart and fade for 12. When index 3 is complete, index 4
    // is some 8 frames into its fade and index 8, which starts about 19.5 frames after index 3, is
    // still hidden.
    RunUntil([&] { return Alpha(3) >= 1.0f; });
    ASSERT_GT(Alpha(4), 0.0f);
    ASSERT_LT(Alpha(4), 1.0f);
    ASSERT_EQ(Alpha(8), 0.0f);
    Render(*layer_);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(BodyPixel(i), MessageLayer::kTextColor)) << i << " " << Hex(BodyPixel(i));
    const uint32_t fading = BodyPixel(4);
    // Two limits close in on a partial alpha: not within 8 of the full colour, yet with more red
    // than the black background.
    EXPECT_FALSE(Near(fading, MessageLayer::kTextColor, 8)) << Hex(fading);
    EXPECT_GT((fading >> 16) & 0xFF, 8u) << "partly drawn " << Hex(fading);
    EXPECT_TRUE(Near(BodyPixel(8), 0xFF000000)) << "not yet shown " << Hex(BodyPixel(8));
}

TEST_F(MessageLayerTest, TheNameIsVisibleFromTheStart) {
    LoadWindowAtlas();
    Start("あい@rうえお", MessageLayer::LAYOUT_WINDOW0, 0, false);
    ASSERT_EQ(layer_->GetNameChars().size(), 2u);
    // Checked straight after Start with no frame run, so the name does not go through the fade of
    // the body text.
    for (const MessageLayer::Char& c : layer_->GetNameChars()) EXPECT_EQ(c.alpha, 1.0f);
    Run(5);
    Render(*layer_);
    EXPECT_TRUE(Near(NamePixel(0), MessageLayer::kTextColor)) << Hex(NamePixel(0));
    EXPECT_TRUE(Near(NamePixel(1), MessageLayer::kTextColor)) << Hex(NamePixel(1));
    // The third body character starts after about 7.8 frames, so it cannot be complete after five.
    EXPECT_LT(Alpha(2), 1.0f) << "while the body is still appearing";
}

TEST_F(MessageLayerTest, LayoutsWithoutAWindowDrawEveryLine) {
    LoadWindowAtlas();
    for (MessageLayer::LAYOUT layout : {MessageLayer::LAYOUT_NOWINDOW, MessageLayer::LAYOUT_TOP}) {
        SCOPED_TRACE(layout);
        Start("名前@rあいう", layout, 0, false);
        EXPECT_TRUE(layer_->GetNameChars().empty());
        ASSERT_EQ(layer_->GetChars().size(), 3u) << "the one line is body text";
        EXPECT_EQ(layer_->GetChars()[0].line, 0);
        layer_->Skip();
        Render(*layer_);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_TRUE(Near(BodyPixel(i), MessageLayer::kTextColor)) << Hex(BodyPixel(i));
        EXPECT_TRUE(Near(CanvasPixel(960, 1000), 0xFF000000)) << "no window " << Hex(CanvasPixel(960, 1000));
    }
    // Refers to LAYOUT_TOP, the last layout of the loop.
    EXPECT_FLOAT_EQ(layer_->GetTextTop(), 70.0f);
}

TEST_F(MessageLayerTest, TheClickWaitIconCyclesItsFrames) {
    LoadWindowAtlas(0x00000000);
    Start("@rあ", MessageLayer::LAYOUT_WINDOW0, 0, false);
    RunUntil([&] { return layer_->IsWaiting(); });
    // Placed relative to the right and bottom edge of the last character. It is worked out during
    // the wait and kept, so the same pixel can be probed again once the icon is gone.
    const float x = 200 + layer_->GetLastRight() + 28;
    const float y = layer_->GetTextTop() + layer_->GetLastBottom() - 73;
    // The icon runs forward and back through its frames, 0, 1, 2, 1, and then starts over. Each is
    // shown for 8 frames, and the first sample is taken as the wait begins.
    const uint32_t frames[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000};
    for (uint32_t expected : frames) {
        Render(*layer_);
        EXPECT_TRUE(Near(CanvasPixel(x, y), expected, 8)) << Hex(CanvasPixel(x, y));
        Run(8);
    }
    layer_->Click();
    Render(*layer_);
    EXPECT_TRUE(Near(CanvasPixel(x, y), 0xFF000000)) << "gone with the wait";
}

TEST_F(MessageLayerTest, WithoutTheAtlasTheWindowIsMissingOnce) {
    Start("あ@rい", MessageLayer::LAYOUT_WINDOW0, 0, false);
    layer_->Skip();
    Render(*layer_);
    // The second Render shows that a missing atlas is reported once and not on each frame.
    Render(*layer_);
    EXPECT_EQ(LogCount("/msgtex.txa"), 1u) << LogText();
    EXPECT_TRUE(Near(CanvasPixel(960, 1000), 0xFF000000));
    EXPECT_TRUE(Near(BodyPixel(0), MessageLayer::kTextColor)) << "the text still shows";
}

TEST_F(MessageLayerTest, SpacesGetNoOutlineAndDivideByNothing) {
    Start("@rA B", MessageLayer::LAYOUT_WINDOW0, 0, false);
    ASSERT_EQ(layer_->GetChars().size(), 3u);
    for (const MessageLayer::Char& c : layer_->GetChars()) {
        for (const auto& pair : c.dists) {
            // A space has no outline to measure, and dividing by an empty extent would leave an
            // infinity or NaN here.
            EXPECT_TRUE(std::isfinite(pair[0]) && std::isfinite(pair[1]));
        }
    }
    const MessageLayer::Char& space = layer_->GetChars()[1];
    EXPECT_EQ(space.dists[7][0], 0.0f);
    // Shows that a visible glyph does get a distance, so zeros throughout would not pass.
    EXPECT_GT(layer_->GetChars()[0].dists[4][0], 0.0f);
    layer_->Skip();
    Render(*layer_);
    EXPECT_TRUE(Near(BodyPixel(2), MessageLayer::kTextColor)) << "the glyph after the space is drawn";
}

TEST_F(MessageLayerTest, SuspendFadesTheLayerAndFreezesIt) {
    Start("@rあいう", MessageLayer::LAYOUT_WINDOW0, 0, false);
    Run(2);
    // Remembered while the text is running, to prove below that suspended frames do not move the
    // clock.
    const float clock = layer_->GetClock();
    layer_->Suspend(true);
    EXPECT_TRUE(layer_->IsSuspending());
    EXPECT_FALSE(layer_->Click());
    Run(5);
    EXPECT_NEAR(layer_->GetVisibility(), 0.5f, 1e-4f);
    // Goes well past the ten frames of the fade, so visibility must stop at 0 rather than fall
    // below it.
    Run(20);
    EXPECT_EQ(layer_->GetVisibility(), 0.0f);
    EXPECT_EQ(layer_->GetClock(), clock);
    layer_->Suspend(false);
    EXPECT_TRUE(layer_->IsSuspending()) << "until it is back";
    // The layer counts as suspended until it has faded back in, and the text clock resumes only
    // then; hence the extra Run before the clock is compared.
    RunUntil([&] { return !layer_->IsSuspending(); }, 12);
    Run();
    EXPECT_GT(layer_->GetClock(), clock);
}

TEST_F(MessageLayerTest, ResetForgetsEverything) {
    LoadWindowAtlas();
    // Uses a layout other than the default, so that the return to LAYOUT_WINDOW0 can be noticed.
    // The suspension begun next has to be undone as well.
    Start("あ@rい", MessageLayer::LAYOUT_WINDOW1, 0, false);
    layer_->Suspend(true);
    layer_->Reset();
    EXPECT_FALSE(layer_->IsShowing());
    EXPECT_FALSE(layer_->IsSuspending());
    EXPECT_EQ(layer_->GetOption().layout, MessageLayer::LAYOUT_WINDOW0);
    EXPECT_TRUE(layer_->GetChars().empty());
    EXPECT_TRUE(layer_->GetBlocks().empty());
    EXPECT_EQ(layer_->GetStatus(), 0);
    // The atlas is still loaded, so a black pixel means that there is no window to draw, not that
    // its sprites are missing.
    Render(*layer_);
    EXPECT_TRUE(Near(CanvasPixel(960, 1000), 0xFF000000));
}

}  // namespace
}  // namespace rinto::test
