#include "message/TextParser.h"

namespace rinto {

TextParser::~TextParser() = default;

}  // namespace rinto
