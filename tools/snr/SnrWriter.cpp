/*
 * Collects bytecode and table entries in separate byte buffers and joins them into one image in
 * Build. The Emit methods append to the code and the Add methods to their table, so the order of
 * calls is the order in the file. Code directly follows the fixed-size header, so its offsets are
 * final as soon as it is emitted; table offsets depend on everything before them and are filled
 * into the header by Build. Numbers are little-endian throughout.
 */
#include "snr/SnrWriter.h"

#include "script/ScriptFormat.h"

namespace rinto::tool::snr {
namespace {

void Put8(std::vector<uint8_t>& out, int value) {
    out.push_back(static_cast<uint8_t>(value));
}
// Keeps the low 16 bits, low byte first, so negative values are stored in two's complement: -2
// becomes FE FF.
void Put16(std::vector<uint8_t>& out, int value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
// Overwrites in place and does not grow the vector, so the four bytes at `at` must already exist.
void Set32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
// The length byte counts the NUL, so at most 254 bytes of text fit: "abc" becomes 04 61 62 63 00,
// and an empty string 01 00.
void PutString(std::vector<uint8_t>& out, const std::string& bytes) {
    const size_t length = bytes.size() < 254 ? bytes.size() : 254;
    Put8(out, static_cast<int>(length + 1));
    out.insert(out.end(), bytes.begin(), bytes.begin() + static_cast<long>(length));
    out.push_back(0);
}
// Same layout with a 16-bit length, so the text limit is 65534 bytes. The stored length is at
// least 1, which Build relies on to end a page list with 0.
void PutLongString(std::vector<uint8_t>& out, const std::string& bytes) {
    const size_t length = bytes.size() < 65534 ? bytes.size() : 65534;
    Put16(out, static_cast<int>(length + 1));
    out.insert(out.end(), bytes.begin(), bytes.begin() + static_cast<long>(length));
    out.push_back(0);
}

}  // namespace

uint32_t SnrWriter::Here() const {
    return rinto::snr::kHeaderBytes + static_cast<uint32_t>(code_.size());
}
void SnrWriter::Emit8(int value) {
    Put8(code_, value);
}
void SnrWriter::Emit16(int value) {
    Put16(code_, value);
}
void SnrWriter::Emit32(uint32_t value) {
    Put32(code_, value);
}

// Refuses before writing anything, so after false the code is unchanged. With the NUL counted, 254
// bytes pass and 255 do not; PutString's cut therefore never applies here.
bool SnrWriter::EmitString(const std::string& bytes) {
    if (bytes.size() + 1 > 255) return false;
    PutString(code_, bytes);
    return true;
}

bool SnrWriter::EmitLongString(const std::string& bytes) {
    if (bytes.size() + 1 > 65535) return false;
    PutLongString(code_, bytes);
    return true;
}

// Takes an absolute offset, as Here() gave it just before the Emit32 of the placeholder, and
// converts it to an index into the code. An offset inside the header would wrap around in the
// subtraction.
void SnrWriter::Patch32(uint32_t offset, uint32_t value) {
    Set32(code_, offset - rinto::snr::kHeaderBytes, value);
}

// Entries vary in length, so their number cannot be derived from the bytes and is counted
// alongside, here and in the other tables.
void SnrWriter::AddMask(const std::string& name) {
    PutString(masks_.bytes, name);
    ++masks_.count;
}

void SnrWriter::AddPicture(const std::string& name, int linkedPicture) {
    PutString(pictures_.bytes, name);
    Put16(pictures_.bytes, linkedPicture);
    ++pictures_.count;
}

void SnrWriter::AddBustup(const std::string& name, const std::string& secondName, int number) {
    PutString(bustups_.bytes, name);
    PutString(bustups_.bytes, secondName);
    Put16(bustups_.bytes, number);
    ++bustups_.count;
}

void SnrWriter::AddMusic(const std::string& name, const std::string& secondName, int number) {
    PutString(music_.bytes, name);
    PutString(music_.bytes, secondName);
    Put16(music_.bytes, number);
    ++music_.count;
}

void SnrWriter::AddSound(const std::string& name) {
    PutString(sounds_.bytes, name);
    ++sounds_.count;
}

void SnrWriter::AddMovie(const std::string& name, int music, int picture) {
    PutString(movies_.bytes, name);
    Put16(movies_.bytes, music);
    Put16(movies_.bytes, picture);
    ++movies_.count;
}

void SnrWriter::AddVoiceMask(const std::string& pattern, int32_t mask) {
    PutString(voiceMasks_.bytes, pattern);
    Put32(voiceMasks_.bytes, static_cast<uint32_t>(mask));
    ++voiceMasks_.count;
}

void SnrWriter::AddWord(const std::string& label, const std::string& title, const std::string& description) {
    PutString(words_.bytes, label);
    PutString(words_.bytes, title);
    PutString(words_.bytes, description);
    ++words_.count;
}

// The number of pictures precedes them, since an entry has no other mark for where its list ends.
void SnrWriter::AddGallery(int id, const std::string& name, const std::vector<int>& pictures) {
    Put16(gallery_.bytes, id);
    PutString(gallery_.bytes, name);
    Put16(gallery_.bytes, static_cast<int>(pictures.size()));
    for (int picture : pictures) Put16(gallery_.bytes, picture);
    ++gallery_.count;
}

void SnrWriter::AddMusicRoom(int music, int titleImage, int extra) {
    Put16(musicRoom_.bytes, music);
    Put16(musicRoom_.bytes, titleImage);
    Put16(musicRoom_.bytes, extra);
    ++musicRoom_.count;
}

// Novels are kept as structures, not bytes, because each needs an absolute offset that is known
// only when Build places it.
void SnrWriter::AddNovel(int id, const std::string& name, const std::vector<std::string>& pages) {
    novels_.push_back({id, name, pages});
}

std::vector<uint8_t> SnrWriter::Build() const {
    using namespace rinto::snr;
    // The header starts as zeros and is filled in as the position of each section becomes known.
    std::vector<uint8_t> out(kHeaderBytes, 0);
    Set32(out, 0, kMagic);
    Set32(out, 4, kVersion);
    // 0 means that no entry point was set; execution then starts at the first byte of code.
    Set32(out, kEntryPointOffset, entryPoint_ ? entryPoint_ : kHeaderBytes);
    out.insert(out.end(), code_.begin(), code_.end());

    // The size word covers the count and the entries but not itself: 10 bytes of entries give 14,
    // followed by the count.
    auto sized = [&](uint32_t headerOffset, const Table& table) {
        Set32(out, headerOffset, static_cast<uint32_t>(out.size()));
        Put32(out, static_cast<uint32_t>(table.bytes.size() + 4));
        Put32(out, table.count);
        out.insert(out.end(), table.bytes.begin(), table.bytes.end());
    };
    // These tables have no size word, so the header offset leads straight to the count.
    auto counted = [&](uint32_t headerOffset, const Table& table) {
        Set32(out, headerOffset, static_cast<uint32_t>(out.size()));
        Put32(out, table.count);
        out.insert(out.end(), table.bytes.begin(), table.bytes.end());
    };
    sized(kMaskTableOffset, masks_);
    sized(kPictureTableOffset, pictures_);
    sized(kBustupTableOffset, bustups_);
    sized(kMusicTableOffset, music_);
    sized(kSoundTableOffset, sounds_);
    sized(kMovieTableOffset, movies_);
    sized(kVoiceMaskTableOffset, voiceMasks_);
    counted(kGalleryTableOffset, gallery_);
    counted(kMusicRoomTableOffset, musicRoom_);
    sized(kWordTableOffset, words_);

    // Eight chapter offsets; unused slots stay 0, which ends the list.
    const size_t slots = out.size();
    Set32(out, kNovelTableOffset, static_cast<uint32_t>(slots));
    out.resize(slots + 4 * kNovelChapters, 0);
    // Novels beyond the available slots are left out of the image.
    for (size_t i = 0; i < novels_.size() && i < kNovelChapters; ++i) {
        // The chapter begins at the current end of the image, so its slot must be set before the
        // id is appended.
        Set32(out, slots + 4 * i, static_cast<uint32_t>(out.size()));
        Put16(out, novels_[i].id);
        PutString(out, novels_[i].name);
        for (const std::string& page : novels_[i].pages) PutLongString(out, page);
        // Ends the pages: a reader expecting another page length finds 0, which no real page has.
        Put16(out, 0);
    }
    return out;
}

}  // namespace rinto::tool::snr
