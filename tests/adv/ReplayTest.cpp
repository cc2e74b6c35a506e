// Replays outside a scene: where a load stops, the snapshots it leaves, jumps, event skips and
// histories that do not fit the scenario.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StoryFixture.h"
#include "adv/GameState.h"
#include "adv/SnapShot.h"
#include "adv/commands/EVBEGIN.h"
#include "adv/commands/MSGSET.h"
#include "adv/commands/SELECT.h"
#include "base/SJIS.h"
#include "base/UTF.h"
#include "host/Log.h"
#include "script/ScriptTestUtil.h"

namespace rinto::test {
namespace {

// A story of `count` messages, then the end. Register 1 counts the messages decoded before.
std::string LongStory(int count) {
    // The increment stands after the MSGSET, so a load that stops on message 450 finds 449 in the
    // register.
    return "var i\nwhile i < " + std::to_string(count) +
           " {\n    MSGSET text=\"行\" wait=true\n    i += 1\n}\nexit\n";
}

// The fixture's registers.
constexpr int kChoice = 1;
// The register of the fixture's second choice, the one shown after the window has closed.
constexpr int kSecond = 2;
// The register that receives the first SGET.
constexpr int kValue = 3;
// What `snr run` gets: SGET 7 (the pending 3), the two choices, SGET 8.
const std::vector<int> kAnswers = {3, 1, 1, 0};
// The position of the fixture's last message. A load aimed beyond it, at 100 for instance, comes
// to rest here.
constexpr unsigned kEnd = 12;

// A save at `position` with `history`.
GameData SaveAt(unsigned position, std::vector<u8> history = {}) {
    GameData data;
    data.used = true;
    data.position = position;
    data.history = std::move(history);
    return data;
}

// The fixture's recorded game, saved at another position.
GameData Moved(GameData data, unsigned position) {
    // `data` is a copy, so one recording can serve many targets. The history is not shortened: it
    // may hold more entries than a replay to `position` reads.
    data.position = position;
    return data;
}

// Message text is Shift-JIS in the game, while the expected strings here are UTF-8. A null pointer
// counts as empty text, so a state without a message compares equal to "".
std::string Utf8(const char* sjis) {
    return UTF::ToUTF8(SJIS::ToUTF16(sjis ? sjis : ""));
}

// The tests share a compiled fixture story but build their own runner and contexts, mostly from a
// recorded game whose target position they vary.
class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture_ = CompileStoryFile("fixture.scn");
        // A fatal failure in SetUp keeps GoogleTest from running the test body, which dereferences
        // `fixture_`.
        ASSERT_TRUE(fixture_);
    }
    std::unique_ptr<Script> fixture_;
};

// Without earlier snapshots the load plays from the start. It must stop with message 450 decoded
// and still current, neither before it nor past it.
TEST_F(ReplayTest, LoadWithoutSnapshotsStopsAtTheMessageThatMakesItsPosition) {
    const std::unique_ptr<Script> script = CompileStory(LongStory(600));
    ASSERT_TRUE(script);
    StoryRunner runner(*script);
    const std::unique_ptr<ADV::Context> context = runner.Load(SaveAt(450));
    EXPECT_EQ(context->GetState().position, 450);
    ASSERT_NE(dynamic_cast<ADV::MSGSET*>(context->GetCommand()), nullptr)
        << "the message stays current for Run";
    EXPECT_EQ(context->GetRegs().GetValue(1), 449);
}

