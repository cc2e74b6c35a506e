// The backlog as the player meets it: it opens on the entry that was current, laid out from
// there outwards by its worker; it scrolls, focuses and asks before a jump; it replays voices
// with the music ducked; and it can be destroyed at any point of its worker's work.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "adv/StoryFixture.h"
#include "app/FrameBuffer.h"
#include "app/TouchFixture.h"
#include "graphics/DepthStencil.h"
#include "graphics/RenderTexture.h"
#include "message/MessageFixture.h"
#include "sound/BGMPlayer.h"
#include "sound/StreamSound.h"
#include "ui/MessageBrowser.h"

namespace rinto::test {
namespace {

// Forty one-line messages, then four named ones (a name line and a body line each) and the last.
// The numbers on the right are the entries' indices.
constexpr const char* kStory = R"(
voicemask "ka*" 1
voicemask "zz*" 0x1000
music theme "theme"
var i
while i < 40 {
    MSGSET text="@rあいうえお" wait=true  // 0 ... 39
    i += 1
}
MSGSET text="Hiyori@rあいう" wait=true  // 40: the heroine
MSGSET text="Akane@r@vzz01.あいう" wait=true  // 41: a character past the icon table's rows
MSGSET text="@r@vka01.あいう" wait=true  // 42: a voice without a name
MSGSET text="Akane@r@vka01.「あいう」" wait=true  // 43: character 0
MSGSET text="@rおわり" wait=true
exit
)";
constexpr int kEntries = 44;
constexpr int kLast = kEntries - 1;
// The message on screen is the last one: position 45.
constexpr unsigned kAtTheEnd = 45;
// Each one-line entry is 68 + 64 high, each named one 136 + 64; neighbours overlap by 32.
constexpr int kLineEntry = 132;
constexpr int kNamedEntry = 200;

class MessageBrowserTest : public MessageFixture {
protected:
    void SetUp() override {
        MessageFixture::SetUp();
        g_saveData->names[1] = "Hiyori";
        target_ = std::make_unique<RenderTexture>(kTargetWidth, kTargetHeight);
        depth_ = std::make_unique<DepthStencil>(kTargetWidth, kTargetHeight);
        framebuffer_ = std::make_unique<FrameBuffer>();
    }
    void TearDown() override {
        browser_.reset();
        g_bgmPlayer.reset();
        framebuffer_.reset();
        depth_.reset();
        target_.reset();
        MessageFixture::TearDown();
    }

    // The backlog's pictures (unless `withAtlas` is false), a voice on the right, music on the
    // left, and the story.
    void Load(const std::string& story, bool withAtlas = true) {
        std::vector<uint8_t> atlas;
        std::string error;
        ASSERT_TRUE(
            tool::TXAWriter::Build({Solid("caption", 8, 8, 0x402040FF), Solid("back", 8, 8, 0x804080FF),
                                    Solid("back_flash", 8, 8, 0xFFFFFFFF), Solid("obi", 8, 8, 0x402040FF),
                                    Solid("line", 8, 4, 0xFF80A0FF), Solid("cursor", 16, 4, 0xFF80A040)},
                                   {}, &atlas, &error))
            << error;
        std::map<std::string, std::vector<uint8_t>> files = {
            {"/voice/ka01.ogg", SidedTone(1, kRate * 3 / 2, kRate)},
            {"/bgm/theme.ogg", SidedTone(0, kRate * 8, kRate)},
        };
        if (withAtlas) files["/logview.txa"] = atlas;
        Mount(files);
        g_script = CompileStory(story);
        ASSERT_TRUE(g_script);
    }

    void Open(unsigned position, const std::vector<int>& answers = {}) {
        const GameData data = RecordGame(*g_script, answers, position);
        std::unique_ptr<Task> task =
            CreateMessageBrowser([this](int result) { results_.push_back(result); }, data,
                                 [this](const GameData& jump) { jumps_.push_back(jump); });
        ASSERT_NE(task, nullptr);
        browser_.reset(static_cast<MessageBrowser*>(task.release()));
    }

