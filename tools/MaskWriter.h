// Writes ".msk" transition masks in the layout graphics/MaskFile.h reads, and draws the
// generated masks of rinto-tool msk.
#pragma once

#include <string>
#include <vector>

#include "base/Types.h"

namespace rinto::tool {

// `values` are width x height bytes, top row first; rows are padded to 16 bytes. With
// `compress` the rows are LZSS2-coded (12 offset bits). Width and height are 1 ... 65535.
std::vector<u8> BuildMaskFile(const u8* values, unsigned width, unsigned height, bool compress);

// "linear:ANGLE" (degrees; 0 wipes left to right, 90 top to bottom), "radial" (centre first),
// "blinds:N" (N horizontal slats, each opening downwards), "noise:SEED". False with `error` set
// for an unknown or malformed spec.
bool GenerateMask(const std::string& spec, unsigned width, unsigned height, std::vector<u8>* values,
                  std::string* error);

}  // namespace rinto::tool
