#include "host/GLDriver.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

#if defined(__SANITIZE_THREAD__)
// The software rasteriser's worker threads synchronise inside the uninstrumented driver, so
// ThreadSanitizer sees races there that are not ours.
extern "C" const char* __tsan_default_suppressions() {
    return "race:/dri/\n"
           "race:libgallium\n";
}
#endif

namespace host {

void KeepGLDriverLoaded() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "/dri/") || std::strstr(name, "libgallium"))) {
                static_cast<std::vector<std::string>*>(data)->push_back(name);
            }
            return 0;
        },
        &drivers);
    // Outside the iteration, which holds the loader's lock. The handles are never closed: that
    // is the point. RTLD_NOLOAD only ever touches what is loaded already.
    for (const std::string& driver : drivers) dlopen(driver.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace host
