// The content server's resource list "resources.xml", as far as this application may use it:
// per installed file name ("target") the entry with the highest version, among equal versions
// the later one. The list is outside input: names and targets are checked before anything is
// built from them, so a hostile list can neither write nor delete outside the caches directory
// nor point a request at another scheme. Any thread; a plain value.
#pragma once

#include <string>
#include <vector>

#include "base/Types.h"

namespace tinyxml2 {
class XMLDocument;
}

namespace rinto {

class ServerFiles {
public:
    struct Entry {
        std::string name;    // path on the server relative to the base URL; '*' = resolution level
        std::string target;  // file name in the caches directory
        u32 version = 0;
        // Optional checks the publishing tool writes: 64 lower-case hex digits or empty, and the
        // size in bytes when `hasSize`.
        std::string sha256;
        u64 sizeBytes = 0;
        bool hasSize = false;
    };

    // The root's "required": the lowest application version that may use this content.
    std::string required = "0";
    std::vector<Entry> files;

    // Reads the "file" children of the root in document order. An element without "name" or
    // "target", with an unsafe name or target, or with a malformed "sha256" or "size" is skipped
    // with a log line; one whose "required" is above `appVersion`, or a "test" one outside a test
    // build, is skipped silently.
    static ServerFiles FromDocument(const tinyxml2::XMLDocument& document, const std::string& appVersion,
                                    bool testBuild);

    // A plain file name directly in the caches directory that is neither the local list, its
    // digests nor the temporary folder: no separator, not "." or "..", no control character.
    static bool IsSafeTarget(const std::string& target);
    // A relative path under the base URL: printable ASCII without space, '\\', '%', '?', '#' or
    // ':', not starting with '/', and no "." or ".." component.
    static bool IsSafeName(const std::string& name);
};

}  // namespace rinto
