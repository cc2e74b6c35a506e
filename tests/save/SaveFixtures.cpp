/*
 * Supplies what the save tests share: hex and file helpers, a self-removing directory, a file
 * image built by hand and a record with its fields filled in. ImageOf assembles the format from
 * MD5 and the cipher without going through SaveFile, so tests can compare the writer against it or
 * wrap plaintext of their own. FilledSaveData is deterministic: equal arguments give equal
 * records, and tests rely on calling it again for the expected value.
 */
#include "SaveFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/MD5.h"
#include "save/SaveData.h"
#include "storage/Cipher.h"

namespace rinto::test {

std::string ToHex(const std::vector<u8>& bytes, size_t count) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < bytes.size() && i < count; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 15];
    }
    return hex;
}

std::vector<u8> FromHex(const std::string& hex) {
    std::vector<u8> bytes;
    // Takes digits in pairs, so an odd last digit is ignored; std::stoi throws when a pair does
    // not start with a hex digit.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(u8(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::vector<u8> ImageOf(const std::vector<u8>& plain, const std::array<u8, 16>& key) {
    u8 digest[16];
    MD5State md5;
    md5_init(&md5);
    md5_append(&md5, plain.data(), u32(plain.size()));
    md5_finish(&md5, digest);
    std::vector<u8> inner;
    // The digest is both the inner key and the first 16 bytes of the file, so a reader that has
    // removed the outer layer can undo this one.
    Cipher::Apply(digest, 16, true, plain.data(), plain.size(), inner);
    std::vector<u8> file(digest, digest + 16);
    // Appends to file, which already holds the digest.
    Cipher::Apply(key.data(), 16, true, inner.data(), inner.size(), file);
    return file;
}

std::vector<u8> ReadBytes(const std::string& path) {
    // A file that cannot be opened gives an empty vector, not a test failure.
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<u8>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

bool FileExists(const std::string& path) {
    return std::filesystem::exists(path);
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rinto-save-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so pattern is the real path only after
    // this call.
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot create " << pattern;
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The overload with an error code does not throw, which matters in a destructor.
    std::filesystem::remove_all(path_, ignored);
}

SaveData FilledSaveData(int usedSlots, size_t historyBytes) {
    SaveData data;
    data.names[0] = "早乙女";
    data.names[1] = "Zoë";
    data.lastSlot = 99;
    data.playTime = 0xFFFFFFFE;
    data.spare = 0x01020304;
    data.system.SetValue(0, 1);
    data.system.SetValue(70, -32768);
    data.system.SetValue(300, 32767);
    AchieveData::Mark(data.achieve.readFlags, 0);
    AchieveData::Mark(data.achieve.readFlags, 9000);
    AchieveData::Mark(data.achieve.choiceFlags, 31);
    AchieveData::SetValue(data.achieve.choiceValues, 5, 15);
    AchieveData::Mark(data.achieve.pictureFlags, 33);
    AchieveData::Mark(data.achieve.musicFlags, 8191);
    AchieveData::Mark(data.achieve.movieFlags, 1);
    AchieveData::Mark(data.achieve.tipsFlags, 2 * 40 + 1);
    for (int i = 0; i < ConfigData::kFieldCount; ++i) {
        // The largest value of every field, so that a wrong width shows.
        const int bits = ConfigData::kFields[i].bits;
        // Seven bits give 127. A 32-bit field is treated apart because shifting a 32-bit one by 32
        // is undefined; its value sets the highest and lowest bits.
        data.config.SetField(i, bits == 32 ? 0x80000001u : (1u << bits) - 1);
    }
    // Derives the fields from n so that slots differ from each other. Odd numbers give a negative
    // selector: 3 becomes -3 and 4 stays 4. The history bytes for n = 3 begin 3, 34, 65 and wrap
    // at 256.
    auto fill = [historyBytes](GameData& game, int n) {
        game.used = true;
        game.year = u8(16 + n);
        game.month = u8(1 + n % 12);
        game.day = u8(1 + n % 31);
        game.hour = u8(n % 24);
        game.minute = u8(n % 60);
        game.selector = s16(n % 2 ? -n : n);
        game.seed = u16(0xFFFF - n);
        game.position = 0x80000000u + u32(n);
        game.history.resize(historyBytes);
        for (size_t i = 0; i < historyBytes; ++i) game.history[i] = u8(i * 31 + size_t(n));
    };
    // 200 lies outside the slot numbers, so data mixed up between last and a slot would show.
    fill(data.last, 200);
    for (int i = 0; i < usedSlots && i < SaveData::kSlotCount; ++i) {
        // 37 and 100 share no factor, so the slots do not repeat: the default seven are 3, 40, 77,
        // 14, 51, 88 and 25.
        const int slot = usedSlots >= SaveData::kSlotCount ? i : (i * 37 + 3) % SaveData::kSlotCount;
        fill(data.slots[slot], slot);
    }
    return data;
}

}  // namespace rinto::test
