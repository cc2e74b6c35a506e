/*
 * Streams 16-bit samples into a WAV file whose length is unknown until the end. Open writes a
 * header with size 0, Write appends samples and counts their bytes, and Close goes back to fill in
 * the sizes. A failure at any step is remembered in failed_ until the next Open.
 */
#include "host/audio/WavWriter.h"

#include <cstring>
#include <vector>

#include "host/Log.h"

namespace host {
namespace {

// Low byte first, as WAV requires, whatever the byte order of the machine.
void Put16(uint8_t* out, uint32_t value) {
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* out, uint32_t value) {
    Put16(out, value);
    Put16(out + 2, value >> 16);
}

constexpr size_t kHeaderBytes = 44;

void MakeHeader(uint8_t* header, unsigned channels, unsigned rate, uint32_t dataBytes) {
    std::memcpy(header, "RIFF", 4);
    // Counts the bytes after this field: the remaining 36 of the header plus the samples.
    Put32(header + 4, 36 + dataBytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    Put32(header + 16, 16);
    Put16(header + 20, 1);  // PCM
    Put16(header + 22, channels);
    Put32(header + 24, rate);
    // Bytes per second, at two bytes a sample: 48000 Hz stereo gives 192000, and 4 bytes per frame
    // in the next field.
    Put32(header + 28, rate * channels * 2);
    Put16(header + 32, channels * 2);
    Put16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    Put32(header + 40, dataBytes);
}

}  // namespace

WavWriter::~WavWriter() {
    Close();
}

bool WavWriter::Open(const std::string& path, unsigned channels, unsigned rate) {
    // Finishes a file still open, so its header gets its sizes before the writer is reused.
    Close();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        Log("file open error : %s", path.c_str());
        return false;
    }
    channels_ = channels;
    dataBytes_ = 0;
    failed_ = false;
    uint8_t header[kHeaderBytes];
    // Holds the first 44 bytes, so that Close can overwrite them without moving any samples.
    MakeHeader(header, channels, rate, 0);
    failed_ = std::fwrite(header, 1, sizeof(header), file_) != sizeof(header);
    rate_ = rate;
    return !failed_;
}

bool WavWriter::Write(const int16_t* samples, size_t frames) {
    if (!file_) return false;
    const size_t count = frames * channels_;
    std::vector<uint8_t> bytes(count * 2);
    for (size_t i = 0; i < count; ++i) Put16(&bytes[i * 2], static_cast<uint16_t>(samples[i]));
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
    dataBytes_ += bytes.size();
    return !failed_;
}

bool WavWriter::Close() {
    if (!file_) return true;
    // A RIFF size field holds 32 bits; longer recordings keep their samples but not their size.
    const uint32_t dataBytes =
        dataBytes_ > 0xFFFFFFF0u - 36 ? 0xFFFFFFF0u - 36 : static_cast<uint32_t>(dataBytes_);
    uint8_t header[kHeaderBytes];
    MakeHeader(header, channels_, rate_, dataBytes);
    if (std::fseek(file_, 0, SEEK_SET) != 0 ||
        std::fwrite(header, 1, sizeof(header), file_) != sizeof(header)) {
        failed_ = true;
    }
    // Buffered data may reach the disk only now, so a full disk can first show here.
    if (std::fclose(file_) != 0) failed_ = true;
    // Makes a later Close, such as the destructor's, do nothing and return true.
    file_ = nullptr;
    return !failed_;
}

}  // namespace host
