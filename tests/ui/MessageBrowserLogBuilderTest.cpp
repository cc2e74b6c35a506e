// The backlog's replay: which entries a game at each position lists, which one is current, what
// the replay writes into the history past its target, and that no story can keep it running.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "adv/CommandBuilder.h"
#include "adv/Context.h"
#include "adv/SceneLoader.h"
#include "adv/StoryFixture.h"
#include "adv/commands/MSGSET.h"
#include "adv/commands/SELECT.h"
#include "base/BitStream.h"
#include "base/UTF.h"
#include "message/MessageTextParser.h"
#include "save/SaveData.h"
#include "script/BranchHistory.h"
#include "script/ScriptTestUtil.h"
#include "ui/MessageBrowser.h"
#include "ui/MessageBrowserLogBuilder.h"

namespace rinto::test {
namespace {

using Builder = MessageBrowser::LogBuilder;
using Page = MessageBrowser::PageInfo;

// Every kind of entry. The numbers on the right are the position counter once the command has
// been decoded (a choice: once taken).
constexpr const char* kStory = R"(
var c, v
SAVEINFO slot=0 text="第一章"
AUTOSAVE  // 1
MSGSET text="ひより@r「一つめ。」" wait=true  // 2
LOGSET text="@r記録だけの行。"
MSGSET text="@r二つめ。" wait=true  // 3
SELECT reg=c prompt="どちらへ？" items=["左へ", "右へ#ed=bad", "戻る"] mask=0b110  // 4
SSET index=5 value=7
SGET reg=v index=5
MSGSET text="@r三つめ。" wait=true  // 5
MSGCLOSE wait=true
SELECT reg=c items=["はい", "いいえ"]  // 6 when shown, 7 taken
EVBEGIN event=2  // 8
MSGSET text="@r出来事の中。" wait=true
EVEND  // 9
SAVEINFO slot=0 text="第二章"
SAVEINFO slot=1 text="夕方"
AUTOSAVE  // 10
LOGSET text="@r章の後の記録。"
MSGSET text="@r四つめ。" wait=true  // 11
exit
)";

// What the backlog shows of an entry, in one line: its type, its position and its text as the
// parser reads it (the scenario keeps its kana half-width), lines separated by '/'.
std::string Describe(const Page& page) {
    std::string text = MessageBrowser::MakeString(page);
    for (size_t at = text.find("@r"); at != std::string::npos; at = text.find("@r")) text.replace(at, 2, "/");
    std::u32string shown = UTF::ToUTF32(text);
    for (char32_t& code : shown) code = HanToZen(code);
    return std::to_string(page.type) + "@" + std::to_string(page.position) + " " + UTF::ToUTF8(shown);
}

struct Replayed {
    std::vector<Page> pages;
    int current = 0;
    Builder::END end = Builder::END_DONE;
    GameData data;
};

Replayed Replay(const Script& script, const GameData& data, const SystemData& system = SystemData()) {
    Replayed result;
    Builder builder(&result.pages, data, system);
    Scripter scripter(&builder, &script, data.selector, data.seed);
    result.end = builder.Run(scripter, MessageBrowser::kReplayBudget, 0, nullptr);
    result.current = builder.GetCurrent();
    result.data = builder.TakeGameData();
    return result;
}

class LogBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        script_ = CompileStory(kStory);
        ASSERT_TRUE(script_);
    }
    // A game at `position` that took the first shown item each time and read 7 from the system
    // value.
    GameData At(unsigned position) const { return RecordGame(*script_, {0, 7, 0}, position); }

    std::unique_ptr<Script> script_;
};