    // One frame of the application around the backlog: input, update, drawing.
    void Frame() {
        keys_.Frame(16);
        browser_->Prepare();
        browser_->UI(true);
        browser_->Update(1);
        if (g_bgmPlayer) g_bgmPlayer->Update(1);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_->GetName());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_->GetTexture(), 0);
        depth_->Attach();
        glViewport(0, 0, kTargetWidth, kTargetHeight);
        browser_->Render();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        RenderFixture::ResetState();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    // Frames while `condition` holds; the worker runs meanwhile, so the wait is by the clock.
    template <typename Condition>
    void FramesWhile(Condition condition) {
        StepWhile(condition, [&] { Frame(); });
        EXPECT_FALSE(condition());
    }
    // Open, with the input task running and every entry laid out.
    void OpenFully(unsigned position, const std::vector<int>& answers = {}) {
        Open(position, answers);
        FramesWhile([&] { return browser_->GetOpen() < 1.0f || browser_->GetRange().running; });
        // The input task the opening step adds runs from the next frame.
        Frame();
    }
    void Press(host::Key key) {
        keys_.Key(key, true);
        keys_.Key(key, false);
        Frame();
        // Keys wait while the scroll moves to the focus.
        FramesWhile([&] { return browser_->IsScrolling(); });
    }
    void Touch(host::TouchPhase phase, int x, int y) {
        keys_.Touch(phase, x, y);
        Frame();
    }
    float Top(int index) const {
        return static_cast<float>(browser_->GetPages()[static_cast<size_t>(index)].y);
    }

    TouchDriver keys_;
    std::unique_ptr<MessageBrowser> browser_;
    std::vector<int> results_;
    std::vector<GameData> jumps_;
    std::unique_ptr<RenderTexture> target_;
    std::unique_ptr<DepthStencil> depth_;
    std::unique_ptr<FrameBuffer> framebuffer_;
};

TEST_F(MessageBrowserTest, OpensOnTheCurrentEntryWithItsBottomAtTheBottomOfTheView) {
    Load(kStory);
    Open(kAtTheEnd);
    // The list opens once it has enough entries around the current one, before the rest.
    FramesWhile([&] { return browser_->GetOpen() <= 0.0f; });
    const MessageBrowser::Range& range = browser_->GetRange();
    EXPECT_TRUE(range.replayed);
    EXPECT_EQ(range.count, kEntries);
    EXPECT_EQ(range.current, kLast);
    EXPECT_LE(range.first, kLast);
    EXPECT_EQ(range.end, kEntries);
    EXPECT_EQ(browser_->GetFocus(), kLast);
    EXPECT_FLOAT_EQ(browser_->GetScroll(), kNamedEntry - MessageBrowser::kViewHeight);

    FramesWhile([&] { return browser_->GetRange().running; });
    const std::vector<MessageBrowser::PageInfo>& pages = browser_->GetPages();
    EXPECT_EQ(range.first, 0);
    EXPECT_EQ(pages[kLast].y, 0) << "the current entry starts at 0";
    for (int i = 0; i < kEntries; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pages[static_cast<size_t>(i)].height, i >= 40 && i != 42 ? kNamedEntry : kLineEntry);
        if (i + 1 < kEntries) {
            EXPECT_EQ(pages[static_cast<size_t>(i) + 1].y, pages[static_cast<size_t>(i)].y +
                                                               pages[static_cast<size_t>(i)].height -
                                                               MessageBrowser::kOverlap);
        }
    }
    EXPECT_EQ(range.top, pages[0].y);
    EXPECT_EQ(range.bottom, kNamedEntry);
    const ScrollBar::Info& bar = browser_->GetScrollBar().GetInfo();
    EXPECT_FLOAT_EQ(bar.position, browser_->GetScroll());
    EXPECT_FLOAT_EQ(bar.view, MessageBrowser::kViewHeight);
    EXPECT_FLOAT_EQ(bar.minimum, static_cast<float>(range.top));
    EXPECT_FLOAT_EQ(bar.total, static_cast<float>(range.bottom));
}

