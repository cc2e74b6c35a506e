// The movie room over a small scenario: where it answers touches, a movie the scenario lacks,
// a movie that cannot be played (the cover comes and goes and the room takes input again), and
// the way back.
#include <gtest/gtest.h>

#include <memory>

#include "ExtrasFixture.h"
#include "SystemSoundProbe.h"
#include "ui/MovieMode.h"
#include "ui/MovieModeViewer.h"
#include "ui/OmakeMode.h"

namespace rinto::test {
namespace {

// Drives a MovieMode frame by frame with simulated taps and keys and reads its state back through
// getters. Make writes a scenario with the wanted number of movie entries, loads it, puts the room
// in the fixture's scene_ and runs frames until it has started, so a test can tap straight away.
// scene_ owns the room, and the references from Make and Room last only until scene_ is replaced.
class MovieModeTest : public ExtrasFixture {
protected:
    // `movies` entries in the movie table; none of them has a file.
    MovieMode& Make(int movies) {
        tool::snr::SnrWriter writer;
        writer.Emit8(0);
        for (int i = 0; i < movies; ++i) writer.AddMovie("mv" + std::to_string(i), -1, -1);
        LoadScript(writer);
        scene_ = std::make_unique<MovieMode>();
        MovieMode& room = Room();
        // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and Make must
        // return a reference.
        EXPECT_TRUE(RunUntil([&] { return room.IsStarted(); }));
        return room;
    }
    MovieMode& Room() { return static_cast<MovieMode&>(*scene_); }
    // The centre of item i's thumbnail.
    static Point Item(int i) { return Point(48 + 535 * i + 138 + 128, 208 + 190 + 192); }
};

TEST_F(MovieModeTest, ThumbnailsAndTheBackButtonAnswerTouches) {
    MovieMode& room = Make(3);
    struct Case {
        int x, y, area, item;
    };
    // Item 0 answers from x 186 to 441 and y 398 to 781, so its thumbnail is 256 by 384 with both
    // edges included. One pixel to the left, at x 185, the touch still belongs to the list but to
    // no item, hence -1.
    const Case cases[] = {
        {48 + 138, 208 + 190, MovieMode::kAreaList, 0},
        {48 + 138 + 255, 208 + 190 + 383, MovieMode::kAreaList, 0},
        {48 + 137, 500, MovieMode::kAreaList, -1},
        {48 + 535 * 2 + 200, 500, MovieMode::kAreaList, 2},
        {1744, 28, MovieMode::kAreaBack, -1},
        {1855, 139, MovieMode::kAreaBack, -1},
        {960, 1000, MovieMode::kAreaNone, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(room.GetTouchMenu(c.x, c.y), c.area);
        if (c.area == MovieMode::kAreaList) {
            EXPECT_EQ(room.GetTouchItem(c.x, c.y), c.item);
        }
    }
}

TEST_F(MovieModeTest, AMovieTheScenarioLacksPlaysTheErrorSoundAndTheRoomStays) {
    SystemSoundProbe error(SYSSE_ERROR);
    MovieMode& room = Make(1);
    // The scenario holds one movie, yet the third place still takes the tap: the focus ends on 2
    // while no viewer is made.
    TapAt(touch_, Item(2), [this] { Frame(); });
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(error.Plays(), 1u);
    EXPECT_EQ(room.GetViewer(), nullptr);
    EXPECT_EQ(room.GetFocus(), 2);
    EXPECT_FALSE(room.IsExiting()) << "input again";
}

TEST_F(MovieModeTest, AMovieThatCannotPlayShowsTheCoverThenGivesTheRoomBack) {
    MovieMode& room = Make(3);
    TapAt(touch_, Item(1), [this] { Frame(); });
    ASSERT_TRUE(RunUntil([&] { return room.GetViewer() != nullptr; }, 5));
    EXPECT_TRUE(room.IsExiting()) << "the room's input waits for the viewer";
    int frames = 0;
    // The cap of 200 frames turns a viewer that never goes away into a failed check below instead
    // of an endless loop.
    while (room.GetViewer() && frames < 200) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(room.GetViewer(), nullptr);
    EXPECT_GE(frames, 2 * static_cast<int>(MovieMode::Viewer::kCoverFrames)) << "the cover comes and goes";
    EXPECT_FALSE(room.IsExiting());
    EXPECT_EQ(room.GetFocus(), 1);
    Press(host::Key::Right);
    EXPECT_EQ(room.GetFocus(), 2);
}

TEST_F(MovieModeTest, LeavingReturnsToTheMoviePanel) {
    Make(3);
    // The middle of the back button, which spans x 1744 to 1855 and y 28 to 139.
    Tap(1800, 84);
    Frame();
    ASSERT_TRUE(g_nextScene);
    std::unique_ptr<Scene> hub(g_nextScene());
    auto* omake = dynamic_cast<OmakeMode*>(hub.get());
    ASSERT_NE(omake, nullptr);
    EXPECT_EQ(omake->GetCursor(), OmakeMode::TYPE_MOVIE);
}

}  // namespace
}  // namespace rinto::test
