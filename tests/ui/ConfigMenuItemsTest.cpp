// The four kinds of settings, driven by touches and keys through the menu: the slider's knob,
// the options, the voice cards (hit where they are drawn) and the system-voice character, each
// writing its field at once; values beyond a field's range in the file.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ConfigMenuFixture.h"
#include "SystemSoundProbe.h"
#include "app/TouchEffect.h"
#include "sound/VoicePlayer.h"
#include "ui/ButtonMenuItem.h"
#include "ui/SliderMenuItem.h"
#include "ui/SystemVoiceMenuItem.h"
#include "ui/VoiceMenuItem.h"

namespace rinto::test {
namespace {

// Drives single settings through the running menu and checks three things together: the field in
// the configuration, the value the item shows, and the sound or voice it gives. The constants are
// positions in the menu's item list and have to follow its order. A test prepares the
// configuration and any global effect or voice player first, then opens the menu, scrolls the item
// into view if needed, and only then works out touch points, because these depend on the scroll
// position and the current value.
constexpr int kBgmVolume = 1;
constexpr int kVoiceDucking = 4;
constexpr int kVoices = 10;
constexpr int kSystemVoice = 11;
constexpr int kTouchEffect = 13;

class ConfigMenuItemsTest : public ConfigMenuFixture {
protected:
    // The middle row of an item on the screen.
    int Middle(int index) const {
        // Holds only for the present scroll position, so it is asked for again after the list has
        // moved.
        return ScreenTop(index) + menu_->GetItems()[static_cast<size_t>(index)]->GetCY() / 2;
    }
    // The knob moves with the value, so a drag has to take this point before it starts.
    int KnobCentre(int index) {
        return ItemAt<SliderMenuItem>(index).KnobLeft() + SliderMenuItem::kKnobSize / 2;
    }
};

// Takes each case through the whole life of a setting: loaded from a file, changed in the menu,
// and written or not on leaving.
TEST_F(ConfigMenuItemsTest, TheCasesOfTheMenu) {
    struct Case {
        const char* name;
        std::function<void(ConfigData&)> before;
        std::function<void()> act;
        // The item and the field the case looks at, afterwards.
        int item;
        // A pointer to member lets one loop read the same field from the live configuration and
        // from the saved file.
        u8 ConfigData::*field;
        int value;
        // Differs from value when the stored number is out of range: 120 stays in the field while
        // the slider shows 100.
        int shown;
        size_t decides;
        bool saved;
    };
    const Case cases[] = {
        {"slider at 98 dragged 60 units right gives 100", [](ConfigData& c) { c.bgmVolume = 98; },
         [this] {
             // 60 units make 10 steps, so 98 would become 108 and is held at 100.
             const int x = KnobCentre(kBgmVolume);
             Drag(x, Middle(kBgmVolume), x + 60, Middle(kBgmVolume), 3);
         },
         kBgmVolume, &ConfigData::bgmVolume, 100, 100, 0, true},
        {"a tap on the track beside the knob changes nothing", [](ConfigData&) {},
         [this] {
             Tap(1180, Middle(kBgmVolume));
             LongTap(KnobCentre(kBgmVolume) + 120, Middle(kBgmVolume));
         },
         kBgmVolume, &ConfigData::bgmVolume, 40, 40, 0, false},
        {"tapping the option already picked still clicks", [](ConfigData&) {},
         [this] {
             // Option 0 is the current value, so the tap gives the decide sound but changes no
             // field, and leaving writes no file.
             const ButtonMenuItem& item = ItemAt<ButtonMenuItem>(kVoiceDucking);
             Tap(item.OptionLeft(0) + 128, Middle(kVoiceDucking));
         },
         kVoiceDucking, &ConfigData::voiceDucking, 0, 0, 1, false},
        {"music at 120 in the file shows 100 and is kept while untouched",
         [](ConfigData& c) { c.bgmVolume = 120; },
         [this] {
             menu_->ChangeFocus(kBgmVolume);
             // The slider already stands at its end, so the step changes nothing and the 120 is
             // not overwritten.
             Press(host::Key::Right);
         },
         kBgmVolume, &ConfigData::bgmVolume, 120, 100, 0, false},
        {"and once moved it is written in range", [](ConfigData& c) { c.bgmVolume = 120; },
         [this] {
             menu_->ChangeFocus(kBgmVolume);
             // The step counts from the 100 shown, not from the 120 stored, which gives 95 rather
             // than 115.
             Press(host::Key::Left);
         },
         kBgmVolume, &ConfigData::bgmVolume, 95, 95, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The configuration comes from a file, as at start-up.
        SaveData file;
        c.before(file.config);
        ASSERT_EQ(SaveFile::Save(DocumentDir(), file), SaveFile::RESULT_OK);
        // A fresh object keeps the previous case's changes out of this one, and it has to be
        // loaded before Open builds the menu over it.
        g_saveData = std::make_unique<SaveData>();
        ASSERT_EQ(SaveFile::Load(DocumentDir(), *g_saveData), SaveFile::RESULT_OK);
        // With the starting file gone, a file found at the end can only have been written by
        // leaving the menu.
        RemoveSaveFile();
        {
            // The block ends the count before Escape, so sounds of leaving the menu are not mixed
            // with those of the action.
            SystemSoundProbe decide(SYSSE_DECIDE);
            Open();
            c.act();
            EXPECT_EQ(decide.Plays(), c.decides);
        }
        EXPECT_EQ(Config().*c.field, c.value);
        const ConfigMenu::MenuItem* item = menu_->GetItems()[static_cast<size_t>(c.item)].get();
        if (const auto* slider = dynamic_cast<const SliderMenuItem*>(item)) {
            EXPECT_EQ(slider->GetValue(), c.shown);
        } else {
            // The reference form of dynamic_cast throws on a wrong kind of item, where the pointer
            // form above gives null and leads here.
            EXPECT_EQ(dynamic_cast<const ButtonMenuItem&>(*item).GetValue(), c.shown);
        }
        Press(host::Key::Escape);
        // The file is looked at only once the menu is gone, because the save runs on a worker and
        // closing waits for it.
        ASSERT_TRUE(RunUntil([&] { return menu_->IsKilled(); }));
        EXPECT_EQ(SaveFileExists(), c.saved);
        if (c.saved) {
            EXPECT_EQ(SavedData().config.*c.field, c.value);
        }
    }
}

TEST_F(ConfigMenuItemsTest, TheKnobFollowsASidewaysDragOnlyAndTheKeysStepByFive) {
    struct Case {
        const char* name;
        int start;
        int dx, dy;
        int value;
        bool scrolled;
    };
    // Six units make one step and the remainder is dropped: 59 / 6 gives 9, so 40 becomes 31. A
    // rise of 34 over 60 is about 29.5 degrees and still moves the knob; 60 over 20 is about 72
    // and goes to the list.
    const Case cases[] = {
        {"60 units right: 10 steps", 40, 60, 0, 50, false},
        {"59 units left: 9 steps, the rest dropped", 40, -59, 0, 31, false},
        {"past the left end", 3, -90, 0, 0, false},
        {"30 degrees off the horizontal still drags", 40, 60, -34, 50, false},
        {"a steeper drag scrolls the list instead", 40, 20, -60, 40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Config().bgmVolume = static_cast<u8>(c.start);
        Open();
        const int x = KnobCentre(kBgmVolume);
        const int y = Middle(kBgmVolume);
        // One step puts the whole distance into a single move, so the direction is judged on
        // exactly the dx and dy of the case.
        Drag(x, y, x + c.dx, y + c.dy, 1);
        EXPECT_EQ(ItemAt<SliderMenuItem>(kBgmVolume).GetValue(), c.value);
        EXPECT_EQ(Config().bgmVolume, c.value);
        EXPECT_EQ(menu_->GetScroll() > 0, c.scrolled);
        EXPECT_FALSE(ItemAt<SliderMenuItem>(kBgmVolume).IsDragging()) << "let go with the finger";
    }

    // Created after the drags, so the count covers only the key presses that follow.
    SystemSoundProbe move(SYSSE_MOVE);
    menu_->ChangeFocus(kBgmVolume);
    Config().bgmVolume = 98;
    // The field was changed behind the open menu, so the items have to take up the 98 before a key
    // steps from it.
    menu_->InitMenu();
    Press(host::Key::Right);
    Press(host::Key::Right);
    EXPECT_EQ(Config().bgmVolume, 100);
    // The first press goes from 98 to the limit of 100 and sounds; the second finds no room and is
    // silent.
    EXPECT_EQ(move.Plays(), 1u) << "no sound for a step past the end";
    Press(host::Key::Left);
    EXPECT_EQ(Config().bgmVolume, 95);
}

TEST_F(ConfigMenuItemsTest, OptionsAnswerTapsAndKeysAndTheTouchEffectFollowsAtOnce) {
    // Has to exist while the option is changed, since the setting is passed on to this global at
    // once.
    g_touchEffect = std::make_unique<TouchEffect>();
    Open();
    Show(kTouchEffect);
    ButtonMenuItem& item = ItemAt<ButtonMenuItem>(kTouchEffect);
    ASSERT_EQ(item.GetValue(), 1);
    EXPECT_EQ(item.OptionLeft(1), ButtonMenuItem::kLastLeft);
    EXPECT_EQ(item.OptionLeft(0), ButtonMenuItem::kLastLeft - ButtonMenuItem::kSpacing);
    Tap(item.OptionLeft(0) + 10, Middle(kTouchEffect));
    EXPECT_EQ(Config().touchEffect, 0);
    EXPECT_FALSE(g_touchEffect->IsEnabled());
    // A tap now leaves no ripple.
    touch_.Touch(host::TouchPhase::Began, 400, 1000);
    // Row 1000 lies below the list, whose last row is 967, so the touch presses no setting and
    // only the effect could react.
    Frame();
    g_touchEffect->Update(1);
    touch_.Touch(host::TouchPhase::Ended, 400, 1000);
    Frame();
    g_touchEffect->Update(1);
    EXPECT_TRUE(g_touchEffect->GetTaps().empty());

    // Offset 255 is the last column of a 256 wide option, and the tap turns the effect on again.
    Tap(item.OptionLeft(1) + 255, Middle(kTouchEffect));
    EXPECT_EQ(Config().touchEffect, 1);
    Tap(item.OptionLeft(1) + 256, Middle(kTouchEffect));
    EXPECT_EQ(Config().touchEffect, 1) << "right of the last option";
    EXPECT_TRUE(g_touchEffect->IsEnabled());

    // Keys: left and right stop at the ends, Enter goes round.
    struct Step {
        host::Key key;
        int value;
    };
    // Starts from 1, left by the taps. The repeated Left stays at 0 and Right after Enter stays at
    // 1, while the second Enter goes from 1 round to 0.
    for (const Step& step :
         {Step{host::Key::Left, 0}, Step{host::Key::Left, 0}, Step{host::Key::Enter, 1},
          Step{host::Key::Right, 1}, Step{host::Key::Enter, 0}, Step{host::Key::Right, 1}}) {
        Press(step.key);
        EXPECT_EQ(Config().touchEffect, step.value);
        EXPECT_EQ(g_touchEffect->IsEnabled(), step.value == 1);
    }
    // The global outlives the test, so it is dropped here to keep it out of the next one.
    g_touchEffect.reset();
}

TEST_F(ConfigMenuItemsTest, EachVoiceCardAnswersWhereItIsDrawn) {
    Open();
    Show(kVoices);
    const VoiceMenuItem& item = ItemAt<VoiceMenuItem>(kVoices);
    // Worked out after Show, because the cards' screen row depends on the scroll.
    const int y = ScreenTop(kVoices) + VoiceMenuItem::kCardTop + VoiceMenuItem::kCardHeight / 2;
    EXPECT_EQ(VoiceMenuItem::CardLeft(0), 178);
    EXPECT_EQ(VoiceMenuItem::CardLeft(8), 178 + 174 * 8);
    for (int card = 0; card < VoiceMenuItem::kCards; ++card) {
        SCOPED_TRACE(card);
        // Near the left edge (left of where a wider spacing would put it) and the right edge.
        for (const int dx : {4, 170}) {
            const u32 before = Config().voiceMask;
            Tap(VoiceMenuItem::CardLeft(card) + dx, y);
            // The XOR leaves just the bits that changed, so this also proves that no other card
            // was touched. Two taps per card bring every bit back to where it began.
            EXPECT_EQ(Config().voiceMask ^ before, 1u << card) << dx;
            EXPECT_EQ(item.GetCursor(), card);
        }
    }
    const u32 mask = Config().voiceMask;
    Tap(VoiceMenuItem::CardLeft(0) - 10, y);
    Tap(VoiceMenuItem::CardLeft(8) + VoiceMenuItem::kCardWidth + 2, y);
    Tap(VoiceMenuItem::CardLeft(4), ScreenTop(kVoices) + VoiceMenuItem::kCardTop - 1);
    EXPECT_EQ(Config().voiceMask, mask) << "beside and above the cards";
    // Each of the nine bits was turned twice, so the full mask of fresh data must be back, with
    // the 23 higher bits untouched.
    EXPECT_EQ(mask, 0xFFFFFFFFu) << "bits beyond the cards are kept";
}

TEST_F(ConfigMenuItemsTest, ACharacterSaysHerVoiceWentOnOrOffAndTheNinthCardOnlyClicks) {
    SystemSoundProbe decide(SYSSE_DECIDE);
    g_sysVoice = std::make_unique<VoicePlayer>(true);
    Open();
    Show(kVoices);
    const int y = ScreenTop(kVoices) + VoiceMenuItem::kCardTop + 100;
    struct Case {
        int card;
        const char* voice;  // null: only the click
        bool on;
    };
    // The taps build on each other in one open menu: card 0 goes off and then on, and so does card
    // 8. A new order would need new expected states.
    const Case cases[] = {
        {0, "SYS_A0029", false}, {0, "SYS_A0030", true}, {5, "SYS_E0029", false},
        {7, "SYS_G0031", false}, {8, nullptr, false},    {8, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        // A fresh capture for each tap keeps the path logged by an earlier tap from satisfying
        // this one.
        LogCapture log;
        const size_t clicks = decide.Plays();
        Tap(VoiceMenuItem::CardLeft(c.card) + 88, y);
        EXPECT_EQ(ItemAt<VoiceMenuItem>(kVoices).IsOn(c.card), c.on);
        if (c.voice) {
            EXPECT_NE(log.Text().find(std::string("/voice/sys/") + c.voice + ".ogg"), std::string::npos)
                << log.Text();
            // A spoken line takes the place of the click, so the count must not move.
            EXPECT_EQ(decide.Plays(), clicks);
        } else {
            EXPECT_EQ(log.Text().find("/voice/"), std::string::npos) << log.Text();
            EXPECT_EQ(decide.Plays(), clicks + 1);
        }
    }

    // Keys: the cursor goes round the cards, Enter turns the cursor's card with a click.
    menu_->ChangeFocus(kVoices);
    // The last tap left the cursor on card 8, so Right goes round to 0.
    Press(host::Key::Right);
    EXPECT_EQ(ItemAt<VoiceMenuItem>(kVoices).GetCursor(), 0);
    Press(host::Key::Left);
    EXPECT_EQ(ItemAt<VoiceMenuItem>(kVoices).GetCursor(), 8);
    Press(host::Key::Left);
    // Read after the cursor has moved to card 7, so only the sound of Enter is measured.
    const size_t clicks = decide.Plays();
    const u32 before = Config().voiceMask;
    Press(host::Key::Enter);
    EXPECT_EQ(Config().voiceMask ^ before, 1u << 7);
    EXPECT_EQ(decide.Plays(), clicks + 1);
    g_sysVoice.reset();
}

TEST_F(ConfigMenuItemsTest, TheSystemVoiceGoesRoundItsTenChoices) {
    SystemSoundProbe decide(SYSSE_DECIDE);
    g_sysVoice = std::make_unique<VoicePlayer>(true);
    struct Case {
        const char* name;
        int start;
        int arrow;
        int value;
        const char* voice;  // null: only the click
    };
    // Values run from 0 to 9, where 8 is random and 9 is no one. A stored 15 counts as 9, so one
    // step left gives 8.
    const Case cases[] = {
        {"left from the first character: no one", 0, SystemVoiceMenuItem::ARROW_LEFT, 9, nullptr},
        {"right from no one: the first character", 9, SystemVoiceMenuItem::ARROW_RIGHT, 0, "SYS_A0028"},
        {"a character says her line", 2, SystemVoiceMenuItem::ARROW_RIGHT, 3, "SYS_D0028"},
        {"random only clicks", 7, SystemVoiceMenuItem::ARROW_RIGHT, 8, nullptr},
        {"15 in the file is no one", 15, SystemVoiceMenuItem::ARROW_LEFT, 8, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Config().sysVoiceChar = static_cast<u8>(c.start);
        Open();
        Show(kSystemVoice);
        // The right arrow is hit in its last column, one before kRightArrowEnd, and the left one
        // 30 units inside.
        const int x = c.arrow == SystemVoiceMenuItem::ARROW_LEFT ? SystemVoiceMenuItem::kLeftArrowBegin + 30
                                                                 : SystemVoiceMenuItem::kRightArrowEnd - 1;
        LogCapture log;
        const size_t clicks = decide.Plays();
        Tap(x, Middle(kSystemVoice));
        EXPECT_EQ(Config().sysVoiceChar, c.value);
        EXPECT_EQ(ItemAt<SystemVoiceMenuItem>(kSystemVoice).GetValue(), c.value);
        if (c.voice) {
            EXPECT_NE(log.Text().find(std::string("/voice/sys/") + c.voice + ".ogg"), std::string::npos)
                << log.Text();
        }
        EXPECT_EQ(decide.Plays(), clicks + (c.voice ? 0 : 1));
    }
    // The last case left the value at 8, which this tap must not change; the keys then go 9, 0 and
    // back to 9.
    Tap(1500, Middle(kSystemVoice));
    EXPECT_EQ(Config().sysVoiceChar, 8) << "between the arrows";
    menu_->ChangeFocus(kSystemVoice);
    Press(host::Key::Right);
    Press(host::Key::Right);
    EXPECT_EQ(Config().sysVoiceChar, 0);
    Press(host::Key::Left);
    EXPECT_EQ(Config().sysVoiceChar, 9);
    g_sysVoice.reset();
}

}  // namespace
}  // namespace rinto::test
