/*
 * Sets gallery flags in the global save data for a picture or movie and for the entries its table
 * record links to.
 */
#include "layers/MarkCG.h"

#include "save/SaveData.h"
#include "script/Script.h"

namespace rinto {

void MarkCG(const Script* script, int type, const int* args) {
    if (script == nullptr || args == nullptr || !g_saveData) return;
    AchieveData& achieve = g_saveData->achieve;
    if (type == 2) {
        const PictureInfo* picture = script->GetPictureInfo(args[0]);
        if (picture == nullptr) return;
        // Marked only after the lookup succeeds, so a number without a table entry sets no flag.
        AchieveData::Mark(achieve.pictureFlags, u32(args[0]));
        if (picture->linkedPicture >= 0) AchieveData::Mark(achieve.pictureFlags, u32(picture->linkedPicture));
    } else if (type == 6) {
        const MovieInfo* movie = script->GetMovieInfo(args[0]);
        if (movie == nullptr) return;
        AchieveData::Mark(achieve.movieFlags, u32(args[0]));
        // A negative number means that nothing is linked, and it must not reach the unsigned cast.
        if (movie->music >= 0) AchieveData::Mark(achieve.musicFlags, u32(movie->music));
        if (movie->picture >= 0) AchieveData::Mark(achieve.pictureFlags, u32(movie->picture));
    }
}

}  // namespace rinto
