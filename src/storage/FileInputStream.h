// A stream over one archive entry. Read blocks the calling thread until the archive reader has
// delivered the bytes, so streams are read by decoder threads, never on the GL thread.
//
// A path that no archive holds gives a stream of size 0 that reads nothing (and the archive layer
// logs "file open error"). One stream is used by one thread at a time.
#pragma once

#include "base/Types.h"
#include "storage/File.h"
#include "storage/InputStream.h"

namespace rinto {

class FileInputStream : public InputStream {
public:
    explicit FileInputStream(const char* path);

    bool IsOpen() const { return handle_.IsOpen(); }

    void Close() override;
    u32 Size() override;
    bool IsEOS() override;
    // Only stores the position; the next Read clamps it to the size.
    void Seek(u32 pos) override;
    // Less than `len` at the end of the entry, or when the archive file is shorter than its index
    // says.
    u32 Read(void* dst, u32 len) override;

private:
    File::HandleRef handle_;
    u32 position_ = 0;
};

}  // namespace rinto
