/*
 * Converts between PNG data and tightly packed RGBA rows through libpng's simplified API. Load
 * reads a whole file and passes it to Decode, which empties the target first, so a failed load
 * leaves an empty image and not the previous picture.
 */
#include "host/PngImage.h"

#include <png.h>

#include <cstring>

#include "host/Files.h"
#include "host/Log.h"

namespace host {
namespace {

// Pictures the host shows are a few screens at most; this bounds the allocation a broken or
// hostile header could ask for.
constexpr png_uint_32 kMaxSide = 16384;

}  // namespace

bool PngImage::Load(const std::string& path, PngImage* image) {
    std::vector<uint8_t> bytes;
    if (!Files::ReadAll(path, &bytes)) {
        Log("png : cannot read %s", path.c_str());
        *image = {};
        return false;
    }
    if (!Decode(bytes.data(), bytes.size(), image)) {
        Log("png : cannot decode %s", path.c_str());
        return false;
    }
    return true;
}

bool PngImage::Decode(const uint8_t* bytes, size_t size, PngImage* image) {
    *image = {};
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    // This reads only the header, so the sides can be checked before any pixel memory is
    // allocated.
    if (!png_image_begin_read_from_memory(&png, bytes, size)) return false;
    if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide) {
        png_image_free(&png);
        return false;
    }
    // The format must be set before PNG_IMAGE_SIZE, which computes from it: 100 x 50 pixels at 4
    // bytes give 20000.
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    image->width = static_cast<int>(png.width);
    image->height = static_cast<int>(png.height);
    image->rgba = std::move(pixels);
    return true;
}

bool PngImage::Save(const std::string& path) const {
    // libpng gets no buffer length when writing, so the size must match exactly; the cast makes
    // the product size_t instead of int.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        Log("png : nothing to write to %s", path.c_str());
        return false;
    }
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&png, path.c_str(), 0, rgba.data(), 0, nullptr)) {
        Log("png : cannot write %s : %s", path.c_str(), png.message);
        return false;
    }
    return true;
}

}  // namespace host
