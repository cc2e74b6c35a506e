/*
 * Splits the text at '&' and each item at '=', so "ed=bad&ed=gendai" ends with 1, while an unknown
 * value leaves the earlier result standing.
 */
#include "script/SelectAttr.h"

#include "base/Strings.h"

namespace rinto {

SelectAttr ParseSelectAttr(const std::string& attributes) {
    SelectAttr attr;
    for (const std::string& item : Split(attributes, '&')) {
        const std::vector<std::string> parts = Split(item, '=');
        if (parts.size() < 2 || parts[0] != "ed") continue;
        if (parts[1] == "gendai")
            attr.ending = 1;
        else if (parts[1] == "morevi")
            attr.ending = 2;
        else if (parts[1] == "bad")
            attr.ending = 3;
    }
    return attr;
}

}  // namespace rinto
