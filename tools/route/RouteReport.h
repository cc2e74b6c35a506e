// The route tester's findings: per route its answers, length, endings and assets, and for the
// story as a whole the assets missing from the archives, broken table references, routes that
// never end, read flags used by two messages, messages no route reaches and choice items no
// route shows. Printed as plain lines (one finding a line, "error:", "warning:" or "note:"
// first) or as JSON for tools.
#pragma once

#include <string>
#include <vector>

#include "route/RouteExplorer.h"

namespace rinto::tool::route {

// Where each asset of an exploration was found.
struct AssetCheck {
    bool checked = false;  // false: no archives were given, files are not looked up
    // Per asset of the exploration: the mount name of the archive the game reads it from (a
    // patch over the base data), empty when no archive holds it.
    std::vector<std::string> archives;
};

class RouteReport {
public:
    RouteReport(std::string story, const Exploration& exploration, const ExploreOptions& options,
                AssetCheck check);

    // Something is missing or broken: an asset, a table entry, a route's end.
    bool HasErrors() const { return errors_ > 0; }
    std::string Plain() const;
    std::string Json() const;

private:
    struct Missing {
        int asset;
        int route;  // the first route that names it
        AssetUse use;
        int routes = 1;  // how many routes name it
    };

    bool Found(int asset) const;
    std::string RouteName(int route) const;
    std::string Where(const AssetUse& use) const;
    std::string AssetText(int asset) const;
    std::vector<std::string> Endings(const Route& route) const;
    void Collect();
    void RouteLines(std::string& out) const;
    void JsonAsset(class JsonWriter& json, const AssetUse& use) const;
    void JsonRoutes(class JsonWriter& json) const;
    void JsonFindings(class JsonWriter& json) const;

    std::string story_;
    const Exploration& exploration_;
    ExploreOptions options_;
    AssetCheck check_;
    std::vector<Missing> missing_;
    std::vector<std::vector<int>> reusedReadIds_;  // message indices sharing one read flag
    int errors_ = 0;
    int warnings_ = 0;
};

}  // namespace rinto::tool::route
