// Build settings: the defaults come from the build, and a run may override any of them by name
// (the player's `--set NAME=VALUE`, or the environment variable RINTO_SET_<NAME> with dashes as
// underscores). Settings are never stored in the save file and never logged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rinto {

class Settings {
public:
    // Names known to this build, with their default values.
    struct Entry {
        const char* name;
        const char* defaultValue;
        const char* meaning;
    };
    static const std::vector<Entry>& Known();

    // The override if one was set, else the environment, else the default. An unknown name gives
    // an empty string. Thread-safe.
    static std::string Get(std::string_view name);
    static bool GetBool(std::string_view name);

    // False (and nothing changed) for a name this build does not know.
    static bool Override(std::string_view name, std::string value);
    // "NAME=VALUE"; false for a malformed text or an unknown name.
    static bool ParseOverride(std::string_view assignment);
    // Drops every override (tests).
    static void ResetOverrides();
};

}  // namespace rinto