TEST_F(MessageBrowserTest, DrawsOnlyTheEntriesThatReachTheScreen) {
    Load(kStory);
    OpenFully(kAtTheEnd);
    // Screen rows 0 ... 1079 show log y s - 176 ... s + 904.
    const float s = browser_->GetScroll();
    std::vector<int> drawn;
    for (const auto& string : browser_->GetStrings()) drawn.push_back(string->index);
    std::sort(drawn.begin(), drawn.end());
    // Those whose text reaches the screen: it ends kOverlap above an entry's bottom.
    std::vector<int> reaching;
    for (int i = 0; i < kEntries; ++i) {
        const auto& page = browser_->GetPages()[static_cast<size_t>(i)];
        if (page.y + page.height - MessageBrowser::kOverlap >= s - 176 && page.y <= s - 176 + 1080) {
            reaching.push_back(i);
        }
    }
    EXPECT_EQ(drawn, reaching);
    EXPECT_LE(drawn.size(), 10u);

    // The first entry drawn is the one before the first whose top is at or below the top of the
    // screen: it may reach into it from above.
    const struct Case {
        float screenTop;
        int first;
    } cases[] = {
        {Top(20), 19},     {Top(20) + 1, 20},       {Top(20) - 1, 19}, {Top(0), 0},
        {Top(0) - 500, 0}, {Top(kLast) + 1, kLast}, {5000, kLast},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenTop);
        EXPECT_EQ(browser_->FindFirstDrawn(c.screenTop + MessageBrowser::kViewTop), c.first);
    }
}

TEST_F(MessageBrowserTest, ScrollGeometry) {
    Load(kStory);
    OpenFully(kAtTheEnd);
    const float top = static_cast<float>(browser_->GetRange().top);
    const float lowest = kNamedEntry - MessageBrowser::kViewHeight;
    EXPECT_FLOAT_EQ(browser_->SaturateY(top - 10), top);
    EXPECT_FLOAT_EQ(browser_->SaturateY(-1000), -1000);
    EXPECT_FLOAT_EQ(browser_->SaturateY(0), lowest);

    // An entry already whole in the view keeps the scroll; one above brings its top to the top;
    // one sticking out below brings its bottom to the bottom.
    const float s = Top(30) - 10;
    EXPECT_FLOAT_EQ(browser_->CalcY(31, s), s);
    EXPECT_FLOAT_EQ(browser_->CalcY(29, s), Top(29));
    EXPECT_FLOAT_EQ(browser_->CalcY(39, s), Top(39) + kLineEntry - MessageBrowser::kViewHeight);
    EXPECT_FLOAT_EQ(browser_->CalcY(0, top + 100), top);

    // The focus follows the scroll into the view, never further than it must.
    browser_->MoveFocus(lowest - 108);
    EXPECT_EQ(browser_->GetFocus(), kLast - 1) << "the current entry sticks out below the view now";
    const float v = Top(10) + 50;
    browser_->MoveFocus(v);
    EXPECT_EQ(browser_->GetFocus(), 17) << "the lowest entry whole in the view";
    EXPECT_LE(Top(17) + kLineEntry, v + MessageBrowser::kViewHeight);
    EXPECT_GT(Top(18) + kLineEntry, v + MessageBrowser::kViewHeight);
    browser_->MoveFocus(Top(20) + 1);
    EXPECT_EQ(browser_->GetFocus(), 21) << "the first entry whose top is in the view";
    EXPECT_FLOAT_EQ(browser_->GetScroll(), Top(20) + 1);
}

