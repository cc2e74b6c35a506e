/*
 * Checks the save file as a whole: its enciphered image, what loading does with damaged or
 * unsupported files, and what stays on disk when a save stops halfway. Some tests call Encode,
 * Decode and Decipher on byte vectors with kKey, while others go through Save and Load, which take
 * the key from the "save-key" setting. The interruption tests install a step hook that makes a
 * chosen step of the write fail or ends a child process there. The old file must survive until the
 * rename, and the new one must be in place after it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "SaveFixtures.h"
#include "base/BitStream.h"
#include "base/Settings.h"
#include "host/Log.h"
#include "save/SaveData.h"
#include "save/SaveFile.h"

namespace rinto {
namespace {

using test::FilledSaveData;
using test::TempDir;

// The same key as kKeyHex below, as bytes. The two must be changed together, because images built
// with kKey are also loaded through the setting.
const SaveFile::Key kKey = {0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe,
                            0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
const char* const kKeyHex = "1032547698badcfe0123456789abcdef";

std::vector<u8> Encoded(const SaveData& data, const SaveFile::Key& key = kKey) {
    std::vector<u8> file;
    EXPECT_TRUE(SaveFile::Encode(data, key, file));
    return file;
}

std::vector<u8> ImageOf(const std::vector<u8>& plain) {
    return test::ImageOf(plain, kKey);
}

class SaveFileTest : public ::testing::Test {
protected:
    void SetUp() override { Settings::Override("save-key", kKeyHex); }
    // The hook and the sink are given pointers to objects local to a test body. A failed ASSERT
    // leaves the body before its own clean-up, so they are cleared here as well, before another
    // test could call them.
    void TearDown() override {
        SaveFile::SetStepHook(nullptr, nullptr);
        host::SetLogSink(nullptr, nullptr);
        Settings::ResetOverrides();
    }

    std::string SavePath() const { return dir.File(SaveFile::kFileName); }
    // The name under which a save is written before it is renamed to SavePath.
    std::string TempPath() const { return SavePath() + SaveFile::kTempSuffix; }

    TempDir dir;
};

// The digest, then the plaintext enciphered with the digest, then with the fixed key.
TEST_F(SaveFileTest, ImageIsDigestAndDoubleEncipherment) {
    const SaveData data = FilledSaveData();
    std::vector<u8> plain;
    BitStream stream(&plain, 0);
    ASSERT_TRUE(data.Serialize(stream));
    ASSERT_EQ(plain.size() % 1024, 0u);

    const std::vector<u8> file = Encoded(data);
    EXPECT_EQ(file, ImageOf(plain));
    // Each of the two encipherments pads, and input that is already a multiple of 16 bytes gains a
    // whole block: 1024 bytes become 1040, then 1056, and 1072 with the digest in front.
    EXPECT_EQ(file.size(), 16 + plain.size() + 32) << "two padding blocks";

    std::vector<u8> deciphered;
    ASSERT_EQ(SaveFile::Decipher(file.data(), file.size(), kKey, deciphered), SaveFile::RESULT_OK);
    EXPECT_EQ(deciphered, plain);
}

TEST_F(SaveFileTest, SaveLoadSaveIsByteIdentical) {
    const SaveData data = FilledSaveData(SaveData::kSlotCount, 1500);
    ASSERT_EQ(SaveFile::Save(dir.path(), data), SaveFile::RESULT_OK);
    const std::vector<u8> first = test::ReadBytes(SavePath());
    EXPECT_FALSE(test::FileExists(TempPath()));

    SaveData loaded;
    ASSERT_EQ(SaveFile::Load(dir.path() + "/", loaded), SaveFile::RESULT_OK)
        << "with a trailing separator too";
    EXPECT_EQ(loaded.names[0], data.names[0]);
    EXPECT_EQ(loaded.config, data.config);
    EXPECT_EQ(loaded.achieve, data.achieve);
    for (int i = 0; i < SaveData::kSlotCount; ++i) EXPECT_EQ(loaded.slots[i], data.slots[i]) << "slot " << i;
    EXPECT_EQ(loaded, data);

    // The image depends on nothing but the record and the key, so saving the loaded record must
    // reproduce the file exactly. Fields that loading lost or altered would change the bytes.
    ASSERT_EQ(SaveFile::Save(dir.path(), loaded), SaveFile::RESULT_OK);
    EXPECT_EQ(test::ReadBytes(SavePath()), first);
}

TEST_F(SaveFileTest, AnyFlippedByteIsCorrupt) {
    // Kept to a single kilobyte of plaintext because every byte is tried twice: 1072 bytes make
    // 2144 decodes. FilledSaveData(1, ...) puts its one filled slot at index 3, hence the slots[3]
    // being copied.
    SaveData small;
    small.names[0] = "x";
    small.slots[7] = FilledSaveData(1, 40).slots[3];
    const std::vector<u8> file = Encoded(small);
    ASSERT_EQ(file.size(), 16u + 1024 + 32);
    for (size_t i = 0; i < file.size(); ++i) {
        for (u8 flip : {u8(0x01), u8(0x80)}) {
            std::vector<u8> damaged = file;
            damaged[i] ^= flip;
            // Neither the defaults nor the encoded record, so a partial read or a reset shows as a
            // change.
            SaveData data = FilledSaveData(1, 1);
            const SaveData before = data;
            ASSERT_EQ(SaveFile::Decode(damaged.data(), damaged.size(), kKey, data), SaveFile::RESULT_CORRUPT)
                << "byte " << i << " flip " << int(flip);
            ASSERT_EQ(data, before) << "nothing taken, byte " << i;
        }
    }
}

TEST_F(SaveFileTest, DamagedFilesAreRejected) {
    const std::vector<u8> file = Encoded(SaveData());
    SaveFile::Key otherKey = kKey;
    otherKey[15] ^= 1;
    // The short rows stop inside the digest, right after it and inside the last cipher block. "a
    // block more" keeps the length a multiple of 16, so the length alone cannot give it away. The
    // wrong key differs from kKey in a single bit.
    struct Case {
        const char* what;
        std::vector<u8> bytes;
        const SaveFile::Key* key;
        SaveFile::Result expected;
    } cases[] = {
        {"intact", file, &kKey, SaveFile::RESULT_OK},
        {"empty", {}, &kKey, SaveFile::RESULT_CORRUPT},
        {"10 bytes", std::vector<u8>(file.begin(), file.begin() + 10), &kKey, SaveFile::RESULT_CORRUPT},
        {"digest only", std::vector<u8>(file.begin(), file.begin() + 16), &kKey, SaveFile::RESULT_CORRUPT},
        {"one byte short", std::vector<u8>(file.begin(), file.end() - 1), &kKey, SaveFile::RESULT_CORRUPT},
        {"a byte more",
         [&] {
             auto b = file;
             b.push_back(0);
             return b;
         }(),
         &kKey, SaveFile::RESULT_CORRUPT},
        {"a block more",
         [&] {
             auto b = file;
             b.resize(b.size() + 16, 0x10);
             return b;
         }(),
         &kKey, SaveFile::RESULT_CORRUPT},
        {"wrong key", file, &otherKey, SaveFile::RESULT_CORRUPT},
        {"zeros", std::vector<u8>(file.size(), 0), &kKey, SaveFile::RESULT_CORRUPT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveData data;
        EXPECT_EQ(SaveFile::Decode(c.bytes.data(), c.bytes.size(), *c.key, data), c.expected);
    }
}

// The digest covers the record, not the padding, so a file cut inside its two padding blocks can
// still verify; whatever verifies must be the record that was written.
TEST_F(SaveFileTest, TruncatedFileNeverLoadsOtherData) {
    SaveData small;
    small.names[1] = "y";
    small.system.SetValue(3, 4);
    const std::vector<u8> file = Encoded(small);
    // Goes on until nothing is left, the last cut giving an empty file.
    for (size_t cut = 1; cut <= file.size(); ++cut) {
        const std::vector<u8> truncated(file.begin(), file.end() - std::ptrdiff_t(cut));
        SaveData data;
        const SaveFile::Result result = SaveFile::Decode(truncated.data(), truncated.size(), kKey, data);
        if (result == SaveFile::RESULT_OK) {
            // 32 bytes are the two padding blocks. A longer cut removes part of the enciphered
            // record and must not verify.
            ASSERT_LE(cut, 32u);
            ASSERT_EQ(data, small) << "cut " << cut;
        } else {
            ASSERT_EQ(result, SaveFile::RESULT_CORRUPT) << "cut " << cut;
        }
    }
}

TEST_F(SaveFileTest, VersionZeroLoadsDefaultsAndVersionTwoFails) {
    std::vector<u8> plain;
    BitStream stream(&plain, 0);
    ASSERT_TRUE(FilledSaveData().Serialize(stream));
    struct Case {
        u8 version;
        SaveFile::Result expected;
    } cases[] = {{0, SaveFile::RESULT_OK}, {1, SaveFile::RESULT_OK}, {2, SaveFile::RESULT_VERSION}};
    for (const Case& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version));
        // Only the version byte changes between passes, and ImageOf gives each variant a matching
        // digest, so the result depends on the version alone.
        plain[0] = c.version;
        test::WriteBytes(SavePath(), ImageOf(plain));
        SaveData data = FilledSaveData(1, 1);
        const SaveData before = data;
        EXPECT_EQ(SaveFile::Load(dir.path(), data), c.expected);
        // Version 0 succeeds with defaults, version 1 gives the stored record, and version 2
        // leaves the caller's record as it was.
        const SaveData expected = c.version == 0 ? SaveData() : c.version == 1 ? FilledSaveData() : before;
        EXPECT_EQ(data, expected);
    }
}

TEST_F(SaveFileTest, FileSystemOutcomes) {
    SaveData data = FilledSaveData(1, 1);
    const SaveData before = data;
    EXPECT_EQ(SaveFile::Load(dir.path(), data), SaveFile::RESULT_NO_FILE);
    EXPECT_EQ(data, before);

    // Save does not create the directory it is given.
    EXPECT_EQ(SaveFile::Save(dir.File("missing"), data), SaveFile::RESULT_WRITE_ERROR);
    EXPECT_FALSE(test::FileExists(dir.File("missing")));

    // The path exists, so loading reports a read error and not a missing file. A rename cannot
    // replace a directory with a file, so the save fails late, and its temporary file must be gone
    // afterwards.
    ASSERT_EQ(::mkdir(SavePath().c_str(), 0700), 0);  // a directory where the file should be
    EXPECT_EQ(SaveFile::Load(dir.path(), data), SaveFile::RESULT_READ_ERROR);
    EXPECT_EQ(SaveFile::Save(dir.path(), data), SaveFile::RESULT_WRITE_ERROR);
    EXPECT_FALSE(test::FileExists(TempPath()));
    ::rmdir(SavePath().c_str());

    // A name of 300 bytes exceeds the 255 that the format holds. The refusal is reported as a
    // write error and leaves neither the file nor a temporary one.
    SaveData tooLong;
    tooLong.names[0].assign(300, 'x');
    EXPECT_EQ(SaveFile::Save(dir.path(), tooLong), SaveFile::RESULT_WRITE_ERROR);
    EXPECT_FALSE(test::FileExists(SavePath()));
    EXPECT_FALSE(test::FileExists(TempPath()));

    // One byte above the size limit is reported as corrupt, not as a read error.
    test::WriteBytes(SavePath(), std::vector<u8>(SaveFile::kMaxFileBytes + 1, 0));
    EXPECT_EQ(SaveFile::Load(dir.path(), data), SaveFile::RESULT_CORRUPT);
}

struct CapturedLog {
    std::string text;
    // Static so that it can be passed as a plain function pointer; the user pointer brings the
    // object back.
    static void Sink(const char* line, void* user) { static_cast<CapturedLog*>(user)->text += line; }
};

TEST_F(SaveFileTest, KeySettingIsCheckedAndNeverLogged) {
    CapturedLog log;
    host::SetLogSink(&CapturedLog::Sink, &log);
    // Among the malformed keys are one of 31 digits, one of 32 characters ending in a letter that
    // is not a hex digit, and one of 34 digits.
    const char* bad[] = {"", "1032547698badcfe0123456789abcde", "1032547698badcfe0123456789abcdeg",
                         "1032547698badcfe0123456789abcdef00"};
    for (const char* key : bad) {
        SCOPED_TRACE(key);
        Settings::Override("save-key", key);
        SaveData data;
        EXPECT_EQ(SaveFile::Save(dir.path(), data), SaveFile::RESULT_BAD_KEY);
        EXPECT_EQ(SaveFile::Load(dir.path(), data), SaveFile::RESULT_BAD_KEY);
        // An empty search string is found in any text, so the check makes sense only for a key
        // with characters in it.
        if (std::strlen(key) > 0) {
            EXPECT_EQ(log.text.find(key), std::string::npos);
        }
    }
    EXPECT_FALSE(test::FileExists(SavePath()));

    Settings::Override("save-key", "1032547698BADCFE0123456789ABCDEF");  // either case
    ASSERT_EQ(SaveFile::Save(dir.path(), FilledSaveData()), SaveFile::RESULT_OK);
    Settings::Override("save-key", "00000000000000000000000000000000");
    SaveData data;
    EXPECT_EQ(SaveFile::Load(dir.path(), data), SaveFile::RESULT_CORRUPT);
    // Shows that the sink did receive messages, so the searches below run over real log text. They
    // look for the lower-case key and for the first half of the upper-case one, because find is
    // case-sensitive and a partly printed key counts too.
    EXPECT_NE(log.text.find("corrupt"), std::string::npos);
    for (const char* shown : {kKeyHex, "1032547698BADCFE"})
        EXPECT_EQ(log.text.find(shown), std::string::npos);
}

// Fails the n-th step (counting from 0) or, in a child process, ends the process there.
struct StepFault {
    // No call has the number -1, so by default the hook just records the steps and lets them all
    // run.
    int failAt = -1;
    bool exitProcess = false;
    int calls = 0;
    std::vector<SaveFile::Step> steps;

    // Called before the step is carried out: true lets it go ahead and false makes it fail. The
    // step is recorded first, so a failing one is in the list as well.
    static bool Hook(SaveFile::Step step, void* user) {
        auto* fault = static_cast<StepFault*>(user);
        fault->steps.push_back(step);
        if (fault->calls++ != fault->failAt) return true;
        // _exit skips destructors and exit handlers, so the code being tested gets no chance to
        // tidy up, as when a process is killed.
        if (fault->exitProcess) _exit(0);
        return false;
    }
};

class SaveFileInterruptTest : public SaveFileTest {
protected:
    // The base SetUp comes first because Save needs the key setting. The probe then writes newData
    // under another name with a hook that only records, which gives the step list the tests index
    // into. Saving newData again must run through the same steps for those indexes to hold.
    void SetUp() override {
        SaveFileTest::SetUp();
        ASSERT_EQ(SaveFile::Save(dir.path(), oldData), SaveFile::RESULT_OK);
        oldFile = test::ReadBytes(SavePath());
        // Count the steps of a write large enough to be written in several pieces.
        StepFault count;
        SaveFile::SetStepHook(&StepFault::Hook, &count);
        ASSERT_EQ(SaveFile::WritePath(dir.File("probe"), newData, kKey), SaveFile::RESULT_OK);
        SaveFile::SetStepHook(nullptr, nullptr);
        steps = count.steps;
        // More than two write steps are needed so that some interruptions fall between pieces of
        // the file.
        ASSERT_GT(std::count(steps.begin(), steps.end(), SaveFile::STEP_WRITE), 2);
        ASSERT_EQ(steps.back(), SaveFile::STEP_SYNC_DIRECTORY);
    }

    // A fault at this index stops the rename itself, so the tests use <= for the cases where the
    // old file is still in place.
    size_t RenameIndex() const {
        return size_t(std::find(steps.begin(), steps.end(), SaveFile::STEP_RENAME) - steps.begin());
    }

    const SaveData oldData = FilledSaveData(3, 10);
    const SaveData newData = FilledSaveData(SaveData::kSlotCount, 2000);
    std::vector<u8> oldFile;
    std::vector<SaveFile::Step> steps;
};

TEST_F(SaveFileInterruptTest, FailedStepLeavesTheOldFile) {
    for (size_t at = 0; at < steps.size(); ++at) {
        SCOPED_TRACE("failing step " + std::to_string(at) + " of kind " + std::to_string(steps[at]));
        StepFault fault;
        fault.failAt = int(at);
        SaveFile::SetStepHook(&StepFault::Hook, &fault);
        EXPECT_EQ(SaveFile::Save(dir.path(), newData), SaveFile::RESULT_WRITE_ERROR);
        // The hook is removed before loading, since fault lives only for this pass and the save
        // further down must run undisturbed.
        SaveFile::SetStepHook(nullptr, nullptr);
        EXPECT_FALSE(test::FileExists(TempPath()));
        SaveData loaded;
        ASSERT_EQ(SaveFile::Load(dir.path(), loaded), SaveFile::RESULT_OK);
        if (at <= RenameIndex()) {
            EXPECT_EQ(test::ReadBytes(SavePath()), oldFile);
        } else {
            // Only the directory sync comes after the rename: the new file is in place, and the
            // failure is reported because it may not have reached the storage.
            EXPECT_EQ(loaded, newData);
            // Puts the old file back, so that a later pass would start from the same state.
            ASSERT_EQ(SaveFile::Save(dir.path(), oldData), SaveFile::RESULT_OK);
        }
    }
}

TEST_F(SaveFileInterruptTest, ProcessEndingAtAnyStepLeavesALoadableFile) {
    // Runs one pass beyond the last step. In that pass the fault is never reached, and the child
    // completes the save and ends with 3.
    for (size_t at = 0; at <= steps.size(); ++at) {
        SCOPED_TRACE("ending at step " + std::to_string(at));
        // The child has its own copy of memory, so the hook it installs does not affect the
        // parent.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            StepFault fault;
            fault.failAt = int(at);
            fault.exitProcess = true;
            SaveFile::SetStepHook(&StepFault::Hook, &fault);
            const SaveFile::Result result = SaveFile::Save(dir.path(), newData);
            // Leaving through _exit keeps the child from running the rest of the tests and from
            // destroying its copy of dir, which would delete the directory the parent still uses.
            _exit(result == SaveFile::RESULT_OK ? 3 : 4);  // the whole write ran
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        // 0 comes from the hook at the chosen step. A 4 would mean that Save returned an error by
        // itself, and matches neither expected value.
        EXPECT_EQ(WEXITSTATUS(status), at == steps.size() ? 3 : 0);

        SaveData loaded;
        ASSERT_EQ(SaveFile::Load(dir.path(), loaded), SaveFile::RESULT_OK);
        if (at <= RenameIndex()) {
            EXPECT_EQ(test::ReadBytes(SavePath()), oldFile) << "ended before the rename";
        } else {
            EXPECT_EQ(loaded, newData);
        }
        // A temporary file left behind by the ended process does not get in the way.
        ASSERT_EQ(SaveFile::Save(dir.path(), oldData), SaveFile::RESULT_OK);
        EXPECT_FALSE(test::FileExists(TempPath()));
        EXPECT_EQ(test::ReadBytes(SavePath()), oldFile);
    }
}

}  // namespace
}  // namespace rinto
