// The archive index is downloaded: any bytes must give clean lookups and a walk that ends,
// without reading outside the index. The input is a path line, then the index.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "storage/Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* newline = static_cast<const uint8_t*>(memchr(data, '\n', size));
    const size_t pathBytes = newline ? size_t(newline - data) : 0;
    const std::string path(reinterpret_cast<const char*>(data), pathBytes);
    const size_t indexStart = newline ? pathBytes + 1 : 0;
    std::vector<uint8_t> index(data + indexStart, data + size);
    auto archive = rinto::File::Archive::FromIndex(std::move(index), 16);

    rinto::File::Archive::Entry entry;
    archive->LookupSJIS(path, entry);
    archive->Lookup(path.c_str(), entry);
    // Looking up what the walk reports reaches the deepest blocks the index has.
    archive->Walk([&](const rinto::File::Archive::WalkItem& item) {
        rinto::File::Archive::Entry found;
        archive->LookupSJIS(item.path, found);
    });
    return 0;
}