TEST_F(MessageBrowserTest, TouchBandsOfTheEntries) {
    Load(kStory);
    OpenFully(kAtTheEnd);
    // Screen row 176 shows the top of entry 30; its text band starts 32 below, its touch band 16.
    auto focusOn30 = [&] {
        browser_->MoveFocus(Top(30));
        browser_->ChangeFocus(30);
        ASSERT_FLOAT_EQ(browser_->GetScroll(), Top(30));
    };
    focusOn30();
    const int row = static_cast<int>(MessageBrowser::kViewTop);
    const struct Case {
        int y;
        int item;
    } cases[] = {
        {row + 15, 29},
        {row + 16, 30},
        {row + kLineEntry - 17, 30},
        {row + kLineEntry - 16, 31},
        {row + 5 * 100 + 40, 35},
        {row - 5 * 100 + 20, 25},
        {row - 5 * 100, 24},
    };
    for (const Case& c : cases) EXPECT_EQ(browser_->GetTouchItem(c.y), c.item) << c.y;
    browser_->MoveFocus(Top(0));
    EXPECT_EQ(browser_->GetTouchItem(row - 200), -1) << "above the first entry";

    focusOn30();
    const struct Action {
        int x, y, action;
    } actions[] = {
        {960, row + 32, 0},
        {960, row + 31, -1},
        {960, row + kLineEntry - 33, 0},
        {960, row + kLineEntry - 32, -1},
        {128, row + 60, 0},
        {127, row + 60, -1},
        {1791, row + 60, 0},
        {1792, row + 60, -1},
    };
    for (const Action& a : actions) EXPECT_EQ(browser_->GetAction(a.x, a.y), a.action) << a.x << ", " << a.y;
}

