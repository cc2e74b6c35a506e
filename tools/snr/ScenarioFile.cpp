/*
 * Turns a path into a checked Script, or into one complaint and a null pointer. LoadScenario reads
 * the whole file through ReadInput, then tests for emptiness, header size, magic, version and the
 * upper size limit before it builds the Script and asks it for damage. The order matters: the
 * header words are fetched by raw offset, which is valid only after the size test.
 */
#include "snr/ScenarioFile.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "ToolFiles.h"
#include "host/Log.h"
#include "script/Script.h"
#include "script/ScriptFormat.h"

namespace rinto::tool::snr {
namespace {

// Little-endian, built from the top byte down: bytes 01 02 00 00 give 0x0201. The cast to uint8_t
// keeps a char above 0x7F from sign-extending over the other bytes. The caller makes sure that
// offset + 4 bytes exist.
uint32_t Word(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes[offset + static_cast<size_t>(i)]);
    return value;
}

void Discard(const char*, void*) {}

}  // namespace

void FileError(const std::string& path, const std::string& message) {
    std::fprintf(stderr, "%s: error: %s\n", path.c_str(), message.c_str());
}

bool ReadInput(const std::string& path, std::string& bytes) {
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        FileError(path, "is a folder, not a file");
        return false;
    }
    const FileResult result = ReadWholeFile(path, &bytes);
    if (result != FILE_OK) {
        FileError(path, std::string(FileResultText(result)) + " the file");
        return false;
    }
    return true;
}

std::unique_ptr<Script> LoadScenario(const std::string& path) {
    using namespace rinto::snr;
    std::string bytes;
    if (!ReadInput(path, bytes)) return nullptr;
    if (bytes.empty()) {
        FileError(path, "the file is empty, not a scenario");
        return nullptr;
    }
    if (bytes.size() < kHeaderBytes) {
        FileError(path, "not a scenario: " + std::to_string(bytes.size()) +
                            " bytes are fewer than a scenario's " + std::to_string(kHeaderBytes) +
                            "-byte header");
        return nullptr;
    }
    if (Word(bytes, 0) != kMagic) {
        FileError(path, "not a scenario: it does not begin with the scenario magic \"NSR1\"");
        return nullptr;
    }
    if (Word(bytes, 4) != kVersion) {
        FileError(path, "scenario format version " + std::to_string(Word(bytes, 4)) +
                            "; this tool reads version " + std::to_string(kVersion));
        return nullptr;
    }
    // The length is passed on as 32 bits, so a larger file would be cut silently by the cast
    // below.
    if (bytes.size() > UINT32_MAX) {
        FileError(path, "too large for a scenario");
        return nullptr;
    }
    // The loader logs each thing it finds missing; the one line below says it instead.
    host::SetLogSink(&Discard, nullptr);
    auto script = std::make_unique<Script>(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Done before the damage test, so neither return leaves Discard installed for later log
    // output.
    host::SetLogSink(nullptr, nullptr);
    if (!script->GetDamage().empty()) {
        FileError(path, "truncated or damaged scenario: " + script->GetDamage());
        return nullptr;
    }
    return script;
}

}  // namespace rinto::tool::snr
