/*
 * Turns a SaveData record into an enciphered file image with a digest, and moves that image to and
 * from storage. Save and Load find the key and the path, then hand over to WritePath and ReadPath.
 * WritePath encodes the record before it touches the disk, then takes a temporary file through its
 * steps, asking Allow before each one. ReadPath goes through ReadImage, Decode and Decipher, and
 * the first result other than RESULT_OK is passed up, so the caller's record changes only after
 * everything has succeeded.
 */
#include "save/SaveFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/BitStream.h"
#include "base/MD5.h"
#include "base/Settings.h"
#include "host/Log.h"
#include "save/SaveData.h"
#include "storage/Cipher.h"

namespace rinto {
namespace {

constexpr size_t kDigestBytes = 16;
constexpr size_t kReadChunkBytes = 8192;

SaveFile::StepHook g_stepHook = nullptr;
void* g_stepHookUser = nullptr;

// Asks the hook whether a step may run; without a hook every step may. A refusal sets errno, so
// that the log lines of WritePath, which print it, have a reason to show.
bool Allow(SaveFile::Step step) {
    if (g_stepHook == nullptr || g_stepHook(step, g_stepHookUser)) return true;
    errno = EIO;
    return false;
}

void Digest(const std::vector<u8>& bytes, u8 digest[kDigestBytes]) {
    MD5State md5;
    md5_init(&md5);
    // md5_append takes 32-bit lengths; the file cap keeps every buffer well below that.
    md5_append(&md5, bytes.data(), u32(bytes.size()));
    md5_finish(&md5, digest);
}

// "saves" and "saves/" both give "saves/SAVEDATA"; an empty directory gives the bare name, which
// is relative to the working directory.
std::string Join(const std::string& directory, const char* name) {
    if (directory.empty()) return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// The directory to sync for a path: "a/b/SAVEDATA" gives "a/b", "/SAVEDATA" gives "/", and a bare
// "SAVEDATA" gives ".", the working directory.
std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A rename changes the directory, not the file's contents, so syncing the file alone does not
// cover it.
bool SyncDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// The value of one hex digit, or −1, which ParseKey takes as a reason to refuse the whole key.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

const char* SaveFile::ResultText(Result result) {
    switch (result) {
        case RESULT_OK:
            return "ok";
        case RESULT_NO_FILE:
            return "no save file";
        case RESULT_CORRUPT:
            return "corrupt data (digest mismatch)";
        case RESULT_VERSION:
            return "version error (written by a newer version)";
        case RESULT_READ_ERROR:
            return "read error";
        case RESULT_WRITE_ERROR:
            return "write error";
        case RESULT_BAD_KEY:
            return "the save-key setting is not 32 hex digits";
    }
    return "unknown";
}

bool SaveFile::ParseKey(std::string_view hex, Key& key) {
    // The exact length is checked first, which keeps both indexes in the loop within the text.
    if (hex.size() != key.size() * 2) return false;
    Key parsed;
    for (size_t i = 0; i < parsed.size(); ++i) {
        const int high = HexDigit(hex[2 * i]);
        const int low = HexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        // The first digit is the high half: "A5" gives 10 << 4 | 5 = 165.
        parsed[i] = u8(high << 4 | low);
    }
    // The caller's key is replaced only once every digit has been accepted.
    key = parsed;
    return true;
}

bool SaveFile::GetConfiguredKey(Key& key) {
    if (ParseKey(Settings::Get("save-key"), key)) return true;
    host::Log("SaveFile : the save-key setting is not 32 hex digits\n");
    return false;
}

bool SaveFile::Encode(const SaveData& data, const Key& key, std::vector<u8>& file) {
    std::vector<u8> plain;
    BitStream stream(&plain, 0);
    if (!data.Serialize(stream)) return false;
    // The plaintext is the stream's whole buffer, zero-filled to a multiple of 1024 bytes.
    u8 digest[kDigestBytes];
    // The digest covers the zero fill too, so reading has to recover the buffer at its full length
    // to match it.
    Digest(plain, digest);
    std::vector<u8> inner;
    Cipher::Apply(digest, kDigestBytes, true, plain.data(), plain.size(), inner);
    // The digest stands unenciphered at the front because Decipher needs it as the key of the
    // inner pass. It must be placed before the outer pass, which adds its output after it.
    file.assign(digest, digest + kDigestBytes);
    Cipher::Apply(key.data(), u32(key.size()), true, inner.data(), inner.size(), file);
    return true;
}

SaveFile::Result SaveFile::Decipher(const u8* file, size_t size, const Key& key, std::vector<u8>& plain) {
    // This check also keeps the subtraction below from wrapping round. A file of exactly 16 bytes
    // passes and is left to the digest comparison.
    if (size < kDigestBytes) {
        host::Log("SaveFile : %zu bytes are too short for a save file\n", size);
        return RESULT_CORRUPT;
    }
    const u8* stored = file;
    std::vector<u8> inner;
    // The outer pass, with the fixed key, comes off first; what remains is keyed with the stored
    // digest.
    Cipher::Apply(key.data(), u32(key.size()), false, file + kDigestBytes, size - kDigestBytes, inner);
    std::vector<u8> deciphered;
    Cipher::Apply(stored, kDigestBytes, false, inner.data(), inner.size(), deciphered);
    u8 digest[kDigestBytes];
    Digest(deciphered, digest);
    // A wrong key, a damaged digest and damaged data all end here, and cannot be told apart.
    if (std::memcmp(digest, stored, kDigestBytes) != 0) {
        host::Log("SaveFile : digest mismatch, the save data is corrupt\n");
        return RESULT_CORRUPT;
    }
    plain = std::move(deciphered);
    return RESULT_OK;
}

SaveFile::Result SaveFile::Decode(const u8* file, size_t size, const Key& key, SaveData& data) {
    std::vector<u8> plain;
    const Result deciphered = Decipher(file, size, key, plain);
    if (deciphered != RESULT_OK) return deciphered;
    BitStream stream(&plain, 0);
    auto read = std::make_unique<SaveData>();
    // Deserialize fails only for a version above its own, so the result can be given as
    // RESULT_VERSION.
    if (!read->Deserialize(stream)) return RESULT_VERSION;
    data = std::move(*read);
    return RESULT_OK;
}

SaveFile::Result SaveFile::WritePath(const std::string& path, const SaveData& data, const Key& key) {
    std::vector<u8> image;
    // Encoding comes before any file is opened, so a record that does not fit the format leaves
    // the disk alone.
    if (!Encode(data, key, image)) return RESULT_WRITE_ERROR;

    // The temporary file lies beside the real one, so the rename stays within one directory and
    // can replace the old file in a single step.
    const std::string temp = path + kTempSuffix;
    FILE* out = Allow(STEP_OPEN) ? std::fopen(temp.c_str(), "wb") : nullptr;
    if (out == nullptr) {
        host::Log("SaveFile : cannot create %s (%s)\n", temp.c_str(), std::strerror(errno));
        return RESULT_WRITE_ERROR;
    }
    const char* failed = nullptr;
    // An image of 150000 bytes goes out as pieces of 65536, 65536 and 18928. The first failure
    // ends the loop.
    for (size_t done = 0; done < image.size() && !failed;) {
        const size_t piece = std::min(kWritePieceBytes, image.size() - done);
        if (!Allow(STEP_WRITE) || std::fwrite(image.data() + done, 1, piece, out) != piece) failed = "write";
        done += piece;
    }
    // The flush hands the bytes buffered by stdio to the system, and only then can fsync bring
    // them to storage. In the other order the last bytes could be missing from the sync.
    if (!failed && (!Allow(STEP_FLUSH) || std::fflush(out) != 0)) failed = "flush";
    if (!failed && (!Allow(STEP_SYNC) || ::fsync(::fileno(out)) != 0)) failed = "sync";
    if (failed) {
        // The stream is closed after a failure as well, so that it is not leaked; the name of the
        // step that failed is kept for the log.
        std::fclose(out);
    } else if (!Allow(STEP_CLOSE)) {
        // When the hook refuses this step the file is really closed all the same, and only the
        // outcome is made a failure.
        std::fclose(out);
        failed = "close";
    } else if (std::fclose(out) != 0) {
        failed = "close";
    }
    // Reached without a failure only when every byte is written, synced and closed. Until this
    // call the old file is still the one under the real name.
    if (!failed && (!Allow(STEP_RENAME) || std::rename(temp.c_str(), path.c_str()) != 0)) failed = "rename";
    if (failed) {
        host::Log("SaveFile : %s of %s failed (%s)\n", failed, temp.c_str(), std::strerror(errno));
        std::remove(temp.c_str());
        return RESULT_WRITE_ERROR;
    }
    // The new file is in place; without a synced directory it may not survive a power loss, and
    // the caller should not count on it.
    if (!Allow(STEP_SYNC_DIRECTORY) || !SyncDirectory(DirectoryOf(path))) {
        host::Log("SaveFile : syncing the directory of %s failed (%s)\n", path.c_str(), std::strerror(errno));
        return RESULT_WRITE_ERROR;
    }
    return RESULT_OK;
}

SaveFile::Result SaveFile::ReadImage(const std::string& path, std::vector<u8>& image) {
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        // A missing file is an ordinary case, as on a first start, and gets no log line.
        if (errno == ENOENT) return RESULT_NO_FILE;
        host::Log("SaveFile : cannot open %s (%s)\n", path.c_str(), std::strerror(errno));
        return RESULT_READ_ERROR;
    }
    image.clear();
    bool tooLarge = false;
    for (;;) {
        const size_t had = image.size();
        // The cap is 2048 chunks of 8192 bytes, so full chunks land exactly on it. One more byte
        // then tells a file of just that size, which is accepted, from a larger one.
        if (had >= kMaxFileBytes) {
            tooLarge = std::fgetc(in) != EOF;
            break;
        }
        // The vector grows by a whole chunk before the read and is then cut back to what arrived,
        // so no filler bytes stay in the image.
        image.resize(had + kReadChunkBytes);
        const size_t got = std::fread(image.data() + had, 1, kReadChunkBytes, in);
        image.resize(had + got);
        // A short read means either the end of the file or an error; ferror below tells which.
        if (got < kReadChunkBytes) break;
    }
    // Asked before fclose, after which the stream may no longer be used.
    const bool readError = std::ferror(in) != 0;
    std::fclose(in);
    if (readError) {
        host::Log("SaveFile : reading %s failed\n", path.c_str());
        return RESULT_READ_ERROR;
    }
    if (tooLarge) {
        host::Log("SaveFile : %s is larger than any save file\n", path.c_str());
        return RESULT_CORRUPT;
    }
    return RESULT_OK;
}

SaveFile::Result SaveFile::ReadPath(const std::string& path, SaveData& data, const Key& key) {
    std::vector<u8> image;
    const Result read = ReadImage(path, image);
    if (read != RESULT_OK) return read;
    return Decode(image.data(), image.size(), key, data);
}

SaveFile::Result SaveFile::Save(const std::string& directory, const SaveData& data) {
    Key key;
    // The key is looked up before the path is used, so a bad setting leaves the files alone.
    if (!GetConfiguredKey(key)) return RESULT_BAD_KEY;
    return WritePath(Join(directory, kFileName), data, key);
}

SaveFile::Result SaveFile::Load(const std::string& directory, SaveData& data) {
    Key key;
    if (!GetConfiguredKey(key)) return RESULT_BAD_KEY;
    return ReadPath(Join(directory, kFileName), data, key);
}

std::string SaveFile::PathIn(const std::string& directory, const char* name) {
    return Join(directory, name);
}

void SaveFile::SetStepHook(StepHook hook, void* user) {
    g_stepHook = hook;
    g_stepHookUser = user;
}

}  // namespace rinto