TEST_F(MessageBrowserTest, NamesTakeTheSpeakersColoursWithTheNamesOfConstruction) {
    Load(kStory);
    Open(kAtTheEnd);
    // The worker lays out while the player renames the heroine: the backlog keeps the names it
    // was made with, and reads no save data on its worker.
    g_saveData->names[1] = "Someone";
    FramesWhile([&] { return browser_->GetOpen() < 1.0f || browser_->GetRange().running; });
    const struct Case {
        int entry;
        u32 name;  // the colour of line 0
    } cases[] = {
        {40, MessageBrowser::kNameColors[9]},
        {41, MessageBrowser::kNameColors[8]},
        {42, 0xFFFFFFFF},  // no name: the body's first line keeps the text colour
        {43, MessageBrowser::kNameColors[0]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const MessageBrowser::String* string = browser_->FindString(c.entry);
        ASSERT_NE(string, nullptr);
        ASSERT_FALSE(string->chars.empty());
        EXPECT_EQ(string->chars.front().color, c.name);
        EXPECT_EQ(string->chars.back().color, 0xFFFFFFFFu);
    }
}

TEST_F(MessageBrowserTest, TheShiftedOutlineMovesEveryOffsetAlike) {
    Load(kStory);
    g_saveData->config.field8 = 0;
    OpenFully(kAtTheEnd);
    const MessageBrowser::Char plain = browser_->FindString(kLast)->chars.back();
    browser_.reset();
    g_saveData->config.field8 = 1;
    OpenFully(kAtTheEnd);
    const MessageBrowser::Char shifted = browser_->FindString(kLast)->chars.back();
    const float du = shifted.dists[0][0] - plain.dists[0][0];
    const float dv = shifted.dists[0][1] - plain.dists[0][1];
    EXPECT_LT(du, 0.0f);
    EXPECT_LT(dv, 0.0f);
    for (int k = 1; k < 8; ++k) {
        EXPECT_FLOAT_EQ(shifted.dists[k][0] - plain.dists[k][0], du) << k;
        EXPECT_FLOAT_EQ(shifted.dists[k][1] - plain.dists[k][1], dv) << k;
    }
}

TEST_F(MessageBrowserTest, KeysMoveTheFocusAndAskBeforeAJump) {
    Load(kStory);
    OpenFully(kAtTheEnd);
    EXPECT_FALSE(browser_->IsCursorShown());
    const struct Step {
        host::Key key;
        int focus;
    } steps[] = {{host::Key::Up, 42},     {host::Key::PageUp, 38}, {host::Key::Down, 39},
                 {host::Key::Home, 0},    {host::Key::Up, 0},      {host::Key::PageDown, 4},
                 {host::Key::End, kLast}, {host::Key::Down, kLast}};
    for (const Step& step : steps) {
        Press(step.key);
        EXPECT_EQ(browser_->GetFocus(), step.focus);
        // The focused entry is in the view.
        const float s = browser_->GetScroll();
        EXPECT_GE(Top(step.focus), s);
        EXPECT_LE(Top(step.focus), s + MessageBrowser::kViewHeight);
    }
    EXPECT_TRUE(browser_->IsCursorShown());

    // Enter asks; Escape answers no and the backlog stays as it was.
    Press(host::Key::Up);
    Press(host::Key::Enter);
    EXPECT_TRUE(browser_->IsDialogOpen());
    Frames(15);
    Press(host::Key::Escape);
    FramesWhile([&] { return browser_->IsDialogOpen(); });
    EXPECT_FALSE(browser_->IsClosing());
    EXPECT_EQ(browser_->GetFocus(), 42);
    // Yes jumps to the focused entry's position; the owner hears of no closing.
    Press(host::Key::Enter);
    Frames(15);
    Press(host::Key::Left);
    Press(host::Key::Enter);
    FramesWhile([&] { return !browser_->IsKilled(); });
    EXPECT_TRUE(browser_->IsJumping());
    ASSERT_EQ(jumps_.size(), 1u);
    EXPECT_EQ(jumps_[0].position, 43u);
    EXPECT_TRUE(results_.empty());
}

TEST_F(MessageBrowserTest, EscapeAndTheBackButtonGiveTheStoryBack) {
    Load(kStory);
    OpenFully(kAtTheEnd);
    Press(host::Key::Escape);
    FramesWhile([&] { return !browser_->IsKilled(); });
    EXPECT_EQ(results_, (std::vector<int>{0, 1}));
    EXPECT_FLOAT_EQ(browser_->GetOpen(), 0.0f);

    results_.clear();
    browser_.reset();
    OpenFully(kAtTheEnd);
    Touch(host::TouchPhase::Began, 1800, 84);
    Frames(12);
    Touch(host::TouchPhase::Ended, 1800, 84);
    FramesWhile([&] { return !browser_->IsKilled(); });
    EXPECT_EQ(results_, (std::vector<int>{0, 1}));
    EXPECT_TRUE(jumps_.empty());
}

TEST_F(MessageBrowserTest, WithoutItsPicturesTheBacklogGivesTheStoryBack) {
    Load(kStory, false);
    Open(kAtTheEnd);
    FramesWhile([&] { return !browser_->IsKilled(); });
    EXPECT_EQ(results_, (std::vector<int>{0, 1}));
    EXPECT_FALSE(browser_->IsShown());
}

TEST_F(MessageBrowserTest, DragsScrollFlingsGlideAndTapsFocusOrAsk) {
    Load(kStory);
    OpenFully(kAtTheEnd);
    const float start = browser_->GetScroll();
    const struct Drag {
        int x0, y0, x1, y1;
        float scrolled;
        const char* what;
    } drags[] = {
        {900, 700, 900, 800, -100, "down: the list follows the finger"},
        {900, 700, 1100, 720, 0, "within 30 degrees of the horizontal: nothing"},
        {900, 100, 900, 300, 0, "from the caption: nothing"},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.what);
        browser_->MoveFocus(start);
        Touch(host::TouchPhase::Began, d.x0, d.y0);
        for (int k = 1; k <= 4; ++k) {
            Touch(host::TouchPhase::Moved, d.x0 + (d.x1 - d.x0) * k / 4, d.y0 + (d.y1 - d.y0) * k / 4);
        }
        Touch(host::TouchPhase::Ended, d.x1, d.y1);
        Frames(2);
        EXPECT_FLOAT_EQ(browser_->GetScroll(), start + d.scrolled);
    }
    // The wheel turned up shows earlier entries.
    browser_->MoveFocus(start);
    keys_.Wheel(2);
    Frame();
    EXPECT_FLOAT_EQ(browser_->GetScroll(), start - 2 * MessageBrowser::kWheelStep);

    // A flick goes on after the finger has left, slowing down.
    browser_->MoveFocus(start);
    Touch(host::TouchPhase::Began, 900, 400);
    Touch(host::TouchPhase::Moved, 900, 500);
    Touch(host::TouchPhase::Moved, 900, 600);
    Touch(host::TouchPhase::Ended, 900, 700);
    const float released = browser_->GetScroll();
    Frame();
    const float glided = browser_->GetScroll();
    EXPECT_LT(glided, released);
    Frames(4);
    EXPECT_LT(browser_->GetScroll(), glided);
    EXPECT_GT(browser_->GetScroll() - glided, (glided - released) * 4) << "slower each frame";
    FramesWhile([&] { return browser_->IsScrolling(); });

    // A tap in the margin of an entry focuses it; one on its text asks.
    browser_->MoveFocus(Top(30));
    const int row = static_cast<int>(MessageBrowser::kViewTop);
    Touch(host::TouchPhase::Began, 960, row + 100 + 20);
    Touch(host::TouchPhase::Ended, 960, row + 100 + 20);
    Frames(5);
    EXPECT_EQ(browser_->GetFocus(), 31);
    EXPECT_FALSE(browser_->IsDialogOpen());
    Touch(host::TouchPhase::Began, 960, row + 100 + 60);
    Touch(host::TouchPhase::Ended, 960, row + 100 + 60);
    Frames(5);
    EXPECT_TRUE(browser_->IsDialogOpen());
}

