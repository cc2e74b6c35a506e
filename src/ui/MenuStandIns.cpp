#include "ui/MenuStandIns.h"

#include "host/Log.h"

namespace rinto {
namespace {

std::nullptr_t NotYet(const char* screen) {
    host::Log("Menu : no %s yet", screen);
    return nullptr;
}

}  // namespace

std::unique_ptr<Task> CreateNameEntry(std::function<void(int)> /*done*/) {
    return NotYet("name entry");
}

std::unique_ptr<Task> CreateWordList(std::function<void(int)> /*done*/) {
    return NotYet("word list");
}

SceneFactory CreateOmakeMode(int /*item*/) {
    return NotYet("extras");
}

}  // namespace rinto
