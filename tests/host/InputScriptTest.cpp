#include "host/InputScript.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(InputScriptTest, ParsesTouchesAndStateChangesInFrameOrder) {
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse("# a tap, then a drag with a second finger\n"
                             "5 ended 10 20\n"
                             "3 began 10.5 20\n"
                             "\n"
                             "5 moved 1 2 1   # same frame: file order kept\n"
                             "9 background\n"
                             "12 foreground\n",
                             &error))
        << error;
    ASSERT_EQ(script.Events().size(), 5u);
    const ScriptedEvent& first = script.Events()[0];
    EXPECT_EQ(first.frame, 3);
    EXPECT_EQ(first.phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(first.x, 10.5f);
    EXPECT_EQ(script.Events()[1].phase, TouchPhase::Ended);
    EXPECT_EQ(script.Events()[2].id, 1);
    EXPECT_EQ(script.Events()[3].kind, ScriptedEvent::Kind::Background);
    EXPECT_EQ(script.Events()[4].kind, ScriptedEvent::Kind::Foreground);

    EXPECT_TRUE(script.Take(2).empty());
    EXPECT_EQ(script.Take(3).size(), 1u);
    // Frames skipped over deliver their events with the next call.
    EXPECT_EQ(script.Take(10).size(), 3u);
    EXPECT_FALSE(script.Finished());
    EXPECT_EQ(script.Take(12).size(), 1u);
    EXPECT_TRUE(script.Finished());
}

TEST(InputScriptTest, RejectsMalformedLinesNamingTheLine) {
    const struct {
        const char* text;
        const char* mentions;
    } cases[] = {
        {"0 began 1 1", "line 1"},
        {"x began 1 1", "line 1"},
        {"1 pressed 1 1", "unknown phase"},
        {"\n1 began 1", "line 2"},
        {"1 began one 1", "numbers"},
        {"1 began 1 1 -1", "ID"},
        {"1 began nan 1", "numbers"},
        {"1 background 3 4", "no coordinates"},
        {"1", "missing phase"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        InputScript script;
        std::string error;
        EXPECT_FALSE(script.Parse(c.text, &error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
    InputScript script;
    std::string error;
    EXPECT_FALSE(script.Load("/nonexistent/touches.txt", &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace host
