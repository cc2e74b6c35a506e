/*
 * Picks the loader class for a numeric layer type and passes on just the parameters that type
 * uses. Pictures, bust-ups and movies are first looked up in the script's tables, and their
 * Shift-JIS names are converted to UTF-8 to build a path. The other types take their parameters
 * directly or need none.
 */
#include "layers/LayerLoader.h"

#include "base/SJIS.h"
#include "base/UTF.h"
#include "layers/AnimationLayerLoader.h"
#include "layers/BlurEffectLayerLoader.h"
#include "layers/BustupLayerLoader.h"
#include "layers/MovieLayerLoader.h"
#include "layers/NullLayerLoader.h"
#include "layers/PictureLayerLoader.h"
#include "layers/TileLayerLoader.h"
#include "layers/UrurunEffectLayerLoader.h"
#include "layers/WeatherLayerLoader.h"
#include "script/Script.h"

namespace rinto {
namespace {

// Converts by way of UTF-16. A null name becomes an empty string, since a std::string must not be
// built from a null pointer.
std::string ToUTF8(const char* sjis) {
    return UTF::ToUTF8(SJIS::ToUTF16(std::string(sjis ? sjis : "")));
}

}  // namespace

std::unique_ptr<LayerLoader> CreateLayerLoader(const Script* script, int type, const int* args) {
    // Applies to types 0 and 5 as well, although they read no parameters.
    if (args == nullptr) return nullptr;
    switch (type) {
        case 0:
            return std::make_unique<NullLayerLoader>();
        case 1:
            return std::make_unique<TileLayerLoader>(args[0], args[1], args[2]);
        case 2: {
            // A null script and a missing table entry take the same exit, so callers have to check
            // the result for null.
            const PictureInfo* info = script ? script->GetPictureInfo(args[0]) : nullptr;
            if (info == nullptr) return nullptr;
            return std::make_unique<PictureLayerLoader>(Script::CreatePicturePath(ToUTF8(info->name), 0));
        }
        case 3: {
            const BustupInfo* info = script ? script->GetBustupInfo(args[0]) : nullptr;
            if (info == nullptr) return nullptr;
            return std::make_unique<BustupLayerLoader>(Script::CreateBustupPath(ToUTF8(info->name), 0),
                                                       ToUTF8(info->secondName), info->number);
        }
        case 4:
            return std::make_unique<AnimationLayerLoader>(args[0]);
        case 5:
            return std::make_unique<BlurEffectLayerLoader>();
        case 6: {
            const MovieInfo* info = script ? script->GetMovieInfo(args[0]) : nullptr;
            if (info == nullptr) return nullptr;
            // The volume kind, args[2], is passed before the volume, args[1]. A volume of 500
            // becomes 0.5.
            return std::make_unique<MovieLayerLoader>(Script::CreateMoviePath(ToUTF8(info->name)), args[2],
                                                      float(args[1]) * 0.001f);
        }
        case 7:
            return std::make_unique<WeatherLayerLoader>(args[0], args[1]);
        case 8:
            return std::make_unique<UrurunEffectLayerLoader>(args[0]);
        default:
            return nullptr;
    }
}

}  // namespace rinto
