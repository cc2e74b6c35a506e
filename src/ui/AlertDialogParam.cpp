/*
 * Builds and splits a dialog's button list, kept as one string with a NUL after each label.
 */
#include "ui/AlertDialogParam.h"

namespace rinto {

void AlertDialogParam::AddButton(const char* label) {
    buttons += label;
    buttons += '\0';
}

void AlertDialogParam::SetYesNoButton(int selectedButton) {
    buttons.clear();
    AddButton("はい");
    AddButton("いいえ");
    // Stored unchecked; AlertDialog falls back to button 0 when it is out of range.
    selected = selectedButton;
}

void AlertDialogParam::SetConfirmButton() {
    buttons.clear();
    AddButton("確認");
    selected = 0;
}

std::vector<std::string> AlertDialogParam::GetButtonLabels() const {
    std::vector<std::string> labels;
    size_t begin = 0;
    // "A\0B\0" moves begin through 0, 2 and 4, giving two labels. An empty label still counts as a
    // button.
    while (begin < buttons.size()) {
        size_t end = buttons.find('\0', begin);
        // A last label without its NUL still counts.
        if (end == std::string::npos) end = buttons.size();
        labels.push_back(buttons.substr(begin, end - begin));
        begin = end + 1;
    }
    return labels;
}

int AlertDialogParam::GetButtonCount() const {
    return static_cast<int>(GetButtonLabels().size());
}

}  // namespace rinto
