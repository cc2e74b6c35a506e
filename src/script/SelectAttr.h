// The attributes of a choice text, the part after '#': "key=value" items joined by '&'.
#pragma once

#include <string>

namespace rinto {

struct SelectAttr {
    int ending = 0;  // 0 none; 1 "gendai", 2 "morevi", 3 "bad" (key "ed")
};

// Items without '=' and unknown keys or values are ignored; later items override earlier ones.
SelectAttr ParseSelectAttr(const std::string& attributes);

}  // namespace rinto
