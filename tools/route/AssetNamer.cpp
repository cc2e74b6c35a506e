/*
 * Turns decoded story commands into the archive paths of the assets they open. The caller passes a
 * command's arguments to Name, overload resolution picks the rule for that command, and results
 * are appended to the caller's list without clearing it. Table entries are looked up in the script
 * and their names converted to UTF-8 before a path is built. Parsed message voices are cached by
 * text pointer, so the script and its strings must outlive the namer unchanged.
 */
#include "route/AssetNamer.h"

#include "base/SJIS.h"
#include "base/UTF.h"
#include "layers/AnimationLayer.h"
#include "route/MessageScan.h"
#include "script/Script.h"

namespace rinto::tool::route {
namespace {

// A null string reads as empty.
std::string ToUTF8(const char* sjis) {
    return UTF::ToUTF8(SJIS::ToUTF16(std::string(sjis ? sjis : "")));
}

// Layer types of LAYERLOAD (the loaders' table).
constexpr int kLayerPicture = 2;
constexpr int kLayerBustup = 3;
constexpr int kLayerAnimation = 4;
constexpr int kLayerMovie = 6;
constexpr int kLayerWeather = 7;
// LAYERLOAD loads only into layer ids and the selected layers.
constexpr int kTargetSelected = -4;
constexpr int kWipeMask = 1;

}  // namespace

// Walker::Use builds the identity of an asset without a path from this word and the table index,
// so no two kinds may share a word.
const char* AssetKindName(AssetKind kind) {
    switch (kind) {
        case ASSET_PICTURE:
            return "picture";
        case ASSET_BUSTUP:
            return "bust-up";
        case ASSET_MOVIE:
            return "movie";
        case ASSET_ATLAS:
            return "atlas";
        case ASSET_MASK:
            return "mask";
        case ASSET_MUSIC:
            return "music";
        case ASSET_EFFECT:
            return "effect";
        case ASSET_VOICE:
            return "voice";
    }
    return "asset";
}

void AssetNamer::Name(const Scripter::ArgsLAYERLOAD& args, std::vector<AssetName>& out) {
    // Targets of 0 and up pass, and so does -4; a target such as -1 loads nothing and names
    // nothing.
    if (args.target < 0 && args.target != kTargetSelected) return;
    const int index = args.params[0];
    switch (args.type) {
        case kLayerPicture: {
            const PictureInfo* info = script_.GetPictureInfo(index);
            // A missing table entry is still pushed, with an empty path and its index, so that the
            // broken reference can be reported.
            out.push_back(
                {ASSET_PICTURE, info ? Script::CreatePicturePath(ToUTF8(info->name), 0) : "", index});
            break;
        }
        case kLayerBustup: {
            const BustupInfo* info = script_.GetBustupInfo(index);
            out.push_back({ASSET_BUSTUP, info ? Script::CreateBustupPath(ToUTF8(info->name), 0) : "", index});
            break;
        }
        case kLayerMovie: {
            const MovieInfo* info = script_.GetMovieInfo(index);
            out.push_back({ASSET_MOVIE, info ? Script::CreateMoviePath(ToUTF8(info->name)) : "", index});
            break;
        }
        // No table is involved here: the index itself picks the atlas. The small character range
        // is tested first, values from 0 up to that range use the effect atlas, and negative
        // values or those above the range name nothing. The table index stays at -1.
        case kLayerAnimation:
            if (index >= AnimationLayer::KIND_SD_FIRST && index <= AnimationLayer::KIND_SD_LAST) {
                out.push_back({ASSET_ATLAS, kSmallCharacterAtlas});
            } else if (index >= 0 && index < AnimationLayer::KIND_SD_FIRST) {
                out.push_back({ASSET_ATLAS, kEffectAtlas});
            }
            break;
        case kLayerWeather:
            out.push_back({ASSET_ATLAS, kEffectAtlas});
            break;
        default:
            break;
    }
}

void AssetNamer::Name(const Scripter::ArgsWIPE& args, std::vector<AssetName>& out) {
    // A wipe without frames never opens its mask.
    if (args.kind != kWipeMask || args.frames <= 0) return;
    const MaskInfo* info = script_.GetMaskInfo(args.params[0]);
    out.push_back({ASSET_MASK, info ? Script::CreateMaskPath(ToUTF8(info->name)) : "", args.params[0]});
}

void AssetNamer::Name(const Scripter::ArgsBGMPLAY& args, std::vector<AssetName>& out) {
    const MusicInfo* info = script_.GetMusicInfo(args.id);
    out.push_back({ASSET_MUSIC, info ? Script::CreateMusicPath(ToUTF8(info->name)) : "", args.id});
}

void AssetNamer::Sound(int id, std::vector<AssetName>& out) {
    const SoundInfo* info = script_.GetSoundInfo(id);
    out.push_back({ASSET_EFFECT, info ? Script::CreateSoundPath(ToUTF8(info->name)) : "", id});
}

void AssetNamer::Name(const Scripter::ArgsSEPLAY& args, std::vector<AssetName>& out) {
    Sound(args.id, out);
}

void AssetNamer::Name(const Scripter::ArgsSEONCE& args, std::vector<AssetName>& out) {
    Sound(args.id, out);
}

// The voice player takes several voices at once, separated by '|'.
void AssetNamer::Voices(const std::string& names, std::vector<AssetName>& out) {
    size_t begin = 0;
    // The <= lets an empty last part end the loop normally. In "a||b" the parts are 0-1, 2-2 and
    // 3-4: "a" and "b" are kept, the empty middle is skipped, and begin becomes 5, past the length
    // of 4. An empty string takes one pass and adds nothing.
    while (begin <= names.size()) {
        size_t end = names.find('|', begin);
        if (end == std::string::npos) end = names.size();
        if (end > begin)
            out.push_back({ASSET_VOICE, Script::CreateVoicePath(names.substr(begin, end - begin))});
        begin = end + 1;
    }
}

void AssetNamer::Name(const Scripter::ArgsVOICEPLAY& args, std::vector<AssetName>& out) {
    Voices(ToUTF8(args.name), out);
}

void AssetNamer::Name(const Scripter::ArgsMSGSET& args, std::vector<AssetName>& out) {
    out.push_back({ASSET_ATLAS, kMessageAtlas});
    // The lookup compares addresses, not characters. Equal texts at two addresses are parsed
    // separately, with the same result.
    auto known = messageVoices_.find(args.text);
    if (known == messageVoices_.end()) {
        std::vector<AssetName> voices;
        for (const std::string& names : MessageScan::Of(args.text).voices) Voices(names, voices);
        known = messageVoices_.emplace(args.text, std::move(voices)).first;
    }
    // Copied and not moved, because the cached list serves the next call with the same text.
    out.insert(out.end(), known->second.begin(), known->second.end());
}

void AssetNamer::Name(const Scripter::ArgsSELECT&, std::vector<AssetName>& out) {
    out.push_back({ASSET_ATLAS, kMessageAtlas});
}

}  // namespace rinto::tool::route
