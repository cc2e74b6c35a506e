/*
 * Reads one archive entry in sequence, keeping its own position and applying it to the handle
 * before each blocking read.
 */
#include "storage/FileInputStream.h"

namespace rinto {

FileInputStream::FileInputStream(const char* path) : handle_(path, false) {}

void FileInputStream::Close() {
    handle_.Close();
    position_ = 0;
}

u32 FileInputStream::Size() {
    return handle_.Size();
}

bool FileInputStream::IsEOS() {
    return handle_.Tell() >= handle_.Size();
}

void FileInputStream::Seek(u32 pos) {
    position_ = pos;
}

u32 FileInputStream::Read(void* dst, u32 len) {
    if (!handle_.IsOpen()) return 0;
    handle_.Seek(position_);
    u32 bytes = 0;
    if (handle_.ReadSync(dst, len, bytes) == 0) return 0;
    // Counts only delivered bytes; the handle already moved by the whole clamped request, so after
    // a short read the next Read seeks it back.
    position_ += bytes;
    return bytes;
}

}  // namespace rinto