TEST_F(MessageBrowserTest, VoicesReplayWithTheMusicDuckedWhileTheyPlay) {
    Load(kStory);
    for (const bool ducking : {true, false}) {
        SCOPED_TRACE(ducking);
        g_saveData->config.voiceDucking = ducking ? 1 : 0;
        g_saveData->config.bgmVolume = 100;
        g_bgmPlayer = std::make_unique<BGMPlayer>();
        g_bgmPlayer->Play(0, 0, 1.0f, 0);
        OpenFully(kAtTheEnd);
        auto music = [&](int frames) {
            int peak = 0;
            for (int i = 0; i < frames; ++i)
                peak = std::max(peak, PeaksOf(SoundPlayerTest::Frame([&] { Frame(); })).left);
            return peak;
        };
        const int before = music(30);
        ASSERT_GT(before, 1000);
        // V on an entry without a voice does nothing.
        for (int i = 0; i < 3; ++i) Press(host::Key::Up);
        Press(host::Key::V);
        EXPECT_FALSE(browser_->GetVoicePlayer().IsActive());
        // On the voiced one the voice comes after its pause, and the music goes down to half.
        Press(host::Key::Down);
        Press(host::Key::Down);
        keys_.Key(host::Key::V, true);
        keys_.Key(host::Key::V, false);
        Frame();
        EXPECT_TRUE(browser_->GetVoicePlayer().IsActive());
        music(30);
        EXPECT_TRUE(browser_->GetVoicePlayer().IsPlaying());
        const int during = music(20);
        EXPECT_NEAR(static_cast<double>(during) / before, ducking ? 0.5 : 1.0, 0.05);
        // Once the voice has ended the music comes back.
        StepWhile([&] { return browser_->GetVoicePlayer().IsPlaying(); },
                  [&] { SoundPlayerTest::Frame([&] { Frame(); }); });
        music(30);
        EXPECT_NEAR(static_cast<double>(music(10)) / before, 1.0, 0.05);
        browser_.reset();
        g_bgmPlayer.reset();
    }
}

TEST_F(MessageBrowserTest, DestroyedWhileItsWorkerRunsItReturnsAtOnce) {
    // A replay that would run through its whole instruction budget: the first message, then a
    // loop without story commands.
    Load("MSGSET text=\"@rあ\" wait=true\nvar i\nwhile 1 { i += 1 }\n");
    Open(50);
    browser_.reset();
    EXPECT_EQ(LogCount("instruction budget"), 0u) << LogText();
    // A log too long to lay out while anyone waits: destroyed once the list has opened.
    g_script = CompileStory("while 1 { LOGSET text=\"@r" + std::string(3 * 600, 'a') + "\" }\n");
    ASSERT_TRUE(g_script);
    Open(50);
    FramesWhile([&] { return browser_->GetOpen() <= 0.0f; });
    EXPECT_TRUE(browser_->GetRange().running);
    browser_.reset();
    EXPECT_EQ(LogCount("closed while laying out"), 1u) << LogText();
    EXPECT_EQ(LogCount(" of 100000 entries"), 1u) << LogText();
}

}  // namespace
}  // namespace rinto::test
