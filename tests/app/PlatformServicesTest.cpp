/*
 * Checks what the platform services answer after the host has been configured with a data
 * directory, and what matrices Scaling builds around a pivot. Configure and the settings overrides
 * act on process-wide state, so the service tests configure for themselves before they query, and
 * TearDown drops the overrides. The fixture supplies the folder path; creating the folder is left
 * to Configure. The scaling test needs no fixture, since it only maps points through the returned
 * matrix.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/Application.h"
#include "app/PlatformServices.h"
#include "base/Point.h"
#include "base/Rect.h"
#include "base/Settings.h"
#include "host/AppServices.h"
#include "host/Files.h"

namespace rinto {
namespace {

class PlatformServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("rinto-services-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                    "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The name is built from the seed and the test name, so it can recur in a later run; a
        // leftover metadata.txt would break the check for an absent file.
        std::filesystem::remove_all(dataDir_);
    }
    void TearDown() override {
        Settings::ResetOverrides();
        std::filesystem::remove_all(dataDir_);
    }
    std::filesystem::path dataDir_;
};

TEST_F(PlatformServicesTest, DirectoriesLiveUnderTheDataDirectoryAndExist) {
    EXPECT_TRUE(host::AppServices::Configure(dataDir_.string(), false));
    const std::string base = dataDir_.string() + "/";
    EXPECT_EQ(host::Files::WritablePath(), base);
    struct Case {
        std::string (*get)();
        const char* name;
    } cases[] = {{GetDocumentDir, "Documents/"}, {GetCachesDir, "Caches/"}, {GetTemporaryDir, "tmp/"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.get(), base + c.name);
        // The getter has already run here, so this holds whether the folder is made by Configure
        // or on first request.
        EXPECT_TRUE(std::filesystem::is_directory(base + c.name));
    }
    EXPECT_FALSE(GetAppVersion().empty());

    // A data directory that cannot exist is reported, so that the player can refuse to run.
    const std::string file = base + "plain-file";
    // An ordinary file occupies the path, so neither it nor anything below it can become a
    // directory. The last Configure shows that a failure does not stick.
    FILE* handle = std::fopen(file.c_str(), "w");
    ASSERT_NE(handle, nullptr);
    std::fclose(handle);
    EXPECT_FALSE(host::AppServices::Configure(file, false));
    EXPECT_FALSE(host::AppServices::Configure(file + "/below", false));
    EXPECT_TRUE(host::AppServices::Configure(dataDir_.string(), false));
}

TEST_F(PlatformServicesTest, MetadataFileAndTestBuildSwitchTheAnswers) {
    host::AppServices::Configure(dataDir_.string(), false);
    EXPECT_EQ(GetMetadata("store"), "") << "no file yet";
    {
        FILE* file = std::fopen((dataDir_ / "metadata.txt").c_str(), "w");
        ASSERT_NE(file, nullptr);
        // The value starts after the first equals sign, so channel=beta=2 yields beta=2, and
        // spaces around the sign are dropped. The file appears after a lookup and without a new
        // Configure, so the earlier empty answer must not be kept.
        std::fputs("# comment\nstore = desktop\nbroken line\nchannel=beta=2\n", file);
        std::fclose(file);
    }
    EXPECT_EQ(GetMetadata("store"), "desktop");
    EXPECT_EQ(GetMetadata("channel"), "beta=2");
    EXPECT_EQ(GetMetadata("missing"), "");
    EXPECT_EQ(GetMetadata(nullptr), "");

    // Both addresses are set, which leaves the test-build flag alone to decide between them.
    Settings::Override("server-url", "http://release.example/");
    Settings::Override("test-server-url", "http://test.example/");
    EXPECT_FALSE(IsTestVersion());
    EXPECT_EQ(GetServerURL(), "http://release.example/");
    host::AppServices::Configure(dataDir_.string(), true);
    EXPECT_TRUE(IsTestVersion());
    EXPECT_EQ(GetServerURL(), "http://test.example/");
    host::AppServices::Configure(dataDir_.string(), false);
}

TEST(ScalingTest, ZoomsAboutThePivot) {
    // The expected scale is 1 - 0.05 * amount: 2 gives 0.9 and -4 gives 1.2. The rectangle's pivot
    // is its origin plus anchor times size: 100 + 0.5 * 400 = 300 and 200 + 1 * 300 = 500.
    struct Case {
        Matrix matrix;
        float centreX, centreY, scale;
    } cases[] = {
        {Scaling(Point(100, 50), 2), 100, 50, 0.9f},
        {Scaling(Point(0, 0), -4), 0, 0, 1.2f},
        {Scaling(Rect(100, 200, 400, 300), 1, Point(0.5f, 1.0f)), 300, 500, 0.95f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.centreX << ", " << c.centreY);
        // Row vector (x, y, 0, 1) times the matrix.
        auto apply = [&](float x, float y, float* outX, float* outY) {
            *outX = x * c.matrix[0] + y * c.matrix[4] + c.matrix[12];
            *outY = x * c.matrix[1] + y * c.matrix[5] + c.matrix[13];
        };
        float x = 0;
        float y = 0;
        // The pivot must map to itself, so the translation has to make up for the scale: in the
        // first case x is 100 * 0.9 + 10 = 100.
        apply(c.centreX, c.centreY, &x, &y);
        EXPECT_NEAR(x, c.centreX, 1e-3);
        EXPECT_NEAR(y, c.centreY, 1e-3);
        // Unequal offsets of opposite sign expose swapped or mirrored axes; at 0.9 they become 90
        // and -36.
        apply(c.centreX + 100, c.centreY - 40, &x, &y);
        EXPECT_NEAR(x - c.centreX, 100 * c.scale, 1e-3);
        EXPECT_NEAR(y - c.centreY, -40 * c.scale, 1e-3);
        EXPECT_FLOAT_EQ(c.matrix[10], 1.0f);
    }
}

}  // namespace
}  // namespace rinto
