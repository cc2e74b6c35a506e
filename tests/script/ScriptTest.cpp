/*
 * Builds scenario files in memory, loads them as Script objects and checks what can be read from
 * them. Most tests start from FullTables, either loaded whole or built into bytes that are then
 * cut or changed. Damaged input must still load: lookups give null, tables keep the entries that
 * could be read, and GetDamage and the log tell what was wrong. The last tests cover the path
 * builders and the bounds of raw byte access.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ScriptTestUtil.h"
#include "script/Script.h"

namespace rinto {
namespace {

using tool::snr::SnrWriter;

// Lower case without leading zeros, to match the addresses in the damage messages. Eight digits
// and the terminator fit the buffer.
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

// Puts at least one entry in each table. The order of the calls fixes the indexes, so adding or
// moving an entry changes the counts and positions that other tests expect.
SnrWriter FullTables() {
    SnrWriter w;
    test::EmitExit(w);
    w.AddMask("fade");
    w.AddMask("wipe");
    w.AddPicture("bg01", -1);
    w.AddPicture("ev01", 0);
    w.AddBustup("hero", "hero_f", 3);
    w.AddMusic("bgm01", "Theme", 2);
    w.AddSound("door");
    w.AddMovie("op", 0, 1);
    // Order matters: "*" matches every name, so it has to come after the narrower pattern.
    w.AddVoiceMask("h*", 1);
    w.AddVoiceMask("*", 255);
    w.AddWord("tea", "Tea", "A drink.");
    w.AddGallery(1, "thumb", {0, 1});
    w.AddGallery(2, "empty", {});
    w.AddMusicRoom(0, 5, 6);
    w.AddNovel(4, "Chapter", {"page one", "page two"});
    return w;
}

TEST(Script, ReadsEveryTable) {
    auto script = test::MakeScript(FullTables());
    // The exit is the only code, so the entry point lies right behind the header.
    EXPECT_EQ(script->GetEntryPoint(), snr::kHeaderBytes);
    ASSERT_EQ(script->GetMaskCount(), 2);
    EXPECT_STREQ(script->GetMaskInfo(1)->name, "wipe");
    ASSERT_EQ(script->GetPictureCount(), 2);
    EXPECT_STREQ(script->GetPictureInfo(1)->name, "ev01");
    // -1 must survive as a negative number, as index 0 is a real picture.
    EXPECT_EQ(script->GetPictureInfo(0)->linkedPicture, -1);
    EXPECT_EQ(script->GetPictureInfo(1)->linkedPicture, 0);
    const BustupInfo* bustup = script->GetBustupInfo(0);
    ASSERT_NE(bustup, nullptr);
    EXPECT_STREQ(bustup->secondName, "hero_f");
    EXPECT_EQ(bustup->number, 3);
    const MusicInfo* music = script->GetMusicInfo(0);
    ASSERT_NE(music, nullptr);
    EXPECT_STREQ(music->name, "bgm01");
    EXPECT_STREQ(music->secondName, "Theme");
    EXPECT_EQ(music->number, 2);
    EXPECT_STREQ(script->GetSoundInfo(0)->name, "door");
    EXPECT_EQ(script->GetMovieInfo(0)->music, 0);
    EXPECT_EQ(script->GetMovieInfo(0)->picture, 1);
    EXPECT_STREQ(script->GetWordInfo(0)->description, "A drink.");
    ASSERT_EQ(script->GetPictureTableCount(), 2);
    EXPECT_EQ(script->GetPictureTable(0)->id, 1);
    EXPECT_EQ(script->GetPictureTable(0)->count, 2);
    EXPECT_EQ(script->GetPictureTable(0)->pictures[1], 1);
    EXPECT_EQ(script->GetPictureTable(1)->count, 0);  // an empty set stays empty
    EXPECT_STREQ(script->GetPictureTable(1)->name, "empty");
    ASSERT_EQ(script->GetMusicTableCount(), 1);
    EXPECT_EQ(script->GetMusicTable(0)->titleImage, 5);
    EXPECT_EQ(script->GetMusicTable(0)->extra, 6);
    ASSERT_EQ(script->GetNovelCount(), 1);
    const NovelInfo* novel = script->GetNovelInfo(0);
    EXPECT_EQ(novel->id, 4);
    EXPECT_STREQ(novel->name, "Chapter");
    ASSERT_EQ(novel->pages.size(), 2u);
    EXPECT_STREQ(novel->pages[1], "page two");
}

// Valid indexes run from 0 to the count less one. With two masks, index 2 is the first one
// outside.
TEST(Script, LookupsOutsideTheTablesAreNull) {
    auto script = test::MakeScript(FullTables());
    EXPECT_EQ(script->GetPictureInfo(-1), nullptr);
    EXPECT_EQ(script->GetPictureInfo(script->GetPictureCount()), nullptr);
    EXPECT_EQ(script->GetMaskInfo(2), nullptr);
    EXPECT_EQ(script->GetBustupInfo(1), nullptr);
    EXPECT_EQ(script->GetMusicInfo(-5), nullptr);
    EXPECT_EQ(script->GetSoundInfo(1), nullptr);
    EXPECT_EQ(script->GetMovieInfo(1), nullptr);
    EXPECT_EQ(script->GetWordInfo(1), nullptr);
    EXPECT_EQ(script->GetNovelInfo(1), nullptr);
    EXPECT_EQ(script->GetPictureTable(2), nullptr);
    EXPECT_EQ(script->GetMusicTable(1), nullptr);
}

// "h001" fits both patterns and takes 1 from the first. "H001" gives the same, so case is ignored,
// while the empty name fits only "*".
TEST(Script, VoiceMaskTakesTheFirstMatchingPattern) {
    auto script = test::MakeScript(FullTables());
    EXPECT_EQ(script->GetVoiceMask("h001"), 1);
    EXPECT_EQ(script->GetVoiceMask("H001"), 1);
    EXPECT_EQ(script->GetVoiceMask("k001"), 255);
    EXPECT_EQ(script->GetVoiceMask(""), 255);
    SnrWriter empty;
    // With no patterns at all the answer is 0, which differs from the 255 of the catch-all entry.
    EXPECT_EQ(test::MakeScript(empty)->GetVoiceMask("h001"), 0);
}

TEST(Script, GalleryEntryKeepsAtMost33Pictures) {
    SnrWriter w;
    std::vector<int> pictures;
    for (int i = 0; i < 40; ++i) pictures.push_back(i);
    w.AddGallery(7, "many", pictures);
    w.AddGallery(8, "next", {5});
    test::LogCapture log;
    auto script = test::MakeScript(w);
    ASSERT_EQ(script->GetPictureTableCount(), 2);
    EXPECT_EQ(script->GetPictureTable(0)->count, 33);
    // 33 kept pictures make 32 the last index; the seven beyond it are dropped.
    EXPECT_EQ(script->GetPictureTable(0)->pictures[32], 32);
    // The entry after it is still read from the right place.
    EXPECT_EQ(script->GetPictureTable(1)->id, 8);
    EXPECT_EQ(script->GetPictureTable(1)->pictures[0], 5);
    // The cut is logged once for the entry, not once for each dropped picture.
    EXPECT_EQ(log.Lines().size(), 1u);
}

// Every prefix of a valid file loads without reading outside it (run under ASan), and the
// tables only ever lose entries at the end.
TEST(Script, TruncatedFilesLoadSafely) {
    const std::vector<uint8_t> full = FullTables().Build();
    test::LogCapture log;
    for (size_t size = 0; size <= full.size(); ++size) {
        // An exact-size heap copy, so ASan sees a read past the end.
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
        // Size 0 has nothing to copy; the one byte allocated above is only there to give a
        // pointer.
        if (size) std::memcpy(bytes.get(), full.data(), size);
        Script script(bytes.get(), static_cast<uint32_t>(size));
        ASSERT_LE(script.GetMaskCount(), 2);
        ASSERT_LE(script.GetPictureTableCount(), 2);
        for (int i = 0; i < script.GetNovelCount(); ++i) {
            // strlen walks each page to its terminator, so a string that lost its end in the cut
            // would be caught as a read outside the buffer.
            for (const char* page : script.GetNovelInfo(i)->pages) ASSERT_LT(std::strlen(page), full.size());
        }
        for (int i = 0; i < script.GetWordCount(); ++i)
            ASSERT_NE(script.GetWordInfo(i)->description, nullptr);
    }
}

// Stores the lowest byte first, the byte order of the file; Word below is the inverse.
void SetWord(std::vector<uint8_t>& bytes, uint32_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t Word(const std::vector<uint8_t>& bytes, uint32_t offset) {
    // The top byte is widened to unsigned before the shift, because a value of 0x80 or more moved
    // up by 24 does not fit a signed int.
    return bytes[offset] | (bytes[offset + 1] << 8) | (bytes[offset + 2] << 16) |
           (static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

// A file cut anywhere says so, and so does one whose header points outside it or whose table
// ends inside an entry; the tools refuse such files by this. A whole file has no damage.
TEST(Script, DamageSaysWhatIsMissing) {
    const std::vector<uint8_t> full = FullTables().Build();
    test::LogCapture log;
    EXPECT_EQ(Script(full.data(), static_cast<uint32_t>(full.size())).GetDamage(), "");
    EXPECT_TRUE(log.Lines().empty());
    // Stops one short of the full size, so even a file that lacks only its last byte has to report
    // damage.
    for (size_t size = 0; size < full.size(); ++size) {
        Script script(full.data(), static_cast<uint32_t>(size));
        EXPECT_FALSE(script.GetDamage().empty()) << "cut at " << size;
    }

    const uint32_t outside = static_cast<uint32_t>(full.size()) + 100;
    // The header holds the table's address. At that address come the table's byte size and, four
    // bytes on, its entry count; the cases below overwrite these words.
    const uint32_t maskTable = Word(full, snr::kMaskTableOffset);
    const struct {
        const char* name;
        uint32_t offset;
        uint32_t value;
        std::string damage;
    } cases[] = {
        {"entry point", snr::kEntryPointOffset, outside,
         "entry point 0x" + Hex(outside) + " lies outside the file"},
        {"mask table", snr::kMaskTableOffset, outside,
         "mask table at 0x" + Hex(outside) + " lies outside the file"},
        {"word table", snr::kWordTableOffset, outside,
         "word table at 0x" + Hex(outside) + " lies outside the file"},
        {"gallery", snr::kGalleryTableOffset, outside,
         "gallery table at 0x" + Hex(outside) + " lies outside the file"},
        {"music room", snr::kMusicRoomTableOffset, outside,
         "music-room table at 0x" + Hex(outside) + " lies outside the file"},
        {"chapters", snr::kNovelTableOffset, outside,
         "novel chapter table at 0x" + Hex(outside) + " lies outside the file"},
        // The mask table one byte shorter than its entries: "wipe" loses its terminator.
        {"mask size", maskTable, Word(full, maskTable) - 1,
         "mask table at 0x" + Hex(maskTable) + " ends inside an entry"},
        {"mask size past the end", maskTable, 0x10000,
         "mask table at 0x" + Hex(maskTable) + " runs past the end of the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts again from the whole file, so each case has exactly one wrong word and one
        // message to expect.
        std::vector<uint8_t> bytes = full;
        SetWord(bytes, c.offset, c.value);
        // The capture still holds the lines from the loads above, so only growth from here on
        // counts.
        const size_t logged = log.Lines().size();
        Script script(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_EQ(script.GetDamage(), c.damage);
        EXPECT_GE(log.Lines().size(), logged + 1);
    }

    // A declared size below the table's own count word, with a count that would reserve
    // gigabytes: nothing is read or reserved.
    std::vector<uint8_t> bytes = full;
    SetWord(bytes, maskTable, 2);
    // The huge count would do harm if it were trusted before the size 2 is found too small to
    // cover it.
    SetWord(bytes, maskTable + 4, 0xFFFFFFFF);
    Script script(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_EQ(script.GetMaskCount(), 0);
    EXPECT_EQ(script.GetDamage(), "mask table at 0x" + Hex(maskTable) + " is shorter than its own header");
}

TEST(Script, TableSizeRunningPastTheEndIsCut) {
    SnrWriter w;
    w.AddMask("a");
    w.AddMask("b");
    std::vector<uint8_t> bytes = w.Build();
    // Two bytes of the address are enough, as this small file ends well below 64 KB.
    const uint32_t table = bytes[snr::kMaskTableOffset] | (bytes[snr::kMaskTableOffset + 1] << 8);
    // Setting the two low bytes makes the declared size at least 65535.
    bytes[table] = 0xFF;  // declared byte size far beyond the file
    bytes[table + 1] = 0xFF;
    test::LogCapture log;
    Script script(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Both real entries are kept; whatever follows is read as entries until the file ends.
    ASSERT_GE(script.GetMaskCount(), 2);
    EXPECT_STREQ(script.GetMaskInfo(1)->name, "b");
    EXPECT_FALSE(log.Lines().empty());
}

// The number passed with a picture, bustup or face does not show in the path. A slash inside a
// music name is kept, so it can lead into a subfolder.
TEST(Script, PathBuilders) {
    EXPECT_EQ(Script::CreateMaskPath("m"), "/mask/m.msk");
    EXPECT_EQ(Script::CreatePicturePath("p", 3), "/picture/p.pic");
    EXPECT_EQ(Script::CreateBustupPath("b", 1), "/bustup/b.bup");
    EXPECT_EQ(Script::CreateFacePath("f", 2), "/face/f.bup");
    EXPECT_EQ(Script::CreateMusicPath("Theme/A"), "/bgm/Theme/A.ogg");
    EXPECT_EQ(Script::CreateSoundPath("s"), "/se/s.ogg");
    EXPECT_EQ(Script::CreateMoviePath("op"), "/movie/op.mp4");
    EXPECT_EQ(Script::CreateVoicePath("v"), "/voice/v.ogg");
}

TEST(Script, ByteAccessStopsAtTheEnd) {
    const uint8_t bytes[] = {0x01, 0x80, 0xFF, 0x7F, 0x03, 'a', 'b', 0};
    Script script(bytes, sizeof bytes);
    EXPECT_EQ(script.GetInt8(1), -128);
    EXPECT_EQ(script.GetInt16(2), 0x7FFF);
    // The lowest byte comes first: 01 80 FF 7F reads as 0x7FFF8001.
    EXPECT_EQ(script.GetInt32(0), 0x7FFF8001);
    EXPECT_EQ(script.GetInt32(5), 0);  // would cross the end
    // The length byte 3 counts "ab" and its terminator. Reading moves the offset over the length
    // and the text, from 4 to 8.
    uint32_t offset = 4;
    EXPECT_STREQ(script.ReadStringPtr(offset), "ab");
    EXPECT_EQ(offset, 8u);
    // The offset now equals the size, so there is no length byte left to read.
    EXPECT_EQ(script.ReadStringPtr(offset), nullptr);
    offset = 3;
    EXPECT_EQ(script.ReadStringPtr(offset), nullptr);  // length 0x7F runs past the end
    // The address just behind the last byte is still given, as an end pointer; one further is
    // null.
    EXPECT_EQ(script.GetPtr(8), script.GetData() + 8);
    EXPECT_EQ(script.GetPtr(9), nullptr);
}

}  // namespace
}  // namespace rinto
