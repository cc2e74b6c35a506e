// What the owner of a text-input dialog asks for: the texts it shows, where the field starts,
// how long the answer may be, and whom the answer goes to. Copied by the task.
#pragma once

#include <functional>
#include <string>

namespace rinto {

struct TextInputParam {
    // The entered text in UTF-8, or null when the dialog was cancelled. Called once, on the GL
    // thread; the pointer is valid only during the call.
    std::function<void(const char* text)> callback;
    // Empty: the dialog shows no title / no message.
    std::string title;
    std::string message;
    // Shown greyed while the field is empty.
    std::string placeholder;
    // What the field holds when the dialog opens.
    std::string text;
    // The most code points the field accepts; 0 or less: no limit.
    int maxLength = 0;
};

}  // namespace rinto
