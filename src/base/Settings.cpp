/*
 * Resolves named settings against a fixed table of defaults. A lookup first checks that the name
 * is in the table, then tries the override map, the environment and the default, in that order.
 * Overrides are refused for unknown names, so the map holds only names from the table. One mutex
 * guards the map and is held just while it is accessed.
 */
#include "base/Settings.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

#include "rinto/BuildConfig.h"

namespace rinto {
namespace {

std::mutex g_settingsMutex;
// Callers must hold g_settingsMutex while using the returned map. The transparent comparator lets
// find take a string_view without building a string.
std::map<std::string, std::string, std::less<>>& Overrides() {
    static std::map<std::string, std::string, std::less<>> overrides;
    return overrides;
}

const Settings::Entry* Find(std::string_view name) {
    for (const Settings::Entry& entry : Settings::Known()) {
        if (name == entry.name) return &entry;
    }
    return nullptr;
}

// "save-key" becomes RINTO_SET_SAVE_KEY. The cast to unsigned char is needed because toupper is
// undefined for negative char values.
std::string EnvironmentName(std::string_view name) {
    std::string result = "RINTO_SET_";
    for (char c : name)
        result += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

}  // namespace

const std::vector<Settings::Entry>& Settings::Known() {
    static const std::vector<Entry> entries = {
        {"server-url", RINTO_DEFAULT_SERVER_URL, "base URL of the content server"},
        {"test-server-url", RINTO_DEFAULT_TEST_SERVER_URL, "base URL of the content server in test builds"},
        {"test-build", RINTO_TEST_BUILD ? "1" : "0", "whether this is a test build"},
        {"asset-dir", "",
         "a folder of archives to mount instead of downloading them (developers' runs; empty: download)"},
        {"host-image-dir", RINTO_DEFAULT_HOST_IMAGE_DIR,
         "folder of the pictures the host's own screens show"},
        {"save-key", RINTO_DEFAULT_SAVE_KEY, "fixed key of the save file, 32 hex digits"},
        {"default-family-name", RINTO_DEFAULT_FAMILY_NAME, "default family name of the heroine"},
        {"default-given-name", RINTO_DEFAULT_GIVEN_NAME, "default given name of the heroine"},
    };
    return entries;
}

std::string Settings::Get(std::string_view name) {
    const Entry* entry = Find(name);
    if (!entry) return {};
    {
        std::lock_guard<std::mutex> lock(g_settingsMutex);
        auto it = Overrides().find(name);
        // The value is copied out before the lock is released, so a later Override cannot change
        // what the caller holds. An empty override still counts as set and hides the environment.
        if (it != Overrides().end()) return it->second;
    }
    if (const char* value = std::getenv(EnvironmentName(name).c_str())) return value;
    return entry->defaultValue;
}

bool Settings::GetBool(std::string_view name) {
    const std::string value = Get(name);
    // The comparison is case-sensitive, so "TRUE" gives false, as does an unknown name.
    return value == "1" || value == "true" || value == "yes" || value == "on";
}

bool Settings::Override(std::string_view name, std::string value) {
    if (!Find(name)) return false;
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    Overrides()[std::string(name)] = std::move(value);
    return true;
}

bool Settings::ParseOverride(std::string_view assignment) {
    // Only the first '=' splits, so "asset-dir=a=b" sets the value "a=b".
    const size_t equals = assignment.find('=');
    if (equals == std::string_view::npos || equals == 0) return false;
    return Override(assignment.substr(0, equals), std::string(assignment.substr(equals + 1)));
}

void Settings::ResetOverrides() {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    Overrides().clear();
}

}  // namespace rinto
