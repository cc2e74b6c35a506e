/*
 * Runs DesktopMovie on a scripted player, so that the pictures, their sizes and the updates
 * without one are chosen by each test. A movie's Update asks the player for a picture, the player
 * uploads it into the texture the movie handed over in its options, and the movie copies it into
 * one of its own frame textures, which the tests read back. The tests also check that GL state
 * survives the copy and that suspend and resume events pass from the bus to the player. The movie
 * must be destroyed before the bus and the counters it points to.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "graphics/RenderFixture.h"
#include "graphics/RenderTexture.h"
#include "host/EventBus.h"
#include "host/movie/MovieDecoder.h"
#include "host/movie/MovieFrameTexture.h"
#include "sound/DesktopMovie.h"
#include "sound/MovieFixture.h"

namespace rinto {
namespace {

// One update of the scripted player: whether a picture comes, its size, its top and bottom
// halves, and the size it reports (-1: its own).
struct Delivery {
    bool fresh = true;
    int width = 64;
    int height = 32;
    uint32_t top = 0xFFFF0000;
    uint32_t bottom = 0xFF0000FF;
    int reportedWidth = -1;
    int reportedHeight = -1;
};

// Plays a script instead of a movie, into the texture the movie gives it, as the real player does.
class ScriptedPlayer final : public host::MoviePlayer {
public:
    // The counters belong to the test and must outlive the player, which keeps pointers to them.
    ScriptedPlayer(const Options& options, std::vector<Delivery> script, int* suspends, int* resumes)
        : texture_(options.texture, options.external),
          script_(std::move(script)),
          suspends_(suspends),
          resumes_(resumes) {}

    bool IsPreparing() override { return false; }
    bool IsPlaying() override { return started_; }
    int64_t GetTime() override { return 0; }
    void Start() override { started_ = true; }
    void Stop() override { started_ = false; }
    void Suspend() override { ++*suspends_; }
    void Resume() override { ++*resumes_; }
    // Reports 0 x 0 until the first picture has been uploaded.
    void GetVideoSize(int* size) override {
        size[0] = size_[0];
        size[1] = size_[1];
    }
    // Returns true and fills the matrix only when a picture was uploaded. Each call uses up one
    // script entry, also one without a picture; after the last entry there are no more pictures.
    bool UpdateTexture(float* matrix) override {
        if (next_ >= script_.size()) return false;
        const Delivery& d = script_[next_++];
        if (!d.fresh) return false;
        host::MovieFrame frame;
        frame.width = d.width;
        frame.height = d.height;
        for (int y = 0; y < d.height; ++y) {
            // Row 0 is the top of the picture: at height 32, rows 0 to 15 take the top colour and
            // 16 to 31 the bottom one.
            const uint32_t argb = y < d.height / 2 ? d.top : d.bottom;
            for (int x = 0; x < d.width; ++x) {
                // From ARGB to the byte order R, G, B, A: 0xFFFF0000 becomes 255, 0, 0, 255. Alpha
                // is always opaque.
                frame.rgba.insert(frame.rgba.end(),
                                  {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), 255});
            }
        }
        if (!texture_.Upload(frame)) return false;
        // A reported 0 is kept as a real answer, since just negative values stand for the
        // picture's own size.
        size_[0] = d.reportedWidth >= 0 ? d.reportedWidth : d.width;
        size_[1] = d.reportedHeight >= 0 ? d.reportedHeight : d.height;
        // Column by column, as GL reads it, this maps t to 1 - t, so 0.25 becomes 0.75. The movie
        // has to apply it for the picture to come out upright.
        const float flip[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1};
        std::memcpy(matrix, flip, sizeof(flip));
        return true;
    }
    unsigned ReadAudio(int16_t*, unsigned) override { return 0; }

private:
    host::MovieFrameTexture texture_;
    std::vector<Delivery> script_;
    size_t next_ = 0;
    int size_[2] = {0, 0};
    bool started_ = false;
    int* suspends_;
    int* resumes_;
};

class DesktopMovieTest : public test::RenderFixture {
protected:
    static void SetUpTestSuite() { RenderFixture::SetUpTestSuite(); }
    static void TearDownTestSuite() { RenderFixture::TearDownTestSuite(); }
    // The movie goes first, before the render fixture it draws with is torn down.
    void TearDown() override {
        movie_.reset();
        RenderFixture::TearDown();
    }

    DesktopMovie& Make(std::vector<Delivery> script) {
        DesktopMovie::Options options;
        options.events = &events_;
        // The script is captured by value because the movie keeps this function beyond the call of
        // Make. The options come from the movie and carry the texture to upload into.
        options.createPlayer = [this, script](const host::MoviePlayer::Source&,
                                              const host::MoviePlayer::Options& o) {
            return std::make_unique<ScriptedPlayer>(o, script, &suspends_, &resumes_);
        };
        movie_ = std::make_unique<DesktopMovie>("/movie/scripted.mp4", options);
        return *movie_;
    }

    // The frame texture's pixel at (x, y), y down from the top of the picture.
    uint32_t FramePixel(unsigned texture, int x, int y) {
        // The size is fixed, so this fits only 64 x 32 textures, which the frame textures and the
        // render targets here are.
        const std::vector<uint8_t> rgba = test::ReadTexture(texture, 64, 32);
        const uint8_t* p = &rgba[(size_t(y) * 64 + size_t(x)) * 4];
        // Back to ARGB, to compare with the colours of a Delivery.
        return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }

    // Every case with the external-image copy and with the plain-texture one (its program broken).
    template <typename Body>
    void ForBothCopies(Body body) {
        for (bool external : {true, false}) {
            SCOPED_TRACE(external ? "external image" : "plain texture");
            if (!external) {
                // The shaders are built again with a source that cannot compile, which makes
                // movies created after this use the plain-texture copy.
                Shaders::Finalize();
                Shaders::SetSourceOverride("android_movie_frag", "#version 100\nnot a shader\n");
                {
                    test::LogCapture quiet;
                    Shaders::Initialize();
                }
                // Cleared at once, so that the next Initialize builds the real program.
                Shaders::SetSourceOverride("android_movie_frag", nullptr);
            }
            // A failed ASSERT in the body returns only from the body, so the shaders are still
            // restored below.
            body(external);
            if (!external) {
                // The movie made with the broken program must not be left over when the real
                // shaders come back for the tests that follow.
                movie_.reset();
                Shaders::Finalize();
                ASSERT_TRUE(Shaders::Initialize());
            }
        }
    }

    // Declared before movie_ and therefore destroyed after it, as are the counters.
    host::EventBus events_;
    int suspends_ = 0;
    int resumes_ = 0;
    std::unique_ptr<DesktopMovie> movie_;
};

TEST_F(DesktopMovieTest, CopiesEachNewPictureIntoTheOtherFrameTexture) {
    const uint32_t red = 0xFFFF0000, blue = 0xFF0000FF, green = 0xFF00FF00, yellow = 0xFFFFFF00;
    Delivery none;
    none.fresh = false;
    Delivery first;
    Delivery second;
    second.top = green;
    second.bottom = yellow;
    Delivery smaller = second;
    smaller.width = 32;
    smaller.height = 16;
    Delivery sizeless = first;
    sizeless.reportedWidth = 0;
    sizeless.reportedHeight = 0;
    // The vectors have one entry for each update. The colours are all opaque, so 0 is free to mean
    // no texture.
    struct Case {
        const char* name;
        std::vector<Delivery> script;
        // After each update: how many pictures were copied, and the top and bottom colours of the
        // newest (0 for no texture yet).
        std::vector<int> copied;
        std::vector<uint32_t> tops;
        std::vector<uint32_t> bottoms;
    } cases[] = {
        {"no picture yet", {none, none}, {0, 0}, {0, 0}, {0, 0}},
        {"two pictures in two updates", {first, second}, {1, 2}, {red, green}, {blue, yellow}},
        {"a picture between two updates without one",
         {none, first, none},
         {0, 1, 1},
         {0, red, red},
         {0, blue, blue}},
        // Scaled into the storage of the first size, not into a new one.
        {"a smaller picture after the first", {first, smaller}, {1, 2}, {red, green}, {blue, yellow}},
        {"a first picture of unknown size", {sizeless, first}, {0, 1}, {0, red}, {0, blue}},
    };
    ForBothCopies([&](bool external) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            DesktopMovie& movie = Make(c.script);
            // Without this check a fallback that did not happen would go unnoticed, and the same
            // copy would be tested twice.
            ASSERT_EQ(movie.IsExternal(), external);
            movie.Start();
            unsigned previous = 0;
            for (size_t i = 0; i < c.script.size(); ++i) {
                SCOPED_TRACE(i);
                movie.Update();
                EXPECT_EQ(movie.GetFrameCount(), c.copied[i]);
                const unsigned texture = movie.GetTexture();
                if (c.tops[i] == 0) {
                    EXPECT_EQ(texture, 0u);
                    continue;
                }
                ASSERT_NE(texture, 0u);
                // Compared only when this update copied a picture and there was one before it.
                // With counts 1 then 2 the texture must change.
                if (i > 0 && c.copied[i] != c.copied[i - 1] && previous != 0) {
                    EXPECT_NE(texture, previous);
                }
                previous = texture;
                // Whole rows at 64 x 32: the far corner shows the picture even when it was smaller.
                EXPECT_PRED3(Near, FramePixel(texture, 1, 1), c.tops[i], 2) << Hex(FramePixel(texture, 1, 1));
                // Pixel (62, 30) lies one in from the last column and row, so a picture copied
                // without scaling to the full storage would miss it.
                EXPECT_PRED3(Near, FramePixel(texture, 62, 30), c.bottoms[i], 2)
                    << Hex(FramePixel(texture, 62, 30));
            }
            // Reading the error also clears it, so each case answers for its own calls.
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        }
    });
}

TEST_F(DesktopMovieTest, RenderDrawsTheNewestPictureUprightOverTheViewportAndNothingBefore) {
    RenderTexture target(64, 32);
    DesktopMovie& movie = Make({Delivery()});
    movie.Start();
    target.ClearBits(0xFF808080);
    BindTarget(target);
    // No update has been made yet, so the grey must stay.
    movie.Render();
    EXPECT_EQ(FramePixel(target.GetTexture(), 5, 5), 0xFF808080u);
    movie.Update();
    BindTarget(target);
    glViewport(0, 0, 64, 32);
    movie.Render();
    // Rows 2 and 29 are far from the colour edge at row 16; an upside-down picture would swap red
    // and blue.
    EXPECT_PRED3(Near, FramePixel(target.GetTexture(), 5, 2), 0xFFFF0000u, 2);
    EXPECT_PRED3(Near, FramePixel(target.GetTexture(), 5, 29), 0xFF0000FFu, 2);
}

TEST_F(DesktopMovieTest, TheCopyLeavesTheCallersFramebufferAndViewport) {
    RenderTexture target(64, 32);
    DesktopMovie& movie = Make({Delivery()});
    movie.Start();
    BindTarget(target);
    // A viewport unlike the picture's 64 x 32, so that one left behind by the copy shows.
    glViewport(3, 4, 20, 10);
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    movie.Update();
    // If nothing had been copied, the comparisons below would prove nothing.
    ASSERT_EQ(movie.GetFrameCount(), 1);
    GLint after = 0;
    GLint viewport[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &after);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(after, framebuffer);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{3, 4, 20, 10}));
}

TEST_F(DesktopMovieTest, SuspendAndResumeReachThePlayerUntilTheMovieIsGone) {
    // The script is empty because only the events matter.
    Make({});
    events_.Dispatch("suspend");
    events_.Dispatch("resume");
    // The second resume makes the counts differ, so swapped handlers would give 2 and 1 instead of
    // 1 and 2.
    events_.Dispatch("resume");
    EXPECT_EQ(suspends_, 1);
    EXPECT_EQ(resumes_, 2);
    movie_.reset();
    // A listener left on the bus would call into a destroyed movie.
    EXPECT_EQ(events_.ListenerCount("suspend"), 0u);
    EXPECT_EQ(events_.ListenerCount("resume"), 0u);
}

}  // namespace
}  // namespace rinto
