/*
 * Answers a request for the load menu with a log line and a null task; the callback goes uncalled.
 */
#include "ui/MenuStandIns.h"

#include "host/Log.h"

namespace rinto {
namespace {

std::nullptr_t NotYet(const char* screen) {
    host::Log("Menu : no %s yet", screen);
    return nullptr;
}

}  // namespace

std::unique_ptr<Task> CreateLoadMenu(std::function<void(int)> /*done*/) {
    return NotYet("load menu");
}

}  // namespace rinto
