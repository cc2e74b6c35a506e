// Whole-file checks the inspectors run before they show a file, so that a file cut short or
// damaged is refused, or its listing flagged, in one line instead of shown in part. Each returns
// an empty string for an intact file, else what is wrong ("3 of 12 blocks are cut off or do not
// decode"). The readers log a line per broken part; callers hold those back with a ReaderLog.
#pragma once

#include <string>
#include <vector>

#include "base/Types.h"

namespace rinto {
class BustupFile;
class Font;
class PictureFile;
class TXAFile;
}  // namespace rinto

namespace rinto::tool {

// Every cell's block opens and decodes.
std::string CheckPicture(const PictureFile& file);
// Every block of the body, the faces and the expressions opens and decodes.
std::string CheckBustup(const BustupFile& file);
// The whole entry table is there and every entry decodes.
std::string CheckAtlas(const TXAFile& file);
// Every glyph the offset table of `bytes` (the file the font was made from) names lies inside
// the file and decodes.
std::string CheckFont(const Font& font, const std::vector<u8>& bytes);

}  // namespace rinto::tool
