// Writes 16-bit PCM WAV files: the null audio device's recording and the content tools' output.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace host {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // False, with a log line, when the file cannot be created.
    bool Open(const std::string& path, unsigned channels, unsigned rate);
    // `frames` interleaved frames of the channel count given to Open.
    bool Write(const int16_t* samples, size_t frames);
    // Writes the sizes into the header; also done by the destructor. False when a write failed.
    bool Close();
    bool IsOpen() const { return file_ != nullptr; }

private:
    FILE* file_ = nullptr;
    unsigned channels_ = 0;
    unsigned rate_ = 0;
    uint64_t dataBytes_ = 0;
    bool failed_ = false;
};

}  // namespace host
