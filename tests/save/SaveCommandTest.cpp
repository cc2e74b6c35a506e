/*
 * Drives the save tool's new, edit and dump commands in-process and checks exit status, printed
 * text and the file left on disk. RunSave captures the output of one command, and the fixture
 * supplies a temporary directory and the key setting that the commands and SaveFile::Load share.
 * Edits are verified by loading the file through the runtime reader, then by feeding the dump back
 * into edit. The remaining tests cover refused input and a record with an unsupported version.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SaveFixtures.h"
#include "base/Settings.h"
#include "save/SaveData.h"
#include "save/SaveFile.h"
#include "support/ToolRun.h"

namespace rinto {
namespace {

const char* const kKeyHex = "00112233445566778899aabbccddeeff";

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Puts the "save" word in front of the arguments and runs the command between the start and end of
// both captures. GoogleTest allows one active capture per stream, so both must be collected before
// the next call.
Outcome RunSave(std::vector<std::string> args) {
    args.insert(args.begin(), "save");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = test::RunToolCommand(args);
    Outcome outcome{status, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
    return outcome;
}

class SaveCommandTest : public ::testing::Test {
protected:
    void SetUp() override { Settings::Override("save-key", kKeyHex); }
    void TearDown() override { Settings::ResetOverrides(); }

    test::TempDir dir;
    // Initialised from dir, so it has to stay declared after it.
    const std::string file = dir.File("SAVEDATA");
};

TEST_F(SaveCommandTest, NewEditDumpThroughTheRuntimeReader) {
    ASSERT_EQ(RunSave({"new", file}).status, 0);
    SaveData loaded;
    ASSERT_EQ(SaveFile::Load(dir.path(), loaded), SaveFile::RESULT_OK);
    EXPECT_EQ(loaded, SaveData());

    // The assignments are expected to apply from left to right: slots[9].used is set to 1 and then
    // to 0, and ends up false. In the C++ source "a\\x0ab" is the text a\x0ab, which edit reads as
    // the letter a, the byte 0a and the letter b.
    const Outcome edit = RunSave(
        {"edit", file, "names[0]=山田", "names[1]=a\\x0ab", "lastSlot=42", "config.bgmVolume=10",
         "config.voiceMask=0x0000ff00", "system[12]=-5", "achieve.readFlags[40]=1", "achieve.tipsFlags[81]=1",
         "achieve.choiceValues[3]=15", "slots[3].position=77", "slots[3].history=0a0B",
         "slots[3].selector=-2", "last.seed=65535", "slots[9].used=1", "slots[9].used=0"});
    ASSERT_EQ(edit.status, 0) << edit.err;
    ASSERT_EQ(SaveFile::Load(dir.path(), loaded), SaveFile::RESULT_OK);
    EXPECT_EQ(loaded.names[0], "山田");
    EXPECT_EQ(loaded.names[1], "a\nb");
    EXPECT_EQ(loaded.lastSlot, 42);
    EXPECT_EQ(loaded.config.bgmVolume, 10);
    EXPECT_EQ(loaded.config.voiceMask, 0xFF00u);
    EXPECT_EQ(loaded.system.GetValue(12), -5);
    EXPECT_TRUE(AchieveData::IsMarked(loaded.achieve.readFlags, 40));
    EXPECT_TRUE(AchieveData::IsMarked(loaded.achieve.tipsFlags, 81));
    EXPECT_EQ(AchieveData::GetValue(loaded.achieve.choiceValues, 3), 15);
    EXPECT_TRUE(loaded.slots[3].used) << "setting a field makes the slot used";
    EXPECT_EQ(loaded.slots[3].position, 77u);
    EXPECT_EQ(loaded.slots[3].history, (std::vector<u8>{0x0A, 0x0B}));
    EXPECT_EQ(loaded.slots[3].selector, -2);
    EXPECT_EQ(loaded.last.seed, 65535);
    EXPECT_FALSE(loaded.slots[9].used);

    const Outcome dump = RunSave({"dump", file});
    ASSERT_EQ(dump.status, 0) << dump.err;
    // The newlines around each pattern make it match a whole line, so "lastSlot = 42" cannot match
    // inside a longer one. The first line has no newline before it, which is why the digest is
    // checked separately below.
    for (const char* line :
         {"\nversion = 1\n", "\nnames[0] = 山田\n", "\nnames[1] = a\\x0ab\n", "\nlastSlot = 42\n",
          "\nconfig.bgmVolume = 10\n", "\nconfig.voiceMask = 0x0000ff00\n", "\nsystem.size = 64\n",
          "\nsystem[12] = -5\n", "\nachieve.readFlags[40] = 1\n", "\nachieve.choiceValues[3] = 15\n",
          "\nslots[3].used = 1\n", "\nslots[3].position = 77\n", "\nslots[3].history = 0a0b\n",
          "\nslots[9].used = 0\n", "\nlast.seed = 65535\n"}) {
        EXPECT_NE(dump.out.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(dump.out.rfind("digest = ", 0), 0u);

    // What dump prints, edit takes back: replaying every line gives the same file.
    const std::vector<u8> before = test::ReadBytes(file);
    std::vector<std::string> replay = {"edit", file};
    size_t start = 0;
    while (start < dump.out.size()) {
        const size_t end = dump.out.find('\n', start);
        std::string line = dump.out.substr(start, end - start);
        start = end + 1;
        // Splits at the first separator, so a value that itself contains " = " stays whole.
        const size_t equals = line.find(" = ");
        const std::string path = line.substr(0, equals);
        // These lines are left out of the replay; the others go back as PATH=VALUE, so "lastSlot =
        // 42" becomes "lastSlot=42".
        if (path == "digest" || path == "version" || path.find(".words") != std::string::npos ||
            path.find(".size") != std::string::npos) {
            continue;
        }
        replay.push_back(path + "=" + line.substr(equals + 3));
    }
    ASSERT_EQ(RunSave(replay).status, 0);
    EXPECT_EQ(test::ReadBytes(file), before);
}

TEST_F(SaveCommandTest, ErrorsAndExitStatus) {
    ASSERT_EQ(RunSave({"new", file}).status, 0);
    std::vector<u8> damaged = test::ReadBytes(file);
    // Byte 100 lies behind the 16-byte digest, in the enciphered part, so the digest no longer
    // matches what is deciphered.
    damaged[100] ^= 1;
    test::WriteBytes(dir.File("damaged"), damaged);
    const std::vector<u8> before = test::ReadBytes(file);

    // Status 1 goes with a bad file or a bad assignment, and status 2 with a command line that is
    // itself malformed. The message is searched for as a substring of stderr, so the empty one in
    // the successful row matches whatever was printed.
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{"dump", dir.File("damaged")}, 1, "corrupt data"},
        {{"dump", "--key", "ffffffffffffffffffffffffffffffff", file}, 1, "corrupt data"},
        {{"dump", "--key", kKeyHex, file}, 0, ""},
        {{"dump", dir.File("none")}, 1, "no such file"},
        {{"dump", "--key", "123", file}, 2, "--key takes 32 hex digits"},
        {{"edit", file, "config.bgmVolume=128"}, 1, "from 0 to 127"},
        {{"edit", file, "config.volume=1"}, 1, "no configuration field"},
        {{"edit", file, "slots[100].seed=1"}, 1, "no field"},
        {{"edit", file, "slots[1].history=abc"}, 1, "hex digits"},
        {{"edit", file, "names[0]=\\xff"}, 1, "UTF-8"},
        {{"edit", file, "names[0]=" + std::string(256, 'x')}, 1, "255 bytes"},
        {{"edit", file, "system[3]=40000"}, 1, "from -32768 to 32767"},
        {{"edit", file, "achieve.seenFlags[1]=1"}, 1, "no flag set"},
        {{"edit", file, "lastSlot"}, 1, "PATH=VALUE"},
        {{"edit", file}, 2, "usage"},
        {{"dump"}, 2, "usage"},
        {{"frobnicate", file}, 2, "usage"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& arg : c.args) joined += arg + " ";
        SCOPED_TRACE(joined);
        const Outcome outcome = RunSave(c.args);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    }
    // No row restores the file, so this one comparison covers all the refused edits above.
    EXPECT_EQ(test::ReadBytes(file), before) << "failed edits change nothing";
}

TEST_F(SaveCommandTest, VersionErrorNamesTheVersion) {
    SaveFile::Key key;
    ASSERT_TRUE(SaveFile::ParseKey(kKeyHex, key));
    ASSERT_EQ(SaveFile::WritePath(file, SaveData(), key), SaveFile::RESULT_OK);
    std::vector<u8> image = test::ReadBytes(file);
    std::vector<u8> plain;
    ASSERT_EQ(SaveFile::Decipher(image.data(), image.size(), key, plain), SaveFile::RESULT_OK);
    // The first plaintext byte is the version. ImageOf computes a fresh digest over the changed
    // record, so the reader gets past the corruption check and reaches the version check.
    plain[0] = 2;
    test::WriteBytes(file, test::ImageOf(plain, key));
    const Outcome outcome = RunSave({"dump", file});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("version error"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("version 2"), std::string::npos) << outcome.err;
}

}  // namespace
}  // namespace rinto