TEST_F(LogBuilderTest, ListsWhatWasReadBeforeThePosition) {
    const std::vector<std::string> all = {
        "2@1 /第一章 ?",             // 0: a save-information text never set shows "?"
        "0@2 ひより/「一つめ。」",   // 1
        "0@2 /記録だけの行。",       // 2: a LOGSET line takes the position it stands at
        "0@3 /二つめ。",             // 3
        "1@3 /《どちらへ？》/右へ",  // 4: the item taken among the shown ones, cut at '#'
        "0@5 /三つめ。",             // 5
        "1@6 /《》/はい",            // 6: a choice with the window closed counted itself
        "0@8 /出来事の中。",         // 7: a message of an event carries the event's start
        "2@10 /第二章 夕方",         // 8
        "0@10 /章の後の記録。",      // 9
        "0@11 /四つめ。",            // 10
    };
    const struct Case {
        unsigned position;
        size_t count;  // the first `count` entries of `all`
        int current;
        const char* why;
    } cases[] = {
        {1, 1, 0, "the story stands at its first chapter point: the list ends there"},
        {2, 1, 0, "the message on screen is not listed"},
        {3, 3, 2, "the LOGSET after the message is the last thing read"},
        {4, 5, 4, "the choice taken reached the position"},
        {5, 5, 4, "the third message is on screen"},
        {7, 7, 6, "a choice taken with the window closed"},
        {9, 8, 7, "the story stands at the end of the event: the next chapter is not listed"},
        {10, 9, 7, "the story stands at the chapter point: it ends the list, the line after it waits"},
        {11, 10, 9, "the LOGSET after the chapter point"},
        {100, 11, 10, "a position past the end lists everything up to the story's end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + ": " + c.why);
        const Replayed replayed = Replay(*script_, At(c.position));
        EXPECT_EQ(replayed.end, Builder::END_DONE);
        std::vector<std::string> listed;
        for (const Page& page : replayed.pages) listed.push_back(Describe(page));
        EXPECT_EQ(listed, std::vector<std::string>(all.begin(), all.begin() + static_cast<long>(c.count)));
        EXPECT_EQ(replayed.current, c.current);
        for (size_t i = 0; i < replayed.pages.size(); ++i)
            EXPECT_EQ(replayed.pages[i].index, static_cast<int>(i));
    }
}

TEST_F(LogBuilderTest, ChecksForAnythingToShow) {
    g_saveData = std::make_unique<SaveData>();
    g_script = CompileStory(kStory);
    EXPECT_FALSE(MessageBrowser::Check(At(0))) << "a new game has read nothing";
    EXPECT_TRUE(MessageBrowser::Check(At(1)));
    EXPECT_TRUE(MessageBrowser::Check(At(11)));
    g_script.reset();
    EXPECT_FALSE(MessageBrowser::Check(At(11))) << "no scenario";
    g_saveData.reset();
}

TEST_F(LogBuilderTest, PastThePositionValuesComeFromTheSystemAndGoToTheHistory) {
    // At position 4 the choice is the last thing read; the SGET after it is not in the history
    // of the game yet: the replay takes the copy of the system values (after the SSET) and
    // writes the value where the story will read it.
    GameData data = At(4);
    data.history.resize(1);  // the cursor of the first choice, nothing after it
    const Replayed replayed = Replay(*script_, data);
    std::vector<u8> bytes = replayed.data.history;
    BitStream stream(&bytes, 0);
    BranchHistory history(stream);
    EXPECT_EQ(history.ReadSelectItem(), 0);
    EXPECT_EQ(history.ReadSystemValue(), 7) << "the SSET past the position set the copy";

    // Before the position the history's value counts, whatever the system values say.
    SystemData system;
    system.SetValue(5, 99);
    const Replayed before = Replay(*script_, At(7), system);
    std::vector<u8> recorded = before.data.history;
    BitStream again(&recorded, 0);
    BranchHistory read(again);
    read.ReadSelectItem();
    EXPECT_EQ(read.ReadSystemValue(), 7);
}

TEST_F(LogBuilderTest, AChoiceEntryIsAJumpTargetThatOffersTheChoiceAgain) {
    const Replayed replayed = Replay(*script_, At(100));
    ADV::CommandBuilder commands;
    for (const int entry : {4, 6}) {
        SCOPED_TRACE(entry);
        const Page& page = replayed.pages[static_cast<size_t>(entry)];
        ASSERT_EQ(page.type, MessageBrowser::TYPE_CHOICE);
        GameData jump = replayed.data;
        jump.position = static_cast<u32>(page.position);
        auto context = std::make_unique<ADV::Context>(&commands, script_.get(), jump);
        const std::atomic<bool> abort{false};
        ADV::SceneLoader::Replay(context, abort);
        EXPECT_EQ(context->GetState().position, page.position);
        EXPECT_FALSE(context->GetMisfit().Any());
        // The replay stands at the message shown with the choice, or at the choice itself when
        // the window was closed; either way the choice comes next, not yet taken.
        if (dynamic_cast<ADV::MSGSET*>(context->GetCommand())) {
            context->DestroyCommand();
            context->Parse();
        }
        const auto* select = dynamic_cast<ADV::SELECT*>(context->GetCommand());
        ASSERT_NE(select, nullptr);
        EXPECT_FALSE(select->IsAnswered());
    }
}

TEST_F(LogBuilderTest, HistoryCursorsPastTheShownItemsAreClamped) {
    // The history says the third shown item; the first choice shows two.
    GameData data = At(5);
    std::vector<u8> bytes;
    BitStream stream(&bytes, 0);
    BranchHistory history(stream);
    history.WriteSelectItem(2);
    history.WriteSystemValue(7);
    data.history.assign(bytes.begin(), bytes.begin() + 3);
    std::vector<Page> pages;
    Builder builder(&pages, data, SystemData());
    Scripter scripter(&builder, script_.get(), 0, 0);
    EXPECT_EQ(builder.Run(scripter, MessageBrowser::kReplayBudget, 0, nullptr), Builder::END_DONE);
    ASSERT_EQ(pages.size(), 5u);
    EXPECT_EQ(MessageBrowser::MakeString(pages[4]), "@r《どちらへ？》@r戻る");
    EXPECT_EQ(builder.GetClampedCursors(), 1);
}

TEST(LogBuilderBoundsTest, NoStoryKeepsTheReplayRunning) {
    const std::atomic<bool> stopped{false};
    const struct Case {
        const char* name;
        const char* source;  // null: a scenario that runs off its end
        uint64_t budget;
        const std::atomic<bool>* running;
        Builder::END end;
        int entries;
    } cases[] = {
        {"a loop without story commands", "MSGSET text=\"@rあ\" wait=true\nvar i\nwhile 1 { i += 1 }\n",
         1000000, nullptr, Builder::END_BUDGET, 1},
        {"a loop of log lines", "while 1 { LOGSET text=\"@rい\" }\n", MessageBrowser::kReplayBudget, nullptr,
         Builder::END_FULL, MessageBrowser::kMaxEntries},
        {"the running flag cleared", "while 1 { LOGSET text=\"@rい\" }\n", MessageBrowser::kReplayBudget,
         &stopped, Builder::END_ABORTED, 0},
        {"a scenario that runs off its end", nullptr, MessageBrowser::kReplayBudget, nullptr,
         Builder::END_DONE, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Script> script;
        if (c.source) {
            script = CompileStory(c.source);
        } else {
            tool::snr::SnrWriter writer;
            writer.Emit8(0x8C);  // LOGSET, then nothing: the machine faults past the end
            writer.EmitLongString("@rう");
            script = MakeScript(writer);
        }
        ASSERT_TRUE(script);
        GameData data;
        data.used = true;
        data.position = 50;
        std::vector<Page> pages;
        Builder builder(&pages, data, SystemData());
        Scripter scripter(&builder, script.get(), 0, 0);
        LogCapture log;
        EXPECT_EQ(builder.Run(scripter, c.budget, 0, c.running), c.end);
        EXPECT_EQ(builder.GetEntryCount(), c.entries);
        EXPECT_LE(scripter.GetInstructionCount(), c.budget);
    }
}

}  // namespace
}  // namespace rinto::test
