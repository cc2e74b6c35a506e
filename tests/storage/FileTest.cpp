/*
 * Checks the file layer from mounting archives to reading their entries in slices of at most 1
 * MiB. Paths are looked up across a mount table sorted by identifier, where the highest one that
 * has the path wins. A handle takes one request at a time, and requests on different handles take
 * turns slice by slice. Tests that depend on timing hold the first slice with a SliceRecorder, act
 * while it is in flight, then release it and check the order, the byte counts and the wait
 * results. Cancelling, closing and stopping take effect between slices, not inside one.
 */
#include <gtest/gtest.h>

#include <thread>

#include "storage/File.h"
#include "storage/StorageFixture.h"

namespace rinto {
namespace {

using test::Pattern;

class FileTest : public test::StorageFixture {};

// "/shared.txt" is in both archives with different sizes, 10 and 20 bytes, so the size as well as
// the path shows which one was found. The upper-case lookup checks that case is ignored.
TEST_F(FileTest, HigherIdentifierOverridesWhateverTheMountOrder) {
    Build("data0-common", {{"/shared.txt", Pattern(10, 1)}, {"/base-only.txt", Pattern(11, 2)}});
    Build("patch-common", {{"/shared.txt", Pattern(20, 3)}});
    const std::vector<std::vector<File::MountParam>> orders = {
        {{"data0-common", 10}, {"patch-common", 100}},
        {{"patch-common", 100}, {"data0-common", 10}},
    };
    for (const auto& order : orders) {
        SCOPED_TRACE(order.front().name + " first");
        // Restarting empties the mount table, so the second order is not influenced by mounts from
        // the first.
        File::Finalize();
        File::Initialize();
        Mount(order);
        File::ExistInfo info;
        ASSERT_TRUE(File::Exist("/SHARED.txt", info));
        EXPECT_EQ(info.path, Dir() + "patch-common.rom");
        EXPECT_EQ(info.sizeBytes, 20u);
        ASSERT_TRUE(File::Exist("/base-only.txt", info));
        EXPECT_EQ(info.path, Dir() + "data0-common.rom");
        const auto table = File::GetMountTable();
        ASSERT_EQ(table.size(), 2u);
        // The table is sorted by ascending identifier, whichever archive was mounted first.
        EXPECT_EQ(table[0].identifier, 10);
        EXPECT_EQ(table[1].identifier, 100);
    }
}

TEST_F(FileTest, MountingANameTwiceKeepsOneEntryAndRetriesAMissingArchive) {
    // Neither archive exists yet. Mounting still records them with a null archive, and that entry
    // is what a later mount of the same name retries.
    Mount({{"late", 5}, {"other", 3}});
    EXPECT_FALSE(File::Exist("/x.txt"));
    auto table = File::GetMountTable();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[1].name, "late");
    EXPECT_EQ(table[1].archive, nullptr);

    Build("late", {{"/x.txt", Pattern(3, 1)}});
    Mount({{"late", 1}});
    table = File::GetMountTable();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].name, "late");  // re-identified and re-sorted
    EXPECT_EQ(table[0].identifier, 1);
    EXPECT_NE(table[0].archive, nullptr);
    EXPECT_TRUE(File::Exist("/x.txt"));

    // A mounted archive is not reopened: the entry keeps its file.
    auto kept = table[0].archive;
    Mount({{"late", 7}});
    table = File::GetMountTable();
    // Comparing the pointers shows that only the identifier changed; 7 moves the entry behind
    // "other", which has 3.
    EXPECT_EQ(table.back().archive, kept);
    EXPECT_EQ(table.back().identifier, 7);
}

TEST_F(FileTest, ExistReportsTheEntryInTheArchiveFile) {
    const std::vector<u8> data = Pattern(1000, 7);
    Build("movies", {{"/a.bin", Pattern(5, 1)}, {"/m.mp4", data}}, 2048);
    Mount({{"movies", 0}});
    File::ExistInfo info;
    ASSERT_TRUE(File::Exist("/M.MP4", info));
    // The 2048 given to Build is the alignment of entries, so the reported offset must be a
    // multiple of it.
    EXPECT_EQ(info.offsetBytes % 2048, 0u);
    const std::vector<u8> file = test::ReadDiskFile(info.path);
    ASSERT_GE(file.size(), info.offsetBytes + info.sizeBytes);
    // Reads the archive as a plain disk file, to show that offset and size are enough to find the
    // data without a handle.
    EXPECT_TRUE(std::equal(data.begin(), data.end(), file.begin() + long(info.offsetBytes)));
    EXPECT_FALSE(File::Exist("/nothing", info));
    EXPECT_FALSE(File::Exist(nullptr));
}

