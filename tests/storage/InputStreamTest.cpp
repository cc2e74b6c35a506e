/*
 * Runs file-backed and memory-backed input streams through the same reads, so that code written
 * against InputStream can take either. The agreement test writes one generated buffer into an
 * archive, mounts it, and wraps the same buffer in a memory stream. A single script then drives
 * both through the base class. The edge test works on each concrete type alone, covering a missing
 * file, a closed stream, seeks past the end and an empty buffer.
 */
#include <gtest/gtest.h>

#include <memory>

#include "storage/FileInputStream.h"
#include "storage/MemoryInputStream.h"
#include "storage/StorageFixture.h"

namespace rinto {
namespace {

using test::Pattern;

class InputStreamTest : public test::StorageFixture {};

// The same script of seeks and reads must give the same bytes from either stream.
TEST_F(InputStreamTest, FileAndMemoryStreamsAgree) {
    // 1049353 bytes. The first two steps consume 100 + 1048576, which leaves the 677 that the
    // third step expects when it asks for 1000.
    const std::vector<u8> data = Pattern((1 << 20) + 777, 3);
    Build("s", {{"/voice.ogg", data}});
    Mount({{"s", 0}});
    struct Step {
        int seek;  // -1: no seek
        u32 len;
        u32 expectedBytes;
        bool eosAfter;
    } steps[] = {
        {-1, 100, 100, false},
        {-1, 1 << 20, 1 << 20, false},  // crosses a slice boundary
        {-1, 1000, 677, true},          // short at the end
        {-1, 10, 0, true},
        {5, 10, 10, false},
        {int(data.size()) - 1, 10, 1, true},
    };
    std::vector<std::unique_ptr<InputStream>> streams;
    streams.push_back(std::make_unique<FileInputStream>("/voice.ogg"));
    streams.push_back(std::make_unique<MemoryInputStream>(data.data(), u32(data.size())));
    for (auto& stream : streams) {
        SCOPED_TRACE(stream.get() == streams[0].get() ? "file" : "memory");
        EXPECT_EQ(stream->Size(), data.size());
        // The test's own offset into the data, kept apart from the stream so that a wrong internal
        // position shows up as differing bytes.
        u32 position = 0;
        for (const Step& step : steps) {
            SCOPED_TRACE(testing::Message() << "seek " << step.seek << " read " << step.len);
            if (step.seek >= 0) {
                // The seek to 5 comes when the stream is already at its end, so it also checks
                // that seeking back clears the end state.
                stream->Seek(u32(step.seek));
                position = u32(step.seek);
            }
            std::vector<u8> out(step.len);
            const u32 bytes = stream->Read(out.data(), step.len);
            // Fatal, because the comparison below uses this count as its range; a larger count
            // would run past both buffers.
            ASSERT_EQ(bytes, step.expectedBytes);
            EXPECT_TRUE(std::equal(out.begin(), out.begin() + bytes, data.begin() + position));
            position += bytes;
            EXPECT_EQ(stream->IsEOS(), step.eosAfter);
        }
    }
}

TEST_F(InputStreamTest, EdgesOfBothStreams) {
    Build("s", {{"/f", Pattern(10, 1)}});
    Mount({{"s", 0}});
    u8 out[16];
    {
        FileInputStream missing("/nope");
        EXPECT_FALSE(missing.IsOpen());
        EXPECT_EQ(missing.Size(), 0u);
        EXPECT_EQ(missing.Read(out, sizeof(out)), 0u);
        EXPECT_TRUE(missing.IsEOS());
    }
    {
        FileInputStream stream("/f");
        stream.Seek(50);  // stored; the read clamps
        EXPECT_EQ(stream.Read(out, sizeof(out)), 0u);
        stream.Close();
        // Size falls from 10 to 0 on Close, and reading a closed stream gives no bytes rather than
        // failing.
        EXPECT_EQ(stream.Size(), 0u);
        EXPECT_EQ(stream.Read(out, sizeof(out)), 0u);
    }
    {
        const u8 bytes[4] = {1, 2, 3, 4};
        MemoryInputStream stream(bytes, 4);
        stream.Seek(9);
        // A seek beyond the buffer reports the end at once, before any read.
        EXPECT_TRUE(stream.IsEOS());
        EXPECT_EQ(stream.Read(out, 4), 0u);
        MemoryInputStream empty(nullptr, 0);
        EXPECT_TRUE(empty.IsEOS());
        EXPECT_EQ(empty.Read(out, 4), 0u);
    }
}

}  // namespace
}  // namespace rinto
