#include "script/SelectAttr.h"

namespace rinto {

SelectAttr ParseSelectAttr(const std::string& attributes) {
    SelectAttr attr;
    size_t start = 0;
    while (start <= attributes.size()) {
        size_t end = attributes.find('&', start);
        if (end == std::string::npos) end = attributes.size();
        const std::string item = attributes.substr(start, end - start);
        const size_t equals = item.find('=');
        if (equals != std::string::npos) {
            const std::string key = item.substr(0, equals);
            size_t valueEnd = item.find('=', equals + 1);
            const std::string value = item.substr(equals + 1, valueEnd == std::string::npos ? std::string::npos
                                                                                             : valueEnd - equals - 1);
            if (key == "ed") {
                if (value == "gendai") attr.ending = 1;
                else if (value == "morevi") attr.ending = 2;
                else if (value == "bad") attr.ending = 3;
            }
        }
        start = end + 1;
    }
    return attr;
}

}  // namespace rinto
