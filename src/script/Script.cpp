/*
 * Copies a scenario image into a buffer one byte longer than the file and turns the tables its
 * header points to into vectors of records, whose non-empty strings point into that buffer. The
 * constructor settles the size and the closing zero before it calls Load, because the table
 * readers depend on the bounds-checked Get and Read functions. Eight tables share ReadSizedTable,
 * driven by lists of fields, while the gallery, the music room and the novels have loops of their
 * own. A table found cut or out of range is passed to Damaged, and loading goes on with the rest.
 */
#include "script/Script.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/Strings.h"
#include "host/Log.h"
#include "script/ScriptFormat.h"

namespace rinto {

std::unique_ptr<Script> g_script;

namespace {

const char kEmpty[] = "";

// One field of a sized table's entry, in file order: a string, or a 16- or 32-bit number.
template <typename Record>
struct EntryField {
    enum Kind { STRING, INT16, INT32 } kind;
    // Pointers to members: kind tells which of the two is set, and the other is null.
    const char* Record::*text;
    int Record::*number;
};

template <typename Record>
constexpr EntryField<Record> Text(const char* Record::*text) {
    return {EntryField<Record>::STRING, text, nullptr};
}
template <typename Record>
constexpr EntryField<Record> Int16(int Record::*number) {
    return {EntryField<Record>::INT16, nullptr, number};
}
template <typename Record>
constexpr EntryField<Record> Int32(int Record::*number) {
    return {EntryField<Record>::INT32, nullptr, number};
}

// The entry layouts of the sized tables.
constexpr EntryField<MaskInfo> kMaskEntry[] = {Text(&MaskInfo::name)};
// Order and width here are the file format: ReadSizedTable takes the bytes in exactly this
// sequence, so a swapped or resized field misreads the entries.
constexpr EntryField<PictureInfo> kPictureEntry[] = {Text(&PictureInfo::name),
                                                     Int16(&PictureInfo::linkedPicture)};
constexpr EntryField<BustupInfo> kBustupEntry[] = {Text(&BustupInfo::name), Text(&BustupInfo::secondName),
                                                   Int16(&BustupInfo::number)};
constexpr EntryField<MusicInfo> kMusicEntry[] = {Text(&MusicInfo::name), Text(&MusicInfo::secondName),
                                                 Int16(&MusicInfo::number)};
constexpr EntryField<SoundInfo> kSoundEntry[] = {Text(&SoundInfo::name)};
constexpr EntryField<MovieInfo> kMovieEntry[] = {Text(&MovieInfo::name), Int16(&MovieInfo::music),
                                                 Int16(&MovieInfo::picture)};
constexpr EntryField<VoiceChar> kVoiceCharEntry[] = {Text(&VoiceChar::pattern), Int32(&VoiceChar::mask)};
constexpr EntryField<WordInfo> kWordEntry[] = {Text(&WordInfo::label), Text(&WordInfo::title),
                                               Text(&WordInfo::description)};

// Reads the sized table whose offset is the header word at `headerOffset`. Offset 0 would be
// the header itself; the compiler writes every table, so 0 means none. Each entry is read
// whole before it is kept, so an entry cut by the end of the table or the file is dropped.
// Null when the file holds the whole table, otherwise what is wrong with it.
template <typename Record, size_t N>
const char* ReadSizedTable(const Script& script, uint32_t headerOffset, const EntryField<Record> (&layout)[N],
                           std::vector<Record>& records) {
    const uint32_t size = script.GetSize();
    const uint32_t table = static_cast<uint32_t>(script.GetInt32(headerOffset));
    if (table == 0) return nullptr;
    // The size word and the count, 8 bytes together, must be readable. The 64-bit sum keeps an
    // offset near the top of the 32-bit range from wrapping to a small number that would pass.
    if (static_cast<uint64_t>(table) + 8 > size) return "lies outside the file";
    // The size word counts the bytes after itself, hence the 4: a table at 100 with a size of 20
    // ends at 124, and its entries start at 108.
    const uint64_t declaredEnd =
        static_cast<uint64_t>(table) + 4 + static_cast<uint32_t>(script.GetInt32(table));
    // A size below 4 does not even cover the count, and would make the subtraction for room wrap.
    if (declaredEnd < static_cast<uint64_t>(table) + 8) return "is shorter than its own header";
    const bool pastEnd = declaredEnd > size;
    const uint32_t end = pastEnd ? size : static_cast<uint32_t>(declaredEnd);
    const uint32_t count = static_cast<uint32_t>(script.GetInt32(table + 4));
    uint32_t position = table + 8;
    const char* const kPastEnd = "runs past the end of the file";
    // A cut entry has one of two causes: the file stops before the declared end, or the declared
    // size does not fall on the border between two entries.
    const char* const cut = pastEnd ? kPastEnd : "ends inside an entry";
    // The declared count only reserves memory; it is capped by what the bytes can hold
    // (end >= position, by the two checks above).
    const uint32_t room = end - position;
    // An entry takes at least one byte, so with 50 bytes left a count of a million reserves 50
    // records. The loop then runs by position and ignores the count.
    records.reserve(count < room ? count : room);
    while (position < end) {
        Record record{};
        for (const EntryField<Record>& field : layout) {
            if (field.kind == EntryField<Record>::STRING) {
                record.*field.text = script.ReadStringPtr(position);
                if (!(record.*field.text)) return cut;
            } else {
                record.*field.number = field.kind == EntryField<Record>::INT16 ? script.ReadInt16(position)
                                                                               : script.ReadInt32(position);
            }
        }
        // The reads above are checked against the file, not the table, so an entry that strays
        // into the bytes behind the table is caught here. It also catches a number cut by the end
        // of the file, which was read as 0.
        if (position > end) return cut;
        records.push_back(record);
    }
    // Even when the last entry ends exactly with the file, a table that declared more bytes is
    // reported.
    return pastEnd ? kPastEnd : nullptr;
}

}  // namespace

Script::Script(const void* data, uint32_t size) : size_(size) {
    // A failed allocation leaves an empty script rather than a wrong one.
    if (size < UINT32_MAX) bytes_ = Buffer(size + 1);
    // A size of UINT32_MAX also ends up here: size + 1 would wrap to 0, so that buffer is not
    // requested.
    if (bytes_.IsEmpty()) {
        host::Log("script : no memory for a scenario of %u bytes\n", size);
        bytes_ = Buffer(1);
        size_ = 0;
    } else if (size > 0 && data) {
        std::memcpy(bytes_.data, data, size);
    }
    // If even the one-byte buffer could not be had, size_ is 0, and the number and string reads
    // return before they touch the data.
    if (!bytes_.IsEmpty()) bytes_.data[size_] = 0;
    Load();
}

const uint8_t* Script::GetPtr(uint32_t offset) const {
    // An offset equal to the size is allowed and points at the added zero, not at a byte of the
    // file.
    return offset <= size_ ? bytes_.data + offset : nullptr;
}

int Script::GetInt8(uint32_t offset) const {
    if (offset >= size_) return 0;
    return static_cast<int8_t>(bytes_.data[offset]);
}

int Script::GetInt16(uint32_t offset) const {
    if (static_cast<uint64_t>(offset) + 2 > size_) return 0;
    // The result is signed: the bytes FE FF give -2. Callers that need 0 to 65535 cast it to
    // uint16_t, as LoadGallery does for its counts.
    return static_cast<int16_t>(bytes_.data[offset] | (bytes_.data[offset + 1] << 8));
}

int Script::GetInt32(uint32_t offset) const {
    if (static_cast<uint64_t>(offset) + 4 > size_) return 0;
    const uint8_t* p = bytes_.data + offset;
    // Each byte is made unsigned before the shift, since 0x80 or more moved up by 24 bits would
    // run into the sign bit of an int.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

int Script::ReadInt8(uint32_t& offset) const {
    const int value = GetInt8(offset);
    offset += 1;
    return value;
}

int Script::ReadInt16(uint32_t& offset) const {
    const int value = GetInt16(offset);
    offset += 2;
    return value;
}

int Script::ReadInt32(uint32_t& offset) const {
    const int value = GetInt32(offset);
    offset += 4;
    return value;
}

const char* Script::ReadStringPtr(uint32_t& offset) const {
    if (offset >= size_) {
        // One more than the size, so a caller that only tests its position against the size also
        // notices the failure.
        offset = size_ + 1;
        return nullptr;
    }
    const uint32_t length = bytes_.data[offset];
    const uint32_t start = offset + 1;
    // The length counts the stored bytes with their terminator: a string at 10 with length 4 fills
    // 11 to 14 and leaves the offset at 15. The offset moves before the bounds test, so it lies
    // past the end when the string does not fit.
    offset = start + length;
    if (static_cast<uint64_t>(start) + length > size_) return nullptr;
    // A zero length holds not even the terminator; the next byte is not ours to show.
    return length == 0 ? kEmpty : reinterpret_cast<const char*>(bytes_.data + start);
}

const char* Script::ReadLongStringPtr(uint32_t& offset) const {
    if (static_cast<uint64_t>(offset) + 2 > size_) {
        offset = size_ + 1;
        return nullptr;
    }
    // Put together here as unsigned, because GetInt16 would turn a length of 40000 into -25536.
    const uint32_t length = bytes_.data[offset] | (bytes_.data[offset + 1] << 8);
    const uint32_t start = offset + 2;
    offset = start + length;
    if (static_cast<uint64_t>(start) + length > size_) return nullptr;
    return length == 0 ? kEmpty : reinterpret_cast<const char*>(bytes_.data + start);
}

void Script::Load() {
    using namespace snr;
    if (size_ < kHeaderBytes) {
        Damaged("file of %u bytes is too small for a scenario", size_);
        entryPoint_ = size_;
        return;
    }
    entryPoint_ = static_cast<uint32_t>(GetInt32(kEntryPointOffset));
    // This is reported without stopping, since the tables do not depend on the entry point.
    if (entryPoint_ >= size_) Damaged("entry point 0x%x lies outside the file", entryPoint_);

    // ReadSizedTable fills the vector while the argument is evaluated; CheckTable receives only
    // its verdict. Whole entries therefore stay in the vector even when a problem is reported.
    CheckTable("mask", kMaskTableOffset, ReadSizedTable(*this, kMaskTableOffset, kMaskEntry, masks_));
    CheckTable("picture", kPictureTableOffset,
               ReadSizedTable(*this, kPictureTableOffset, kPictureEntry, pictures_));
    CheckTable("bust-up", kBustupTableOffset,
               ReadSizedTable(*this, kBustupTableOffset, kBustupEntry, bustups_));
    CheckTable("music", kMusicTableOffset, ReadSizedTable(*this, kMusicTableOffset, kMusicEntry, music_));
    CheckTable("sound", kSoundTableOffset, ReadSizedTable(*this, kSoundTableOffset, kSoundEntry, sounds_));
    CheckTable("movie", kMovieTableOffset, ReadSizedTable(*this, kMovieTableOffset, kMovieEntry, movies_));
    CheckTable("voice-mask", kVoiceMaskTableOffset,
               ReadSizedTable(*this, kVoiceMaskTableOffset, kVoiceCharEntry, voiceChars_));
    CheckTable("word", kWordTableOffset, ReadSizedTable(*this, kWordTableOffset, kWordEntry, words_));
    LoadGallery();
    LoadMusicRoom();
    LoadNovels();
}

void Script::Damaged(const char* format, ...) {
    char text[160];
    va_list args;
    va_start(args, format);
    // A longer message is cut to 159 characters and still terminated.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    host::Log("script : %s\n", text);
    if (damage_.empty()) damage_ = text;
}

void Script::CheckTable(const char* name, uint32_t headerOffset, const char* problem) {
    if (problem) Damaged("%s table at 0x%x %s", name, static_cast<uint32_t>(GetInt32(headerOffset)), problem);
}

// The counted tables: exactly count entries, or as many as the file holds.
void Script::LoadGallery() {
    const uint32_t table = static_cast<uint32_t>(GetInt32(snr::kGalleryTableOffset));
    if (table == 0) return;
    if (static_cast<uint64_t>(table) + 4 > size_) {
        Damaged("gallery table at 0x%x lies outside the file", table);
        return;
    }
    uint32_t position = table;
    const uint32_t count = static_cast<uint32_t>(ReadInt32(position));
    // The count comes from the file and may be far too large, so the position also bounds the
    // loop.
    for (uint32_t i = 0; i < count && position <= size_; ++i) {
        PictureTable entry{};
        entry.id = static_cast<uint16_t>(ReadInt16(position));
        entry.name = ReadStringPtr(position);
        const uint32_t listed = static_cast<uint16_t>(ReadInt16(position));
        // One test after the three reads is enough, because a read past the end gives 0 or null
        // and still moves the position. Each listed picture takes 2 bytes, so a list of 40 needs
        // 80 more bytes in the file; once that holds, the loop below cannot run out.
        if (!entry.name || position > size_ || static_cast<uint64_t>(position) + 2 * listed > size_) {
            Damaged("gallery table cut at entry %u of %u", i, count);
            break;
        }
        if (listed > PictureTable::kMaxPictures) {
            host::Log("script : gallery entry %u lists %u pictures, keeping %d\n", i, listed,
                      PictureTable::kMaxPictures);
        }
        entry.count =
            static_cast<uint16_t>(listed > PictureTable::kMaxPictures ? PictureTable::kMaxPictures : listed);
        // Runs over the whole list, not just the part that is kept, so that the position lands on
        // the next entry: of 40 pictures, 33 are stored and 7 only read past.
        for (uint32_t k = 0; k < listed; ++k) {
            const int picture = ReadInt16(position);
            if (k < entry.count) entry.pictures[k] = static_cast<int16_t>(picture);
        }
        pictureTables_.push_back(entry);
    }
}

void Script::LoadMusicRoom() {
    const uint32_t table = static_cast<uint32_t>(GetInt32(snr::kMusicRoomTableOffset));
    if (table == 0) return;
    if (static_cast<uint64_t>(table) + 4 > size_) {
        Damaged("music-room table at 0x%x lies outside the file", table);
        return;
    }
    uint32_t position = table;
    const uint32_t count = static_cast<uint32_t>(ReadInt32(position));
    for (uint32_t i = 0; i < count; ++i) {
        // A row is always three 16-bit numbers, so its fit can be tested before reading. This also
        // ends the loop at the end of the file when the count is too large.
        if (static_cast<uint64_t>(position) + 6 > size_) {
            Damaged("music-room table cut at entry %u of %u", i, count);
            break;
        }
        MusicTable row;
        row.music = static_cast<int16_t>(ReadInt16(position));
        row.titleImage = static_cast<int16_t>(ReadInt16(position));
        row.extra = static_cast<int16_t>(ReadInt16(position));
        musicTables_.push_back(row);
    }
}

// The chapters are a prefix of the 8 slots; a zero offset ends the list.
void Script::LoadNovels() {
    const uint32_t table = static_cast<uint32_t>(GetInt32(snr::kNovelTableOffset));
    if (table == 0) return;
    // All 8 slots, 32 bytes, must be present even when fewer chapters are used.
    if (static_cast<uint64_t>(table) + 4 * snr::kNovelChapters > size_) {
        Damaged("novel chapter table at 0x%x lies outside the file", table);
        return;
    }
    for (uint32_t i = 0; i < snr::kNovelChapters; ++i) {
        // A slot holds an offset from the start of the file, not from the table, so each chapter
        // is read at a position of its own.
        uint32_t position = static_cast<uint32_t>(GetInt32(table + 4 * i));
        if (position == 0) break;
        NovelInfo chapter;
        chapter.id = static_cast<uint16_t>(ReadInt16(position));
        chapter.name = ReadStringPtr(position);
        // Leaving the loop instead of skipping the chapter keeps index i of novels_ equal to slot
        // i.
        if (!chapter.name || position > size_) {
            Damaged("novel chapter %u lies outside the file", i);
            break;
        }
        bool ended = false;
        while (static_cast<uint64_t>(position) + 2 <= size_) {
            // A page length of 0 ends the chapter. GetInt16 looks at the length without moving, so
            // ReadLongStringPtr can read the same two bytes again as the start of a page.
            if (GetInt16(position) == 0) {
                ended = true;
                break;
            }
            const char* page = ReadLongStringPtr(position);
            // The flag ended stays false here, so the cut is reported below, and the chapter is
            // still kept with the pages before it.
            if (!page) break;
            chapter.pages.push_back(page);
        }
        if (!ended) Damaged("novel chapter %u runs past the end of the file", i);
        novels_.push_back(std::move(chapter));
    }
}

namespace {

// Serves all the lookups by index. The pointer leads into a vector that is filled during
// construction and not changed afterwards, so it stays valid as long as the Script.
template <typename T>
const T* At(const std::vector<T>& table, int index) {
    if (index < 0 || static_cast<size_t>(index) >= table.size()) return nullptr;
    return &table[static_cast<size_t>(index)];
}

}  // namespace

const MaskInfo* Script::GetMaskInfo(int index) const {
    return At(masks_, index);
}
const PictureInfo* Script::GetPictureInfo(int index) const {
    return At(pictures_, index);
}
const BustupInfo* Script::GetBustupInfo(int index) const {
    return At(bustups_, index);
}
const MusicInfo* Script::GetMusicInfo(int index) const {
    return At(music_, index);
}
const SoundInfo* Script::GetSoundInfo(int index) const {
    return At(sounds_, index);
}
const MovieInfo* Script::GetMovieInfo(int index) const {
    return At(movies_, index);
}
const VoiceChar* Script::GetVoiceChar(int index) const {
    return At(voiceChars_, index);
}
const WordInfo* Script::GetWordInfo(int index) const {
    return At(words_, index);
}
const NovelInfo* Script::GetNovelInfo(int index) const {
    return At(novels_, index);
}
const PictureTable* Script::GetPictureTable(int index) const {
    return At(pictureTables_, index);
}
const MusicTable* Script::GetMusicTable(int index) const {
    return At(musicTables_, index);
}

int Script::GetVoiceMask(const std::string& name) const {
    // Table order decides: a broad pattern placed early hides the narrower ones behind it. A
    // matching entry with mask 0 also ends the search and looks to the caller like no match. The
    // pattern is not null, since ReadSizedTable drops an entry whose string could not be read.
    for (const VoiceChar& entry : voiceChars_) {
        if (IsMatchWildcard(entry.pattern, name.c_str(), true)) return entry.mask;
    }
    return 0;
}

std::string Script::CreateMaskPath(const std::string& name) {
    return "/mask/" + name + ".msk";
}
std::string Script::CreatePicturePath(const std::string& name, int) {
    return "/picture/" + name + ".pic";
}
std::string Script::CreateBustupPath(const std::string& name, int) {
    return "/bustup/" + name + ".bup";
}
// Faces share the .bup extension with bust-ups, so only the directory tells the two paths apart.
std::string Script::CreateFacePath(const std::string& name, int) {
    return "/face/" + name + ".bup";
}
std::string Script::CreateMusicPath(const std::string& name) {
    return "/bgm/" + name + ".ogg";
}
std::string Script::CreateSoundPath(const std::string& name) {
    return "/se/" + name + ".ogg";
}
std::string Script::CreateMoviePath(const std::string& name) {
    return "/movie/" + name + ".mp4";
}
std::string Script::CreateVoicePath(const std::string& name) {
    return "/voice/" + name + ".ogg";
}

}  // namespace rinto
