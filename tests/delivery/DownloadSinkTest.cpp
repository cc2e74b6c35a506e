/*
 * Checks that the sink puts the pieces it is given on disk in order, returns the SHA-256 of those
 * bytes when closed, and passes on the system's errno when opening or writing fails.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "base/SHA256.h"
#include "delivery/DownloadFixture.h"
#include "delivery/DownloadSink.h"

namespace rinto::test {
namespace {

// More than the queue holds, in pieces of odd sizes, so the writer waits for the hash.
TEST(DownloadSinkTest, WritesEveryPieceInOrderAndHashesWhatItWrote) {
    const TempDir dir("rinto-sink");
    const std::string path = (dir / "file.rom").string();
    std::string bytes;
    // Length and letter both change with i, so pieces written in the wrong order would alter the
    // file.
    for (size_t i = 0; bytes.size() < 3 * DownloadSink::kMaxQueuedBytes; ++i) {
        bytes += std::string(1 + i % 70000, char('a' + i % 26));
    }
    DownloadSink sink;
    ASSERT_TRUE(sink.Open(path));
    // Pieces grow 1, 8, 57, 400 and so on, staying at or below 300001; the last one is cut to what
    // remains.
    for (size_t done = 0, piece = 1; done < bytes.size(); done += piece, piece = piece * 7 % 300001 + 1) {
        piece = std::min(piece, bytes.size() - done);
        ASSERT_TRUE(sink.Write(reinterpret_cast<const u8*>(bytes.data()) + done, piece));
    }
    std::string digest;
    ASSERT_TRUE(sink.Close(digest));
    EXPECT_EQ(ReadText(path), bytes);
    SHA256 sha;
    sha.Update(bytes.data(), bytes.size());
    EXPECT_EQ(digest, SHA256::ToHex(sha.Finish()));
}

TEST(DownloadSinkTest, RefusesAnExistingFileAndReportsTheWritesErrno) {
    const TempDir dir("rinto-sink");
    const std::string path = (dir / "file.rom").string();
    WriteText(path, "planted");
    DownloadSink existing;
    EXPECT_FALSE(existing.Open(path));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ReadText(path), "planted");

    DownloadSink sink;
    // The fault goes by file offset: the first ten bytes start at 0 and pass, the next start at 10
    // and fail.
    sink.SetFault([](u64 offsetBytes) { return offsetBytes >= 10 ? ENOSPC : 0; });
    ASSERT_TRUE(sink.Open((dir / "other.rom").string()));
    const u8 piece[10] = {};
    EXPECT_TRUE(sink.Write(piece, 10));
    errno = 0;
    EXPECT_FALSE(sink.Write(piece, 10));
    EXPECT_EQ(errno, ENOSPC);
}

}  // namespace
}  // namespace rinto::test