TEST_F(FileTest, OpenOfAMissingPathLogsAndGivesNull) {
    Mount({{"none", 0}});
    test::LogCapture log;
    EXPECT_EQ(File::_Open("/missing.txt", false), nullptr);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"file open error : /missing.txt\n"});
}

// A null handle and a closed one must give the same neutral answers, so a caller can go through
// its usual read and wait steps without checking first.
TEST_F(FileTest, NullAndClosedHandlesAnswerQuietly) {
    Build("a", {{"/f", Pattern(8, 1)}});
    Mount({{"a", 0}});
    File::Handle* closed = File::_Open("/f", false);
    ASSERT_NE(closed, nullptr);
    File::_Close(closed);
    for (File::Handle* handle : {static_cast<File::Handle*>(nullptr), closed}) {
        EXPECT_EQ(File::_Size(handle), 0u);
        EXPECT_EQ(File::_Seek(handle, 5), 0u);
        EXPECT_EQ(File::_Tell(handle), 0u);
        u8 byte = 0;
        // The read counts as accepted although nothing is delivered.
        EXPECT_TRUE(File::_Read(handle, &byte, 1));
        u32 bytes = 1234;
        EXPECT_EQ(File::_Wait(handle, bytes, false), File::WAIT_DONE);
        // The wait reports done but leaves the byte count as it was, so a caller that reads it
        // must have set it beforehand.
        EXPECT_EQ(bytes, 1234u);
        File::_Cancel(handle);
        File::_Close(handle);
    }
}

TEST_F(FileTest, ReadsInSlicesOfOneMebibyte) {
    const std::vector<u8> data = Pattern(3 << 20, 9);
    Build("big", {{"/three.bin", data}});
    Mount({{"big", 0}});
    test::SliceRecorder recorder;
    File::HandleRef handle("/three.bin", false);
    std::vector<u8> out(data.size());
    u32 bytes = 0;
    EXPECT_EQ(handle.ReadSync(out.data(), u32(out.size()), bytes), File::WAIT_DONE);
    EXPECT_EQ(bytes, data.size());
    EXPECT_TRUE(out == data);
    const auto slices = recorder.Slices();
    ASSERT_EQ(slices.size(), 3u);
    for (const auto& slice : slices) EXPECT_EQ(slice.bytes, File::kSliceBytes);
    // Reading moves the position on by the bytes delivered, here to the end of the file.
    EXPECT_EQ(handle.Tell(), data.size());
}

TEST_F(FileTest, TwoLargeReadsTakeTurns) {
    const std::vector<u8> a = Pattern(3 << 20, 1);
    const std::vector<u8> b = Pattern(3 << 20, 2);
    Build("big", {{"/a.bin", a}, {"/b.bin", b}});
    Mount({{"big", 0}});
    // Without the hold, the first request could run through several slices before the second is
    // queued, and the order checked below would depend on timing.
    test::SliceRecorder recorder(/*holdFirst=*/true);
    File::HandleRef first("/a.bin", false);
    File::HandleRef second("/b.bin", false);
    std::vector<u8> outA(a.size()), outB(b.size());
    ASSERT_TRUE(first.Read(outA.data(), u32(outA.size())));
    recorder.WaitHeld();  // a's first slice is in flight
    ASSERT_TRUE(second.Read(outB.data(), u32(outB.size())));
    u32 bytes = 0;
    // Poll returns at once with the request unfinished, where Wait would block for good because
    // the slice is released further down on this thread.
    EXPECT_EQ(first.Poll(bytes), File::WAIT_PENDING);
    EXPECT_FALSE(first.Read(outA.data(), 1));  // one request at a time
    recorder.Release();
    EXPECT_EQ(first.Wait(bytes), File::WAIT_DONE);
    EXPECT_EQ(bytes, a.size());
    EXPECT_EQ(second.Wait(bytes), File::WAIT_DONE);
    EXPECT_EQ(bytes, b.size());
    EXPECT_TRUE(outA == a);
    EXPECT_TRUE(outB == b);

    const auto slices = recorder.Slices();
    ASSERT_EQ(slices.size(), 6u);
    std::string order;
    const File::Handle* firstSeen = slices[0].handle;
    // The handle of the first slice is called A. Strict alternation means that neither request has
    // to wait for the whole of the other.
    for (const auto& slice : slices) order += slice.handle == firstSeen ? 'A' : 'B';
    EXPECT_EQ(order, "ABABAB");
}

