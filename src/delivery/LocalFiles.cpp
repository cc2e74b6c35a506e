/*
 * Loads and saves the list of installed archives and their digests. Read builds the entries from
 * the XML and then adds the digests from the text file; Write does the reverse through ToXML and
 * DigestsText, replacing each file by a rename. The entries in `files` lead: a digest whose name
 * has no entry is dropped on the next write.
 */
#include "delivery/LocalFiles.h"

#include <fcntl.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/SHA256.h"
#include "host/Log.h"

namespace rinto {
namespace {

// fread returns 0 both at the end and on an error, so ferror decides whether the text is complete.
// On a read error `text` keeps what came before it.
bool ReadText(const std::string& path, std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char chunk[4096];
    size_t got = 0;
    text.clear();
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) text.append(chunk, got);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

// Temporary file, data, fsync (with `sync`), rename: the old file stays whole until the new one is.
bool WriteReplacing(const std::string& path, const std::string& bytes, bool sync) {
    // Placed beside the target, since rename can only replace a file within the same file system.
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        host::Log("cannot create %s : %s", temp.c_str(), std::strerror(errno));
        return false;
    }
    // write may take fewer bytes than offered, so the loop goes on from `done`. A call interrupted
    // by a signal is repeated; any other result that is not positive ends the loop as a failure.
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        ok = wrote > 0;
        if (ok) done += size_t(wrote);
    }
    // The sync has to precede the rename; otherwise a power loss could leave the new name on data
    // that never reached the disk.
    ok = ok && (!sync || ::fsync(fd) == 0);
    // close stands left of && so that the descriptor is released after a failed write too, and its
    // own error still counts.
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        host::Log("cannot write %s : %s", path.c_str(), std::strerror(errno));
        std::remove(temp.c_str());
    }
    return ok;
}

}  // namespace

// Returns the first match in a linear search. The pointer is into `files`, so adding or removing
// entries can invalidate it.
LocalFiles::Entry* LocalFiles::Find(const std::string& name) {
    for (Entry& entry : files) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

const LocalFiles::Entry* LocalFiles::Find(const std::string& name) const {
    return const_cast<LocalFiles*>(this)->Find(name);
}

// The digests are optional: if their file cannot be read, the entries are still returned. Without
// a usable list the digests are not read at all.
LocalFiles LocalFiles::Read(const std::string& listPath, const std::string& digestsPath) {
    LocalFiles list;
    tinyxml2::XMLDocument document;
    const tinyxml2::XMLError error = document.LoadFile(listPath.c_str());
    if (error == tinyxml2::XML_ERROR_FILE_NOT_FOUND ||
        error == tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED) {
        host::Log("file not found.");
        return list;
    }
    if (error != tinyxml2::XML_SUCCESS) {
        host::Log("parse error : %d", int(error));
        return list;
    }
    const tinyxml2::XMLElement* root = document.RootElement();
    if (const char* timestamp = root->Attribute("timestamp")) list.timestamp = timestamp;
    list.reslevel = root->UnsignedAttribute("reslevel", 0);
    for (const tinyxml2::XMLElement* element = root->FirstChildElement("file"); element;
         element = element->NextSiblingElement("file")) {
        const char* name = element->Attribute("name");
        if (!name) continue;
        // A missing or unreadable number becomes 0, so the entry is kept.
        list.files.push_back(
            {name, element->UnsignedAttribute("version", 0), element->UnsignedAttribute("size", 0)});
    }

    std::string text;
    if (!ReadText(digestsPath, text)) return list;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack its line break; `start` then lands one past the end and the loop
        // stops.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        SHA256::Digest digest;
        // 64 hex digits, two spaces and at least one character of name make 67. For "a.rom" the
        // line has 71 characters and the name starts at index 66. The length test comes first, as
        // compare throws when its position lies past the end of the string.
        if (line.size() < 67 || line.compare(64, 2, "  ") != 0 ||
            !SHA256::FromHex(line.substr(0, 64), digest)) {
            continue;
        }
        list.digests[line.substr(66)] = SHA256::ToHex(digest);
    }
    return list;
}

std::string LocalFiles::ToXML() const {
    tinyxml2::XMLDocument document;
    document.InsertEndChild(document.NewDeclaration());
    tinyxml2::XMLElement* root = document.NewElement("resources");
    root->SetAttribute("timestamp", timestamp.c_str());
    root->SetAttribute("reslevel", reslevel);
    document.InsertEndChild(root);
    for (const Entry& entry : files) {
        tinyxml2::XMLElement* element = document.NewElement("file");
        element->SetAttribute("name", entry.name.c_str());
        element->SetAttribute("version", entry.version);
        element->SetAttribute("size", entry.size);
        root->InsertEndChild(element);
    }
    tinyxml2::XMLPrinter printer(nullptr, true);
    document.Print(&printer);
    // CStrSize counts the terminating null, which must not end up in the file.
    return std::string(printer.CStr(), size_t(printer.CStrSize() - 1));
}

// Follows the order of `files`, not the sorted order of the map.
std::string LocalFiles::DigestsText() const {
    std::string text;
    for (const Entry& entry : files) {
        auto it = digests.find(entry.name);
        if (it != digests.end()) text += it->second + "  " + entry.name + "\n";
    }
    return text;
}

bool LocalFiles::Write(const std::string& listPath, const std::string& digestsPath) const {
    // The digests only serve checks by hand; the list is what the next start goes by.
    const bool digestsWritten = WriteReplacing(digestsPath, DigestsText(), false);
    // The call stands left of && so that the list is written even when the digests failed; the
    // result still reports that failure.
    return WriteReplacing(listPath, ToXML(), true) && digestsWritten;
}

}  // namespace rinto
