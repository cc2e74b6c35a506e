/*
 * Checks where a setting's value comes from: an override wins over the environment, which wins
 * over the built-in default. Overrides and environment are shared by the whole process, so the
 * fixture clears both after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/Settings.h"

namespace rinto {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    void TearDown() override {
        Settings::ResetOverrides();
        unsetenv("RINTO_SET_SERVER_URL");
    }
};

TEST_F(SettingsTest, OverrideBeatsEnvironmentBeatsDefault) {
    const std::string builtIn = Settings::Get("server-url");
    EXPECT_FALSE(builtIn.empty());
    setenv("RINTO_SET_SERVER_URL", "http://env/", 1);
    EXPECT_EQ(Settings::Get("server-url"), "http://env/");
    // The environment variable is still set here, so the new value proves that the override wins.
    EXPECT_TRUE(Settings::ParseOverride("server-url=http://flag/"));
    EXPECT_EQ(Settings::Get("server-url"), "http://flag/");
    Settings::ResetOverrides();
    unsetenv("RINTO_SET_SERVER_URL");
    EXPECT_EQ(Settings::Get("server-url"), builtIn);
}

TEST_F(SettingsTest, RejectsUnknownAndMalformed) {
    // A value may be empty but a name may not, the equals sign is required, and unknown names are
    // refused.
    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {
        {"server-url=x", true}, {"server-url=", true}, {"no-such-setting=1", false},
        {"=value", false},      {"server-url", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Settings::ParseOverride(c.text), c.accepted);
    }
    EXPECT_EQ(Settings::Get("no-such-setting"), "");
}

TEST_F(SettingsTest, BooleanForms) {
    for (const char* yes : {"1", "true", "yes", "on"}) {
        Settings::Override("test-build", yes);
        EXPECT_TRUE(Settings::GetBool("test-build")) << yes;
    }
    // A number other than 1 does not count as true.
    for (const char* no : {"0", "false", "", "2"}) {
        Settings::Override("test-build", no);
        EXPECT_FALSE(Settings::GetBool("test-build")) << no;
    }
}

}  // namespace
}  // namespace rinto
