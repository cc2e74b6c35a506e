#include "graphics/TXA4.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/Types.h"
#include "graphics/TXAFile.h"
#include "graphics/TextureFormat.h"
#include "host/Log.h"
#include "host/TextureUpload.h"

namespace rinto {

std::unique_ptr<TXA4> g_sysTex;
std::unique_ptr<TXA4> g_msgTex;
std::unique_ptr<TXA4> g_effectTex;
std::unique_ptr<TXA4> g_sdTex;

namespace {

constexpr unsigned kNone = std::numeric_limits<unsigned>::max();

bool NameLess(const TXA4::Source& a, const TXA4::Source& b) {
    return std::strcmp(a.name, b.name) < 0;
}

GLuint Upload(const TXAFile::Entry& entry, const std::vector<u8>& pixels) {
    host::TextureUpload upload(GL_LINEAR, GL_LINEAR, 1);
    const GLenum error =
        upload.Level(0, TextureFormat::GetGLFormat(), GL_UNSIGNED_BYTE, static_cast<GLsizei>(entry.width),
                     static_cast<GLsizei>(entry.height), pixels.data());
    if (error != GL_NO_ERROR) {
        host::Log("TXA4 : \"%s\" : glTexImage2D() failed.(0x%04x)", entry.name, error);
        return 0;
    }
    return upload.Release();
}

}  // namespace

TXA4::TXA4(const void* data, unsigned size) {
    TXAFile file;
    if (!file.Open(data, size)) {
        host::Log("TXA4 : not an atlas");
        return;
    }

    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);

    const std::vector<TXAFile::Entry>& entries = file.GetEntries();
    failedCount_ = file.GetDeclaredCount() - static_cast<unsigned>(entries.size());
    sources_.reserve(entries.size());
    std::vector<u8> scratch;
    std::vector<u8> pixels;
    std::vector<unsigned> indices;
    indices.reserve(entries.size());
    for (const TXAFile::Entry& entry : entries) {
        Source source = {};
        std::memcpy(source.name, entry.name, sizeof(source.name));
        if (static_cast<GLint>(std::max(entry.width, entry.height)) > maxTextureSize) {
            host::Log("TXA4 : \"%s\" : %u x %u exceeds the texture limit %d", entry.name, entry.width,
                      entry.height, maxTextureSize);
        } else if (file.Decode(entry, scratch, pixels, TextureFormat::Get())) {
            source.texture = Upload(entry, pixels);
        }
        if (source.texture == 0) ++failedCount_;
        sources_.push_back(source);
        indices.push_back(entry.index);
    }

    // Look-ups are a binary search; a file out of name order would hide some names.
    std::vector<unsigned> order(sources_.size());
    for (unsigned i = 0; i < order.size(); ++i) order[i] = i;
    if (!std::is_sorted(sources_.begin(), sources_.end(), NameLess)) {
        host::Log("TXA4 : entries are not in name order");
        std::stable_sort(order.begin(), order.end(),
                         [this](unsigned a, unsigned b) { return NameLess(sources_[a], sources_[b]); });
        std::vector<Source> sorted;
        sorted.reserve(sources_.size());
        for (unsigned i : order) sorted.push_back(sources_[i]);
        sources_ = std::move(sorted);
    }

    positions_.assign(sources_.size(), kNone);
    for (unsigned position = 0; position < order.size(); ++position) {
        const unsigned index = indices[order[position]];
        if (index >= positions_.size() || positions_[index] != kNone) {
            host::Log("TXA4 : \"%s\" : sprite index %u is out of range or taken", sources_[position].name,
                      index);
            continue;
        }
        positions_[index] = position;
    }
}

TXA4::~TXA4() {
    for (Source& source : sources_) {
        if (source.texture != 0) glDeleteTextures(1, &source.texture);
        source.texture = 0;
    }
}

const TXA4::Source& TXA4::GetName(unsigned index) const {
    static const Source kMissing = {};
    if (index >= positions_.size() || positions_[index] == kNone) return kMissing;
    return sources_[positions_[index]];
}

std::vector<TXA4::Source>::const_iterator TXA4::FindSource(const char* name) const {
    if (name == nullptr) return sources_.end();
    auto found = std::lower_bound(
        sources_.begin(), sources_.end(), name,
        [](const Source& source, const char* key) { return std::strcmp(source.name, key) < 0; });
    if (found != sources_.end() && std::strcmp(found->name, name) == 0) return found;
    return sources_.end();
}

unsigned TXA4::GetTextureByName(const char* name) const {
    auto found = FindSource(name);
    return found == sources_.end() ? 0 : found->texture;
}

unsigned TXA4::GetTextureByIndex(unsigned index) const {
    return GetName(index).texture;
}

}  // namespace rinto
