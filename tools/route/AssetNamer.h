// The files a story command makes the adventure scene open, worked out from the command's record
// and the scenario's tables the way the scene's loaders build their paths: pictures, bust-ups and
// movies of LAYERLOAD through their tables, the effect atlases of animation and weather layers,
// WIPE's mask, the music and effects of BGMPLAY, SEPLAY and SEONCE, VOICEPLAY's voices and the
// `@v` voices inside message texts, and the message atlas of every message and choice.
//
// A table index the scenario's table does not hold names no file: it comes back with an empty
// path, so the caller can report the broken reference itself.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/Scripter.h"

namespace rinto {
class Script;
}

namespace rinto::tool::route {

enum AssetKind : uint8_t {
    ASSET_PICTURE,
    ASSET_BUSTUP,
    ASSET_MOVIE,
    ASSET_ATLAS,
    ASSET_MASK,
    ASSET_MUSIC,
    ASSET_EFFECT,
    ASSET_VOICE,
};

// "picture", "bust-up", ...
const char* AssetKindName(AssetKind kind);

struct AssetName {
    AssetKind kind;
    std::string path;     // absolute archive path in UTF-8; empty when the table has no entry
    int tableIndex = -1;  // the entry of the picture, bust-up, movie, mask, music or effect table
};

// Reads only the script it was given; one namer per thread.
class AssetNamer {
public:
    static constexpr const char* kMessageAtlas = "/msgtex.txa";
    static constexpr const char* kEffectAtlas = "/effects.txa";
    static constexpr const char* kSmallCharacterAtlas = "/sdtex.txa";

    explicit AssetNamer(const Script& script) : script_(script) {}

    // Appends what the command names to `out`; most commands name nothing.
    template <typename Args>
    void Name(const Args&, std::vector<AssetName>&) {}
    void Name(const Scripter::ArgsLAYERLOAD& args, std::vector<AssetName>& out);
    void Name(const Scripter::ArgsWIPE& args, std::vector<AssetName>& out);
    void Name(const Scripter::ArgsBGMPLAY& args, std::vector<AssetName>& out);
    void Name(const Scripter::ArgsSEPLAY& args, std::vector<AssetName>& out);
    void Name(const Scripter::ArgsSEONCE& args, std::vector<AssetName>& out);
    void Name(const Scripter::ArgsVOICEPLAY& args, std::vector<AssetName>& out);
    // The voices of a text are worked out once per text: a story passes the same message on
    // many routes.
    void Name(const Scripter::ArgsMSGSET& args, std::vector<AssetName>& out);
    void Name(const Scripter::ArgsSELECT& args, std::vector<AssetName>& out);

private:
    void Sound(int id, std::vector<AssetName>& out);
    static void Voices(const std::string& names, std::vector<AssetName>& out);

    const Script& script_;
    std::unordered_map<const char*, std::vector<AssetName>> messageVoices_;
};

}  // namespace rinto::tool::route
