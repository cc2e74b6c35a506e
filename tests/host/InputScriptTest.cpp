/*
 * Parses small scripts of timed input and checks the resulting events, their handover by frame,
 * and the error text for bad lines. Parsed events are sorted by frame, with file order kept inside
 * a frame, and Take moves forward through them. Parsing again with the same object replaces its
 * earlier events.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "host/InputScript.h"

namespace host {
namespace {

TEST(InputScriptTest, ParsesTouchesAndStateChangesInFrameOrder) {
    InputScript script;
    std::string error;
    ASSERT_TRUE(
        script.Parse("# a tap, then a drag with a second finger\n"
                     "5 ended 10 20\n"
                     "3 began 10.5 20\n"
                     "\n"
                     "5 moved 1 2 1   # same frame: file order kept\n"
                     "9 background\n"
                     "12 foreground\n",
                     &error))
        << error;
    // Seven lines give five events, as the comment line and the blank one add nothing. Sorted,
    // their frames are 3, 5, 5, 9 and 12.
    ASSERT_EQ(script.Events().size(), 5u);
    const ScriptedEvent& first = script.Events()[0];
    EXPECT_EQ(first.frame, 3);
    EXPECT_EQ(first.phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(first.x, 10.5f);
    EXPECT_EQ(script.Events()[1].phase, TouchPhase::Ended);
    // The field after the coordinates is the finger's ID. The moved event stays behind the ended
    // one because both belong to frame 5 and it comes later in the text.
    EXPECT_EQ(script.Events()[2].id, 1);
    EXPECT_EQ(script.Events()[3].kind, ScriptedEvent::Kind::Background);
    EXPECT_EQ(script.Events()[4].kind, ScriptedEvent::Kind::Foreground);

    EXPECT_TRUE(script.Take(2).empty());
    EXPECT_EQ(script.Take(3).size(), 1u);
    // Frames skipped over deliver their events with the next call.
    EXPECT_EQ(script.Take(10).size(), 3u);
    // The call for frame 10 handed over the two events of frame 5 and the one of frame 9, which
    // leaves only frame 12 waiting.
    EXPECT_FALSE(script.Finished());
    EXPECT_EQ(script.Take(12).size(), 1u);
    EXPECT_TRUE(script.Finished());
}

TEST(InputScriptTest, ParsesKeysWheelAndTextAnswers) {
    InputScript script;
    std::string error;
    ASSERT_TRUE(
        script.Parse("4 key enter          # pressed and let go\n"
                     "5 key ctrl down\n"
                     "6 key skip up\n"
                     "6 key mouse-right\n"
                     "7 wheel -3\n"
                     "8 text   春日 ひより  \r\n"
                     "9 text\n"
                     "9 text-cancel\n",
                     &error))
        << error;
    using Kind = ScriptedEvent::Kind;
    // Eight lines make ten events, because a key without "down" or "up" becomes a press and a
    // release in the same frame. Text loses its outer spaces and the carriage return but keeps the
    // space inside, and an empty text is still an answer, distinct from a cancelled one.
    const struct {
        long frame;
        Kind kind;
        Key key;
        int notches;
        const char* text;
    } expected[] = {
        {4, Kind::KeyDown, Key::Enter, 0, ""},      {4, Kind::KeyUp, Key::Enter, 0, ""},
        {5, Kind::KeyDown, Key::Ctrl, 0, ""},       {6, Kind::KeyUp, Key::Ctrl, 0, ""},
        {6, Kind::KeyDown, Key::MouseRight, 0, ""}, {6, Kind::KeyUp, Key::MouseRight, 0, ""},
        {7, Kind::Wheel, Key::Enter, -3, ""},       {8, Kind::Text, Key::Enter, 0, "春日 ひより"},
        {9, Kind::Text, Key::Enter, 0, ""},         {9, Kind::TextCancel, Key::Enter, 0, ""},
    };
    ASSERT_EQ(script.Events().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const ScriptedEvent& event = script.Events()[i];
        EXPECT_EQ(event.frame, expected[i].frame);
        EXPECT_EQ(event.kind, expected[i].kind);
        // Enter in the wheel and text rows only fills the column, so the key is compared for key
        // events alone.
        if (event.kind == Kind::KeyDown || event.kind == Kind::KeyUp) {
            EXPECT_EQ(event.key, expected[i].key);
        }
        EXPECT_EQ(event.notches, expected[i].notches);
        EXPECT_EQ(event.text, expected[i].text);
    }

    // The names of what the game does with a key are those keys.
    const struct {
        const char* name;
        Key key;
    } aliases[] = {{"decide", Key::Enter},     {"space", Key::Space}, {"cancel", Key::Escape},
                   {"auto", Key::A},           {"hide", Key::H},      {"voice", Key::V},
                   {"pagedown", Key::PageDown}};
    for (const auto& alias : aliases) {
        // The same script is parsed anew for each name. Event 0 is the right one only because the
        // previous round's events are gone.
        ASSERT_TRUE(script.Parse(std::string("1 key ") + alias.name + " down", &error)) << alias.name;
        EXPECT_EQ(script.Events().at(0).key, alias.key) << alias.name;
    }
}

TEST(InputScriptTest, RejectsMalformedLinesNamingTheLine) {
    // Each text must fail with a message containing the given fragment. Frame 0 is refused, so
    // frames count from 1, and the blank first line in one case shows that empty lines are counted
    // too. Key names are case-sensitive: "enter" is known, "Enter" is not. The last three cases
    // are a lead byte with nothing after it, an overlong form of '/' and an encoded surrogate,
    // none of which is valid UTF-8.
    const struct {
        const char* text;
        const char* mentions;
    } cases[] = {
        {"0 began 1 1", "line 1"},
        {"x began 1 1", "line 1"},
        {"1 pressed 1 1", "unknown event 'pressed'"},
        {"\n1 began 1", "line 2"},
        {"1 began one 1", "numbers"},
        {"1 began 1 1 -1", "ID"},
        {"1 began nan 1", "numbers"},
        {"1 background 3 4", "takes nothing more"},
        {"1", "missing event"},
        {"1 key", "NAME"},
        {"1 key f1", "unknown key 'f1'"},
        {"1 key Enter", "unknown key 'Enter'"},
        {"1 key backlog", "the wheel"},
        {"1 key enter pressed", "'down' or 'up'"},
        {"1 key enter down up", "NAME"},
        {"1 wheel", "notches"},
        {"1 wheel 0", "other than 0"},
        {"1 wheel 1.5", "whole number"},
        {"1 text-cancel now", "takes nothing more"},
        {"1 text caf\xC3", "not UTF-8"},
        {"1 text \xC0\xAF", "not UTF-8"},
        {"1 text \xED\xA0\x80", "not UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh script and message for each case, so an earlier error text cannot satisfy a
        // later check.
        InputScript script;
        std::string error;
        EXPECT_FALSE(script.Parse(c.text, &error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
    InputScript script;
    std::string error;
    // A file that cannot be opened has to fail with a message too, not load as an empty script.
    EXPECT_FALSE(script.Load("/nonexistent/touches.txt", &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace host
