// The save file: the MD5 digest of the serialised record (16 bytes), then the record enciphered
// twice with Cipher — first keyed with the digest itself, then with the fixed key of the
// "save-key" setting. Reading deciphers in the opposite order and checks the digest before any
// field is taken.
//
// Writing never leaves a moment without a valid file: the data goes to the name + ".tmp", which
// is flushed, synced to storage and closed before it is renamed over the old file, and the
// directory is synced after that. A failure at any step before the rename removes the temporary
// file and leaves the old one as it was.
//
// Thread-safety: every function may be called from any thread (the save and load tasks call them
// on their workers), but two writes to the same file must not overlap.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/Types.h"

namespace rinto {

class SaveData;

class SaveFile {
public:
    using Key = std::array<u8, 16>;

    enum Result {
        RESULT_OK = 0,
        RESULT_NO_FILE,      // nothing to read: the defaults stand
        RESULT_CORRUPT,      // the digest does not match: damaged or not a save file
        RESULT_VERSION,      // written by a newer version
        RESULT_READ_ERROR,   // the file exists but could not be read
        RESULT_WRITE_ERROR,  // the old file, if any, is untouched (see Write)
        RESULT_BAD_KEY,      // the "save-key" setting is not 32 hex digits
    };
    static const char* ResultText(Result result);

    static constexpr const char* kFileName = "SAVEDATA";
    static constexpr const char* kTempSuffix = ".tmp";
    // Far above the largest record the format can describe (about 8.4 MB); a larger file is
    // rejected as corrupt before it is read into memory.
    static constexpr size_t kMaxFileBytes = 16u << 20;

    // The key of the "save-key" setting. False, with a log line that never shows the value, when
    // it is not 32 hex digits.
    static bool GetConfiguredKey(Key& key);
    // Exactly 32 hex digits, either case.
    static bool ParseKey(std::string_view hex, Key& key);

    // The file image of `data`; false (with a log line) when the record does not fit the format.
    static bool Encode(const SaveData& data, const Key& key, std::vector<u8>& file);
    // The first half of Decode: deciphers and checks the digest. RESULT_OK (with the plaintext,
    // version byte first) or RESULT_CORRUPT.
    static Result Decipher(const u8* file, size_t size, const Key& key, std::vector<u8>& plain);
    // RESULT_OK, RESULT_CORRUPT or RESULT_VERSION; `data` is replaced only on RESULT_OK.
    static Result Decode(const u8* file, size_t size, const Key& key, SaveData& data);

    // `directory` + `name`; the directory may end with a separator or not.
    static std::string PathIn(const std::string& directory, const char* name);

    // `directory` + "SAVEDATA" with the configured key: what the save and load tasks use. The
    // directory may end with a separator or not.
    static Result Save(const std::string& directory, const SaveData& data);
    // RESULT_NO_FILE when there is no file; `data` is replaced only on RESULT_OK.
    static Result Load(const std::string& directory, SaveData& data);

    // The same for any file name and key (the inspector). The temporary file is path + ".tmp".
    static Result WritePath(const std::string& path, const SaveData& data, const Key& key);
    static Result ReadPath(const std::string& path, SaveData& data, const Key& key);
    // The file's bytes, unchecked: RESULT_OK, RESULT_NO_FILE, RESULT_READ_ERROR, or RESULT_CORRUPT
    // for a file above kMaxFileBytes.
    static Result ReadImage(const std::string& path, std::vector<u8>& image);

    // Test seam: the steps of WritePath in order. STEP_WRITE comes before each piece of the file.
    enum Step {
        STEP_OPEN,
        STEP_WRITE,
        STEP_FLUSH,
        STEP_SYNC,
        STEP_CLOSE,
        STEP_RENAME,
        STEP_SYNC_DIRECTORY,
        STEP_COUNT
    };
    static constexpr size_t kWritePieceBytes = 64 * 1024;
    // Called before each step; false makes that step fail. Null (the default) removes the hook.
    // Set it only while no write runs.
    using StepHook = bool (*)(Step step, void* user);
    static void SetStepHook(StepHook hook, void* user);
};

}  // namespace rinto
