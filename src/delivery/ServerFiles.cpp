/*
 * Turns the server's resource list into the entries this app may install. FromDocument passes each
 * file element through a chain of filters: app version, test flag, name and target, digest, size.
 * An element that fails one is dropped alone and the rest of the list stays usable. What remains
 * is merged so that each target occurs once.
 */
#include "delivery/ServerFiles.h"

#include <tinyxml2.h>

#include <cctype>
#include <cstdlib>

#include "base/SHA256.h"
#include "base/Strings.h"
#include "delivery/LocalFiles.h"
#include "host/Log.h"

namespace rinto {
namespace {

// The casts matter: tolower is undefined for negative values, which a plain char can hold for
// bytes above 0x7F. The final test rejects a string that is merely the beginning of the other.
bool EqualsIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return i == a.size() && !b[i];
}

// Decimal digits only; false for anything else or a value beyond 64 bits.
bool ParseSize(const char* text, u64& size) {
    if (!text || !*text) return false;
    u64 value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        const u64 digit = u64(*p - '0');
        // Tests before multiplying, so `value` never wraps. The largest u64 is
        // 18446744073709551615: at 1844674407370955161 a next digit 5 still fits, while 6 lowers
        // the limit to 1844674407370955160 and is refused.
        if (value > (~u64(0) - digit) / 10) return false;
        value = value * 10 + digit;
    }
    size = value;
    return true;
}

}  // namespace

// The target must be a single file name, without separators or control characters, so it cannot
// point into another directory. Bytes from 0x80 up pass, which leaves UTF-8 names possible. The
// app's own list, digest file and temporary folder are reserved, so "Resources.XML" is refused as
// well.
bool ServerFiles::IsSafeTarget(const std::string& target) {
    if (target.empty() || target == "." || target == "..") return false;
    for (unsigned char c : target) {
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    }
    // Case-insensitive: some storage folds case.
    return !EqualsIgnoringCase(target, LocalFiles::kListName) &&
           !EqualsIgnoringCase(target, LocalFiles::kDigestsName) &&
           !EqualsIgnoringCase(target, LocalFiles::kTempFolderName);
}

// Unlike a target, a name may contain slashes, but it must be relative and printable ASCII without
// spaces. '%', '?' and '#' are refused because they have a meaning of their own in a URL, and "."
// and ".." because they would move the path elsewhere.
bool ServerFiles::IsSafeName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    for (unsigned char c : name) {
        if (c <= 0x20 || c >= 0x7F || c == '\\' || c == '%' || c == '?' || c == '#' || c == ':') return false;
    }
    for (const std::string& component : Split(name, '/')) {
        if (component == "." || component == "..") return false;
    }
    return true;
}

// A document without a root gives an empty list. The root's `required` is only passed on; it
// filters nothing here.
ServerFiles ServerFiles::FromDocument(const tinyxml2::XMLDocument& document, const std::string& appVersion,
                                      bool testBuild) {
    ServerFiles list;
    const tinyxml2::XMLElement* root = document.RootElement();
    if (!root) return list;
    if (const char* required = root->Attribute("required")) list.required = required;
    for (const tinyxml2::XMLElement* element = root->FirstChildElement("file"); element;
         element = element->NextSiblingElement("file")) {
        const char* name = element->Attribute("name");
        const char* target = element->Attribute("target");
        if (!name || !target) continue;
        if (const char* required = element->Attribute("required")) {
            // Skipped before the merge below, so an entry meant for a newer app cannot displace an
            // older one that this app can use.
            if (CompareVersion(required, appVersion) > 0) continue;
        }
        if (element->BoolAttribute("test", false) && !testBuild) continue;
        Entry entry;
        entry.name = name;
        entry.target = target;
        if (!IsSafeName(entry.name) || !IsSafeTarget(entry.target)) {
            host::Log("resource list : unsafe entry skipped (name \"%s\", target \"%s\")", name, target);
            continue;
        }
        entry.version = element->UnsignedAttribute("version", 0);
        // The digest is optional: without the attribute `sha256` keeps its default, but a
        // malformed one drops the entry instead of installing it unchecked.
        if (const char* sha256 = element->Attribute("sha256")) {
            SHA256::Digest digest;
            if (!SHA256::FromHex(sha256, digest)) {
                host::Log("resource list : malformed sha256 of %s skipped", target);
                continue;
            }
            entry.sha256 = SHA256::ToHex(digest);
        }
        // `hasSize` tells a stated size of 0 from a missing one.
        if (const char* size = element->Attribute("size")) {
            if (!ParseSize(size, entry.sizeBytes)) {
                host::Log("resource list : malformed size of %s skipped", target);
                continue;
            }
            entry.hasSize = true;
        }
        // For the same target the higher version wins, and on a tie the later element; versions 3,
        // 5, 4 leave 5. The winner takes over the place of the first one in the list. As each
        // target is stored once, the search finds at most one match.
        Entry* existing = nullptr;
        for (Entry& file : list.files) {
            if (file.target == entry.target) existing = &file;
        }
        if (!existing) {
            list.files.push_back(std::move(entry));
        } else if (entry.version >= existing->version) {
            *existing = std::move(entry);
        }
    }
    return list;
}

}  // namespace rinto