// Loads to several targets and compares the positions at which snapshots were left.
TEST_F(ReplayTest, OneSnapshotPerTwoHundredPositions) {
    const std::unique_ptr<Script> script = CompileStory(LongStory(600));
    ASSERT_TRUE(script);
    StoryRunner runner(*script);
    struct Case {
        unsigned target;
        // The positions held by the snapshots, in the order taken. For target 450 they come from
        // the messages decoded at 0, 200 and 400.
        std::vector<int> positions;
    };
    // A snapshot is taken as a counted command is decoded, before it counts: the message that
    // makes position 200 is decoded at 199 (one snapshot), the next one at 200 (the second).
    const Case cases[] = {
        {1, {0}}, {199, {0}}, {200, {0}}, {201, {0, 200}}, {450, {0, 200, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("target " + std::to_string(c.target));
        const std::unique_ptr<ADV::Context> context = runner.Load(SaveAt(c.target));
        std::vector<int> positions;
        for (const auto& snapshot : context->GetSnapShots()) positions.push_back(snapshot->state.position);
        EXPECT_EQ(positions, c.positions);
    }
}

// A jump returns a context set back to a snapshot, with its target stored; Replay then has to
// bring it to that target.
TEST_F(ReplayTest, JumpStartsFromTheSnapshotBeforeTheTarget) {
    const std::unique_ptr<Script> script = CompileStory(LongStory(600));
    ASSERT_TRUE(script);
    StoryRunner runner(*script);
    const std::unique_ptr<ADV::Context> context = runner.Load(SaveAt(450));
    ASSERT_EQ(context->GetSnapShots().size(), 3u);

    // Snapshots stand at 0, 200 and 400. The one at 400 was taken while message 401 was being
    // decoded, so it is already past the message that a stop at 400 has to show. The jump
    // therefore starts from 200.
    std::unique_ptr<ADV::Context> jump = context->Jump(400);
    EXPECT_EQ(jump->GetState().position, 200);
    EXPECT_EQ(jump->GetSnapShots().size(), 1u) << "the replay takes the later snapshots again";
    EXPECT_EQ(jump->GetTargetPosition(), 400u);
    StoryRunner::Replay(jump);

    // A load straight to 400 serves as the reference: the jump must arrive at the same register
    // value and program counter.
    const std::unique_ptr<ADV::Context> direct = runner.Load(SaveAt(400));
    EXPECT_EQ(jump->GetState().position, 400);
    EXPECT_EQ(jump->GetRegs().GetValue(1), direct->GetRegs().GetValue(1));
    EXPECT_EQ(jump->GetRegs().pc, direct->GetRegs().pc);
    EXPECT_NE(dynamic_cast<ADV::MSGSET*>(jump->GetCommand()), nullptr);
}

TEST_F(ReplayTest, FixtureStopsWhereItsPositionsSay) {
    StoryRunner runner(*fixture_);
    struct Case {
        unsigned target;
        const char* stop;  // the command left current
        // Read for SELECT stops only. It tells a choice still open from one that the history has
        // answered.
        bool answered;
        const char* text;  // a part of the message shown at the stop (its kanji), "" for none
    };
    // Targets 4, 6 and 7 show both ways of counting. The first choice follows a message and counts
    // when taken, so position 4 exists only once it is answered. The second comes after the window
    // closed: showing it makes 6 and taking it makes 7.
    const Case cases[] = {
        {1, "AUTOSAVE", false, ""},
        {3, "MSGSET", false, "光"},
        // Just after a choice that followed a message: the choice stays current, answered.
        {4, "SELECT", true, "光"},
        {5, "MSGSET", false, "公園"},
        // A choice after the window closed counts when shown: the replay stops before it.
        {6, "SELECT", false, ""},
        {7, "SELECT", true, ""},
        {8, "EVBEGIN", false, ""},
        {10, "MSGSET", false, "見上"},
        {kEnd, "MSGSET", false, "物語"},
    };
    // Recorded once to the end and reused for each target, so the early targets leave part of the
    // history unread.
    const GameData recorded = RecordGame(*fixture_, kAnswers, kEnd);
    for (const Case& c : cases) {
        SCOPED_TRACE("target " + std::to_string(c.target));
        const std::unique_ptr<ADV::Context> context = runner.Load(Moved(recorded, c.target));
        ASSERT_NE(context->GetCommand(), nullptr);
        EXPECT_EQ(context->GetState().position, static_cast<int>(c.target));
        const std::string stop = c.stop;
        if (stop == "SELECT") {
            const auto* select = dynamic_cast<ADV::SELECT*>(context->GetCommand());
            ASSERT_NE(select, nullptr);
            EXPECT_EQ(select->IsAnswered(), c.answered);
        } else if (stop == "MSGSET") {
            EXPECT_NE(dynamic_cast<ADV::MSGSET*>(context->GetCommand()), nullptr);
        } else if (stop == "EVBEGIN") {
            EXPECT_NE(dynamic_cast<ADV::EVBEGIN*>(context->GetCommand()), nullptr);
        }
        const std::string text = Utf8(context->GetState().messageText);
        // An expected text is matched as a part of the message, whereas "" demands that no message
        // is there at all.
        if (*c.text) {
            EXPECT_NE(text.find(c.text), std::string::npos) << text;
        } else {
            EXPECT_EQ(text, "");
        }
        // Entries left unread beyond the target do not count as a misfit.
        EXPECT_FALSE(context->GetMisfit().Any()) << context->GetMisfit().details;
    }
}

// Target 7 lies just after the second choice, so the first SGET and both cursors have been read
// back from the history by then.
TEST_F(ReplayTest, ReplayTakesValuesAndChoicesFromTheHistory) {
    StoryRunner runner(*fixture_);
    const std::unique_ptr<ADV::Context> context = runner.Load(RecordGame(*fixture_, kAnswers, 7));
    EXPECT_EQ(context->GetRegs().GetValue(kValue), 3) << "the pending SSET value was recorded";
    EXPECT_EQ(context->GetRegs().GetValue(kChoice), 1);
    EXPECT_EQ(context->GetRegs().GetValue(kSecond), 1);
    EXPECT_TRUE(context->GetPendingValues().empty()) << "SSET has no effect in a replay";
    EXPECT_EQ(Utf8(context->GetState().saveInfo[0].current), "第一章　朝");
}

// The target of 100 lies past the story's end. The replay must not hand over a context that has
// run into the exit: it returns to the last message and counts the target as missed.
TEST_F(ReplayTest, EndBeforeTheTargetEndsAtTheLastStopBeforeIt) {
    StoryRunner runner(*fixture_);
    const std::unique_ptr<ADV::Context> context = runner.Load(RecordGame(*fixture_, kAnswers, 100));
    EXPECT_EQ(context->GetState().position, static_cast<int>(kEnd));
    EXPECT_FALSE(context->GetState().exiting);
    EXPECT_NE(dynamic_cast<ADV::MSGSET*>(context->GetCommand()), nullptr);
    EXPECT_EQ(context->GetMisfit().targetsMissed, 1);
}

// The live history is what this context has read or written so far, which can be less than the
// history it was loaded with.
TEST_F(ReplayTest, CloneCarriesTheLivePositionAndOnlyTheHistoryUsedSoFar) {
    StoryRunner runner(*fixture_);
    const GameData recorded = RecordGame(*fixture_, kAnswers, kEnd);
    // The value 3 takes 17 bits and the two cursors 4 bits apiece, 25 together. Four bytes
    // therefore leave at most 7 bits for what follows them.
    ASSERT_EQ(recorded.history.size(), 4u);
    // Before the first SGET nothing of the history is this story's yet.
    std::unique_ptr<ADV::Context> context = runner.Load(Moved(recorded, 3));
    // The clone aims at the live position 3 and drops the loaded entries that have not been
    // reached.
    std::unique_ptr<ADV::Context> clone = context->Clone();
    EXPECT_EQ(clone->GetTargetPosition(), 3u);
    EXPECT_TRUE(clone->GetGameData().history.empty());
    EXPECT_TRUE(context->GetLiveGameData().history.empty());

    // Play goes another way from here: the live history replaces the loaded one.
    context->WriteSystemValue(3);
    // The recording has cursor 1 here. Writing 0 makes the new history differ from the loaded one,
    // so the replay below shows which of them it followed.
    context->WriteSelectItem(0);
    // Taking the choice after message 3 counts one position. No scene runs here to do it, so it is
    // set by hand.
    context->GetState().position = 4;
    const GameData live = context->GetLiveGameData();
    EXPECT_EQ(live.position, 4u);
    // 21 bits round up to 3 bytes.
    EXPECT_EQ(live.history.size(), 3u) << "17 + 4 bits";
    std::unique_ptr<ADV::Context> replay = runner.NewContext(live);
    StoryRunner::Replay(replay);
    EXPECT_EQ(replay->GetRegs().GetValue(kChoice), 0);
    EXPECT_FALSE(replay->GetMisfit().Any()) << replay->GetMisfit().details;
}

// EventSkip returns a separate context that has yet to be replayed. The replay stops at the end of
// the event, not at a message or a choice.
TEST_F(ReplayTest, EventSkipLooksAheadToTheEndOfTheEvent) {
    StoryRunner runner(*fixture_);
    std::unique_ptr<ADV::Context> context = runner.Load(RecordGame(*fixture_, kAnswers, 8));
    ASSERT_EQ(context->GetState().event, 3);
    std::unique_ptr<ADV::Context> clone = context->EventSkip();
    ASSERT_TRUE(clone);
    EXPECT_FALSE(clone->IsLive()) << "a look-ahead writes nothing";
    StoryRunner::Replay(clone);
    // -1 means outside an event; the context it came from stands in event 3.
    EXPECT_EQ(clone->GetState().event, -1);
    EXPECT_EQ(clone->GetState().position, 9);
    EXPECT_EQ(clone->GetCommand(), nullptr) << "it stands just after the EVEND";
    EXPECT_EQ(clone->GetRegs().GetValue(kSecond), 1);

    // Outside events there is nothing to skip.
    std::unique_ptr<ADV::Context> outside = runner.Load(RecordGame(*fixture_, kAnswers, 5));
    // A null result, not an unchanged clone, tells the caller that no event is running.
    EXPECT_EQ(outside->EventSkip(), nullptr);
}

TEST_F(ReplayTest, HistoriesOfAnotherVersionResumeAndReportWhatDidNotFit) {
    const std::string original = ReadTextFile(AdvDataPath("fixture.scn"));
    // Each edit starts from a fresh copy of the original and changes the first match, so the cases
    // do not add up. Text that is not found fails the test, as the case would otherwise run the
    // unchanged story.
    auto replace = [&original](const std::string& from, const std::string& to) {
        std::string text = original;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    struct Case {
        const char* name;
        std::string source;
        std::vector<int> answers;
        // A pointer to member lets a row name the counter it expects to rise.
        int ADV::Context::Misfit::*sign;  // null: everything fits
    };
    // The extra SGET takes bits recorded for the choice, which shifts the later reads until the
    // history runs out. Answer 2 names the item that the third story has removed, so its cursor is
    // clamped. The early exit leaves target 12 out of reach.
    const std::vector<Case> cases = {
        {"the same story", original, kAnswers, nullptr},
        {"an extra SGET", replace("SELECT reg=choice", "SGET reg=later index=9\nSELECT reg=choice"), kAnswers,
         &ADV::Context::Misfit::readsPastHistory},
        {"a choice without its last item",
         replace(R"(, "家に戻る"])", "]"),
         {3, 2, 1, 0},
         &ADV::Context::Misfit::cursorsClamped},
        {"a story that ends after the event", replace("EVEND", "EVEND\nexit"), kAnswers,
         &ADV::Context::Misfit::targetsMissed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The save was made with the original story.
        const GameData save = RecordGame(*fixture_, c.answers, kEnd);
        const std::unique_ptr<Script> script = CompileStory(c.source);
        ASSERT_TRUE(script);
        StoryRunner runner(*script);
        LogCapture log;
        const std::unique_ptr<ADV::Context> context = runner.Load(save);
        ASSERT_NE(context->GetCommand(), nullptr) << "it resumes at a stop";
        // A changed story may stop before the recorded position, so this is an upper bound and not
        // an equality.
        EXPECT_LE(context->GetState().position, static_cast<int>(kEnd));
        const ADV::Context::Misfit& misfit = context->GetMisfit();
        if (!c.sign) {
            EXPECT_FALSE(misfit.Any()) << misfit.details;
            continue;
        }
        // Other counters may rise too, since one shifted entry can upset the ones after it; the
        // row's own is the one checked.
        EXPECT_GT(misfit.*c.sign, 0) << misfit.details;
        EXPECT_FALSE(misfit.details.empty());
    }
}

TEST_F(ReplayTest, ClampedCursorIsLoggedAndTakesTheLastShownItem) {
    const std::unique_ptr<Script> script =
        CompileStory("var c\nSELECT reg=c items=[\"一\", \"二\"]\nMSGSET text=\"後\" wait=true\nexit\n");
    ASSERT_TRUE(script);
    StoryRunner runner(*script);
    // A cursor takes the top four bits of the byte: 0xB0 is 1011 0000, so 11. With two items the
    // last valid cursor is 1. Position 3 is the message after the choice, which counts once when
    // shown and once when taken.
    const GameData data = SaveAt(3, {0xB0});  // cursor 11
    LogCapture log;
    const std::unique_ptr<ADV::Context> context = runner.Load(data);
    EXPECT_EQ(context->GetRegs().GetValue(1), 1);
    EXPECT_EQ(context->GetMisfit().cursorsClamped, 1);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_NE(log.Lines().front().find("clamped to 1"), std::string::npos) << log.Lines().front();
}

// The save has an empty history, so reading a cursor for this choice would show up as a misfit.
// The register still gets -1.
TEST_F(ReplayTest, ChoiceWithoutEnabledItemsPassesWithoutAnEntry) {
    const std::unique_ptr<Script> script =
        CompileStory("var c\nSELECT reg=c items=[\"一\"] mask=0\nMSGSET text=\"後\" wait=true\nexit\n");
    ASSERT_TRUE(script);
    StoryRunner runner(*script);
    LogCapture log;
    const std::unique_ptr<ADV::Context> context = runner.Load(SaveAt(2));
    EXPECT_EQ(context->GetRegs().GetValue(1), -1);
    EXPECT_EQ(context->GetHistoryOffset(), 0u);
    EXPECT_FALSE(context->GetMisfit().Any());
}

// The script jumps to itself without issuing a command, so Resume would not return but for its
// step budget.
TEST_F(ReplayTest, LoopWithoutCommandsGivesBackControlAndLogsOnce) {
    const std::unique_ptr<Script> script = CompileStory("loop:\ngoto loop\n");
    ASSERT_TRUE(script);
    StoryRunner runner(*script);
    const GameData data = SaveAt(1);
    const std::unique_ptr<ADV::Context> context = runner.NewContext(data);
    LogCapture log;
    EXPECT_EQ(context->Resume(), ADV::Context::STEP_BUDGET);
    // Resuming goes on from the same loop and uses up the budget again, yet the log still holds
    // one line.
    EXPECT_EQ(context->Resume(), ADV::Context::STEP_BUDGET);
    EXPECT_EQ(context->GetCommand(), nullptr);
    EXPECT_EQ(log.Lines().size(), 1u);
    // The worker's replay ends at once when asked to.
    std::unique_ptr<ADV::Context> replayed = runner.NewContext(data);
    // Set before the replay begins. Position 1 can't be reached in this loop, so the flag is what
    // ends the replay, with the position still 0.
    const std::atomic<bool> abort{true};
    ADV::SceneLoader::Replay(replayed, abort);
    EXPECT_EQ(replayed->GetState().position, 0);
}

}  // namespace
}  // namespace rinto::test
