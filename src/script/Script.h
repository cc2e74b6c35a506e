// The compiled scenario "/main.snr": the bytecode image the Scripter runs and the resource
// tables that turn the bytecode's small numbers into file names and attributes.
//
// The scenario is downloaded data, so loading is defensive: a table that runs past the end of
// the file is cut where its last whole entry ends (GetDamage says what was cut), and every
// string the tables expose points into the image, which is followed by a NUL the file does
// not hold so that even a string whose terminator is missing ends inside the buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Buffer.h"

namespace rinto {

// Records of the tables. Strings are NUL-terminated Shift-JIS pointing into the image; they
// stay valid while the Script lives.
struct MaskInfo {
    const char* name;
};

struct PictureInfo {
    const char* name;
    int linkedPicture;  // -1 none; unlocking this picture also unlocks the linked one
};

struct BustupInfo {
    const char* name;
    const char* secondName;
    int number;
};

struct MusicInfo {
    const char* name;
    const char* secondName;
    int number;
};

struct SoundInfo {
    const char* name;
};

struct MovieInfo {
    const char* name;
    int music;    // music number unlocked with the movie, -1 none
    int picture;  // picture number unlocked with the movie, -1 none
};

struct VoiceChar {
    const char* pattern;  // wildcard over voice file names
    int mask;             // character bits
};

struct WordInfo {
    const char* label;
    const char* title;
    const char* description;
};

// One set of the picture gallery.
struct PictureTable {
    static constexpr int kMaxPictures = 33;
    uint16_t id;       // tab index
    const char* name;  // thumbnail name
    uint16_t count;
    int16_t pictures[kMaxPictures];
};

// One row of the music room.
struct MusicTable {
    int16_t music;       // music number, unlocked when heard
    int16_t titleImage;  // title image number of the plate
    int16_t extra;       // not used by the music room
};

// One chapter of the novel reader.
struct NovelInfo {
    uint16_t id;  // music number played while reading
    const char* name;
    std::vector<const char*> pages;  // long strings, in order
};

class Script {
public:
    // Copies the bytes and builds the tables. Never fails: a file too small for its header
    // gives empty tables and an entry point past the end, so a Scripter ends at once.
    Script(const void* data, uint32_t size);
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    uint32_t GetSize() const { return size_; }
    // Empty when the file holds everything its header points to. Otherwise what the loader
    // found cut short or outside the file, the first of its findings (each is logged); the
    // tables then hold the entries that were whole.
    const std::string& GetDamage() const { return damage_; }
    const uint8_t* GetData() const { return bytes_.data; }
    uint32_t GetEntryPoint() const { return entryPoint_; }

    // Byte access. Reads outside the file give 0 (GetPtr null); the Read… forms advance the
    // offset even then, so a caller can compare it with GetSize() afterwards.
    const uint8_t* GetPtr(uint32_t offset) const;
    int GetInt8(uint32_t offset) const;
    int GetInt16(uint32_t offset) const;
    int GetInt32(uint32_t offset) const;
    int ReadInt8(uint32_t& offset) const;
    int ReadInt16(uint32_t& offset) const;
    int ReadInt32(uint32_t& offset) const;
    // A one-byte-length string: its bytes, or null when it does not fit in the file.
    const char* ReadStringPtr(uint32_t& offset) const;
    // A two-byte-length string, the same way.
    const char* ReadLongStringPtr(uint32_t& offset) const;

    // Null when the index is negative or past the end.
    const MaskInfo* GetMaskInfo(int index) const;
    const PictureInfo* GetPictureInfo(int index) const;
    const BustupInfo* GetBustupInfo(int index) const;
    const MusicInfo* GetMusicInfo(int index) const;
    const SoundInfo* GetSoundInfo(int index) const;
    const MovieInfo* GetMovieInfo(int index) const;
    const VoiceChar* GetVoiceChar(int index) const;
    const WordInfo* GetWordInfo(int index) const;
    const NovelInfo* GetNovelInfo(int index) const;
    const PictureTable* GetPictureTable(int index) const;
    const MusicTable* GetMusicTable(int index) const;

    int GetMaskCount() const { return static_cast<int>(masks_.size()); }
    int GetPictureCount() const { return static_cast<int>(pictures_.size()); }
    int GetBustupCount() const { return static_cast<int>(bustups_.size()); }
    int GetMusicCount() const { return static_cast<int>(music_.size()); }
    int GetSoundCount() const { return static_cast<int>(sounds_.size()); }
    int GetMovieCount() const { return static_cast<int>(movies_.size()); }
    int GetVoiceCharCount() const { return static_cast<int>(voiceChars_.size()); }
    int GetWordCount() const { return static_cast<int>(words_.size()); }
    int GetNovelCount() const { return static_cast<int>(novels_.size()); }
    int GetPictureTableCount() const { return static_cast<int>(pictureTables_.size()); }
    int GetMusicTableCount() const { return static_cast<int>(musicTables_.size()); }

    // The mask of the first voice-mask entry whose pattern matches the Shift-JIS name
    // (ASCII case folded), 0 when none does.
    int GetVoiceMask(const std::string& name) const;

    // Paths from UTF-8 names, used as given. The int arguments do not change the path.
    static std::string CreateMaskPath(const std::string& name);
    static std::string CreatePicturePath(const std::string& name, int variant);
    static std::string CreateBustupPath(const std::string& name, int variant);
    static std::string CreateFacePath(const std::string& name, int variant);
    static std::string CreateMusicPath(const std::string& name);
    static std::string CreateSoundPath(const std::string& name);
    static std::string CreateMoviePath(const std::string& name);
    static std::string CreateVoicePath(const std::string& name);

private:
    void Load();
    void Damaged(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Reports what ReadSizedTable found wrong with a table; null is nothing.
    void CheckTable(const char* name, uint32_t headerOffset, const char* problem);
    void LoadGallery();
    void LoadMusicRoom();
    void LoadNovels();

    Buffer bytes_;  // the file plus one NUL
    uint32_t size_ = 0;
    uint32_t entryPoint_ = 0;
    std::string damage_;
    std::vector<MaskInfo> masks_;
    std::vector<PictureInfo> pictures_;
    std::vector<BustupInfo> bustups_;
    std::vector<MusicInfo> music_;
    std::vector<SoundInfo> sounds_;
    std::vector<MovieInfo> movies_;
    std::vector<VoiceChar> voiceChars_;
    std::vector<WordInfo> words_;
    std::vector<PictureTable> pictureTables_;
    std::vector<MusicTable> musicTables_;
    std::vector<NovelInfo> novels_;
};

// The scenario of the running game, loaded at start-up from "/main.snr". Read-only once
// built, so worker threads (replays, thumbnails) may read it without a lock.
extern std::unique_ptr<Script> g_script;

}  // namespace rinto