// A synchronous read with nothing queued is read by its caller, and still gives way slice by
// slice to a request queued meanwhile.
TEST_F(FileTest, ASynchronousReadTakesTurnsWithARequestQueuedDuringIt) {
    const std::vector<u8> a = Pattern(3 << 20, 3);
    const std::vector<u8> b = Pattern(3 << 20, 4);
    Build("big", {{"/a.bin", a}, {"/b.bin", b}});
    Mount({{"big", 0}});
    test::SliceRecorder recorder(/*holdFirst=*/true);
    File::HandleRef first("/a.bin", false);
    File::HandleRef second("/b.bin", false);
    std::vector<u8> outA(a.size()), outB(b.size());
    u32 bytesA = 0;
    int resultA = 0;
    // ReadSync blocks until its three slices are read, so it needs a thread of its own while this
    // one queues the second request.
    std::thread reader([&] { resultA = first.ReadSync(outA.data(), u32(outA.size()), bytesA); });
    recorder.WaitHeld();
    ASSERT_TRUE(second.Read(outB.data(), u32(outB.size())));
    recorder.Release();
    // The join has to come before resultA and bytesA are read, since the other thread writes them.
    reader.join();
    u32 bytesB = 0;
    EXPECT_EQ(second.Wait(bytesB), File::WAIT_DONE);
    EXPECT_EQ(resultA, File::WAIT_DONE);
    EXPECT_EQ(bytesA, a.size());
    EXPECT_EQ(bytesB, b.size());
    EXPECT_TRUE(outA == a);
    EXPECT_TRUE(outB == b);
    const auto slices = recorder.Slices();
    ASSERT_EQ(slices.size(), 6u);
    std::string order;
    for (const auto& slice : slices) order += slice.handle == slices[0].handle ? 'A' : 'B';
    EXPECT_EQ(order, "ABABAB");
    EXPECT_TRUE(File::WaitIdle(std::chrono::seconds(5)));
}

TEST_F(FileTest, SeekClampsAndAReadAtTheEndDeliversNothing) {
    Build("a", {{"/f", Pattern(100, 1)}});
    Mount({{"a", 0}});
    File::HandleRef handle("/f", false);
    // A seek beyond the end stops at the size, 100, and returns the position actually reached.
    EXPECT_EQ(handle.Seek(1000), 100u);
    EXPECT_EQ(handle.Tell(), 100u);
    u8 buffer[16];
    u32 bytes = 99;
    // Reading at the end is a success with 0 bytes, not an error, and the 99 must be overwritten.
    EXPECT_EQ(handle.ReadSync(buffer, sizeof(buffer), bytes), File::WAIT_DONE);
    EXPECT_EQ(bytes, 0u);
    EXPECT_EQ(handle.Seek(96), 96u);
    EXPECT_EQ(handle.ReadSync(buffer, sizeof(buffer), bytes), File::WAIT_DONE);
    // From 96 only 4 of the 16 bytes asked for remain, so the request is cut to the end of the
    // entry.
    EXPECT_EQ(bytes, 4u);
}

TEST_F(FileTest, CancelStopsAfterTheSliceInFlight) {
    const std::vector<u8> data = Pattern(3 << 20, 3);
    Build("big", {{"/f", data}});
    Mount({{"big", 0}});
    test::SliceRecorder recorder(true);
    File::HandleRef handle("/f", false);
    std::vector<u8> out(data.size());
    ASSERT_TRUE(handle.Read(out.data(), u32(out.size())));
    recorder.WaitHeld();
    std::thread waiter([&] {
        u32 bytes = 0;
        // The slice in flight is still completed and counted: the wait reports 1 MiB of the 3 MiB
        // along with the cancellation.
        EXPECT_EQ(handle.Wait(bytes), File::WAIT_CANCELLED);
        EXPECT_EQ(bytes, File::kSliceBytes);
    });
    // Cancel has to return while the slice is held, because the release follows it on this same
    // thread.
    handle.Cancel();
    recorder.Release();
    waiter.join();
    EXPECT_EQ(recorder.Slices().size(), 1u);
    // The handle reads again after a cancel.
    u32 bytes = 0;
    // The cancelled request may have moved the position, so the next read starts from a known
    // place.
    handle.Seek(0);
    EXPECT_EQ(handle.ReadSync(out.data(), 10, bytes), File::WAIT_DONE);
    EXPECT_EQ(bytes, 10u);
}

