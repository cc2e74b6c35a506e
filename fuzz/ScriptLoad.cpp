// The scenario loader on arbitrary bytes: tables are cut at the end of the file and every
// string they expose ends inside the image.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "host/Log.h"
#include "script/Script.h"

namespace {

void Quiet(const char*, void*) {}

// strlen reads up to the terminator, so a string that lacks one inside the image makes it read
// beyond the input. Null counts as length 0, which makes a missing name acceptable.
size_t Touch(const char* text) {
    return text ? std::strlen(text) : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    host::SetLogSink(&Quiet, nullptr);
    rinto::Script script(data, static_cast<uint32_t>(size));
    // The lengths are summed and the sum decides the return value, so the compiler cannot drop the
    // strlen calls as unused.
    size_t total = 0;
    for (int i = 0; i < script.GetMaskCount(); ++i) total += Touch(script.GetMaskInfo(i)->name);
    for (int i = 0; i < script.GetPictureCount(); ++i) total += Touch(script.GetPictureInfo(i)->name);
    for (int i = 0; i < script.GetBustupCount(); ++i) {
        total += Touch(script.GetBustupInfo(i)->name) + Touch(script.GetBustupInfo(i)->secondName);
    }
    for (int i = 0; i < script.GetMusicCount(); ++i) {
        total += Touch(script.GetMusicInfo(i)->name) + Touch(script.GetMusicInfo(i)->secondName);
    }
    for (int i = 0; i < script.GetSoundCount(); ++i) total += Touch(script.GetSoundInfo(i)->name);
    for (int i = 0; i < script.GetMovieCount(); ++i) total += Touch(script.GetMovieInfo(i)->name);
    for (int i = 0; i < script.GetWordCount(); ++i) {
        const rinto::WordInfo* word = script.GetWordInfo(i);
        total += Touch(word->label) + Touch(word->title) + Touch(word->description);
    }
    for (int i = 0; i < script.GetPictureTableCount(); ++i) {
        const rinto::PictureTable* set = script.GetPictureTable(i);
        total += Touch(set->name);
        // A count equal to kMaxPictures passes; one more traps, which ends the run as a crash.
        if (set->count > rinto::PictureTable::kMaxPictures) __builtin_trap();
    }
    for (int i = 0; i < script.GetNovelCount(); ++i) {
        const rinto::NovelInfo* chapter = script.GetNovelInfo(i);
        total += Touch(chapter->name);
        // This visits the whole of pages, with no count to stop it early, so an entry without a
        // page has to be null or a valid string.
        for (const char* page : chapter->pages) total += Touch(page);
    }
    total += static_cast<size_t>(script.GetVoiceMask("h001"));
    return total == 0xFFFFFFFF ? 1 : 0;
}
