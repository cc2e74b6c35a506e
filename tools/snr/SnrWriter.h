// Builds a scenario image: the header, the bytecode and the resource tables, in the layout the
// runtime's Script reads (script/ScriptFormat.h). Strings are given already encoded
// (Shift-JIS bytes without the terminator); the writer adds the NUL and the length.
//
// The compiler writes through it, and so do tests that need hand-made bytecode.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rinto::tool::snr {

class SnrWriter {
public:
    // Code: offsets returned and taken are absolute file offsets.
    uint32_t Here() const;
    void Emit8(int value);
    void Emit16(int value);
    void Emit32(uint32_t value);
    // One-byte length string; false when the encoded text with its NUL exceeds 255 bytes.
    bool EmitString(const std::string& bytes);
    // Two-byte length string; false beyond 65535 bytes.
    bool EmitLongString(const std::string& bytes);
    // Overwrites a 32-bit word emitted earlier (jump targets resolved later).
    void Patch32(uint32_t offset, uint32_t value);
    void SetEntryPoint(uint32_t offset) { entryPoint_ = offset; }

    // Tables, in entry order.
    void AddMask(const std::string& name);
    void AddPicture(const std::string& name, int linkedPicture);
    void AddBustup(const std::string& name, const std::string& secondName, int number);
    void AddMusic(const std::string& name, const std::string& secondName, int number);
    void AddSound(const std::string& name);
    void AddMovie(const std::string& name, int music, int picture);
    void AddVoiceMask(const std::string& pattern, int32_t mask);
    void AddWord(const std::string& label, const std::string& title, const std::string& description);
    void AddGallery(int id, const std::string& name, const std::vector<int>& pictures);
    void AddMusicRoom(int music, int titleImage, int extra);
    void AddNovel(int id, const std::string& name, const std::vector<std::string>& pages);

    // The whole file. Table strings longer than their length field allows are cut; the
    // compiler reports them before they get here.
    std::vector<uint8_t> Build() const;

private:
    struct Table {
        std::vector<uint8_t> bytes;
        uint32_t count = 0;
    };
    struct Novel {
        int id;
        std::string name;
        std::vector<std::string> pages;
    };

    std::vector<uint8_t> code_;
    uint32_t entryPoint_ = 0;
    Table masks_, pictures_, bustups_, music_, sounds_, movies_, voiceMasks_, words_;
    Table gallery_, musicRoom_;
    std::vector<Novel> novels_;
};

}  // namespace rinto::tool::snr