TEST_F(FileTest, CloseWaitsForTheSliceInFlight) {
    Build("big", {{"/f", Pattern(2 << 20, 4)}});
    Mount({{"big", 0}});
    test::SliceRecorder recorder(true);
    auto out = std::make_unique<std::vector<u8>>(2 << 20);
    File::Handle* handle = File::_Open("/f", false);
    ASSERT_TRUE(File::_Read(handle, out->data(), u32(out->size())));
    recorder.WaitHeld();
    // Close blocks until the slice is finished, so it runs on another thread and leaves this one
    // free to release the slice.
    std::thread closer([&] { File::_Close(handle); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    recorder.Release();
    closer.join();
    out.reset();  // only safe because close waited
    // The entry has two slices. Close waits for the one in flight and drops the other, so no later
    // write can reach the freed buffer.
    EXPECT_EQ(recorder.Slices().size(), 1u);
}

TEST_F(FileTest, ArchiveEndingInsideAnEntryFinishesWithTheBytesThatExist) {
    const std::vector<u8> data = Pattern((2 << 20) + 5000, 5);
    Build("cut", {{"/f", data}}, 1);
    File::ExistInfo info;
    Mount({{"cut", 0}});
    ASSERT_TRUE(File::Exist("/f", info));
    const u64 kept = (1 << 20) + 100;  // the file ends 100 bytes into the second slice
    // The archive is mounted while whole and shortened afterwards, so its index still promises 2
    // MiB and 5000 bytes.
    std::filesystem::resize_file(info.path, info.offsetBytes + kept);

    test::LogCapture log;
    File::HandleRef handle("/f", false);
    std::vector<u8> out(data.size());
    u32 bytes = 0;
    // A short file still ends as done. Only the byte count tells the caller that data is missing,
    // so it must be compared with the size asked for.
    EXPECT_EQ(handle.ReadSync(out.data(), u32(out.size()), bytes), File::WAIT_DONE);
    EXPECT_EQ(bytes, kept);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + long(kept), data.begin()));
    ASSERT_EQ(log.Lines().size(), 1u);
    // A result of 0 from rfind with position 0 means that the line starts with this text; the rest
    // of the line is left open.
    EXPECT_EQ(log.Lines()[0].rfind("file read error : ", 0), 0u);

    // An entry that starts past the end of the file delivers nothing, and also ends.
    handle.Seek(u32(kept) + 10);
    EXPECT_EQ(handle.ReadSync(out.data(), 10, bytes), File::WAIT_DONE);
    EXPECT_EQ(bytes, 0u);
}

TEST_F(FileTest, WaitIdleReturnsOnceNothingIsQueuedOrInFlight) {
    const std::vector<u8> data = Pattern(3 << 20, 6);
    Build("a", {{"/f", data}});
    Mount({{"a", 0}});
    // With a zero timeout this can only succeed if the reader is idle already.
    EXPECT_TRUE(File::WaitIdle(std::chrono::milliseconds(0))) << "idle before any read";
    test::SliceRecorder recorder(true);
    File::HandleRef handle("/f", false);
    std::vector<u8> out(data.size());
    ASSERT_TRUE(handle.Read(out.data(), u32(out.size())));
    recorder.WaitHeld();
    // Runs into its timeout and returns false, since the slice cannot finish before Release.
    EXPECT_FALSE(File::WaitIdle(std::chrono::milliseconds(20))) << "a slice is held in flight";
    recorder.Release();
    EXPECT_TRUE(File::WaitIdle(std::chrono::seconds(20)));
    u32 bytes = 0;
    EXPECT_EQ(handle.Poll(bytes), File::WAIT_DONE) << "the whole request, all three slices";
    EXPECT_EQ(bytes, data.size());
    EXPECT_TRUE(out == data);
}

TEST_F(FileTest, WaitersAreReleasedWhenTheReaderStops) {
    Build("a", {{"/f", Pattern(3 << 20, 1)}});
    Mount({{"a", 0}});
    test::SliceRecorder recorder(true);
    File::HandleRef handle("/f", false);
    std::vector<u8> out(3 << 20);
    ASSERT_TRUE(handle.Read(out.data(), u32(out.size())));
    recorder.WaitHeld();
    // Finalize gets its own thread so that this one can release the slice it may be waiting for.
    // The pause lets the stop begin first, otherwise the second slice might still be served.
    std::thread stopper([] { File::Finalize(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    recorder.Release();
    stopper.join();
    u32 bytes = 0;
    // The handle outlives the reader. Its request ends as cancelled with the one slice that was
    // read, rather than leaving the waiter blocked.
    EXPECT_EQ(handle.Wait(bytes), File::WAIT_CANCELLED);
    EXPECT_EQ(bytes, File::kSliceBytes);
    EXPECT_FALSE(handle.Read(out.data(), 1));  // nothing would serve it
    // Closing must also work with the reader stopped, and it comes before the restart so that no
    // handle from the old run is carried into the new one.
    handle.Close();
    File::Initialize();
}

}  // namespace
}  // namespace rinto
