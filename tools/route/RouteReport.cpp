/*
 * Turns a finished Exploration into a report, either as text lines or as JSON. The constructor
 * runs Collect once, which gathers the missing assets and reused read flags and adds up the error
 * and warning totals; Plain and Json are const and only format what is stored. Both go back to the
 * exploration for per-route detail and share helpers such as Found and Endings, so the two outputs
 * agree. Conditions counted in Collect are tested again where they are printed, so a change to one
 * place has to be made in the other too.
 */
#include "route/RouteReport.h"

#include <cstdio>
#include <map>
#include <utility>

#include "base/SJIS.h"
#include "base/UTF.h"
#include "route/JsonWriter.h"
#include "route/MessageScan.h"
#include "script/StoryCommand.h"

namespace rinto::tool::route {
namespace {

// Passed to Excerpt by both Plain and JsonFindings, so an unreached message is quoted alike in
// either output.
constexpr size_t kExcerptChars = 24;

// Pads to at least four digits and lets larger offsets grow: 0x2a gives "0x002a", 0x12345 gives
// "0x12345". A full 32-bit value needs ten characters and the terminator, which fits the buffer.
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", value);
    return text;
}

// An opcode that StoryCommand doesn't know prints as "?", so a report line can still be built.
const char* CommandName(uint8_t opcode) {
    const StoryCommand::Info* info = StoryCommand::Find(opcode);
    return info ? info->name : "?";
}

// A null item becomes an empty text, because constructing std::string from a null pointer is
// undefined.
std::string ItemText(const char* sjis) {
    return UTF::ToUTF8(SJIS::ToUTF16(std::string(sjis ? sjis : "")));
}

// Only a count of exactly 1 takes the singular, so zero reads "0 errors".
std::string Plural(size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Answers 0, 2, 1 become "0,2,1" without spaces; an empty list gives an empty string, which
// callers replace with their own wording.
std::string Join(const std::vector<int>& values) {
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + std::to_string(values[i]);
    return text;
}

const char* TableName(AssetKind kind) {
    switch (kind) {
        case ASSET_PICTURE:
            return "picture table";
        case ASSET_BUSTUP:
            return "bust-up table";
        case ASSET_MOVIE:
            return "movie table";
        case ASSET_MASK:
            return "mask table";
        case ASSET_MUSIC:
            return "music table";
        case ASSET_EFFECT:
            return "sound-effect table";
        default:
            return "table";
    }
}

// Reaching an exit, looping to a choice and being cut by the command bound are not errors. The
// switch in Plain that prints error lines lists the same three ends; if the two differ, the
// printed total no longer matches the lines above it.
bool IsError(RouteEnd end) {
    return end == END_ENDLESS || end == END_NO_COMMAND || end == END_FAULT;
}

}  // namespace

RouteReport::RouteReport(std::string story, const Exploration& exploration, const ExploreOptions& options,
                         AssetCheck check)
    : story_(std::move(story)), exploration_(exploration), options_(options), check_(std::move(check)) {
    // Has to come after the initializers, since it reads exploration_ and check_ through Found.
    Collect();
}

// Indexes check_.archives by the asset's own index, so a check that was made needs one entry for
// each asset of the exploration, in the same order.
bool RouteReport::Found(int asset) const {
    const AssetName& name = exploration_.assets[static_cast<size_t>(asset)].name;
    // A broken table reference has no file to look up, so it counts as missing even when no
    // archives were checked.
    if (name.path.empty()) return false;
    // Without a check, an asset with a path is taken as found. The order of the test matters:
    // archives is read only once checked is known to be true.
    return !check_.checked || !check_.archives[static_cast<size_t>(asset)].empty();
}

// Errors are one for each route with an error end plus one for each distinct missing asset. Two
// endless routes and one file missing on five routes make 3 errors, not 7.
void RouteReport::Collect() {
    std::map<int, size_t> missingOf;  // asset -> index into missing_
    for (size_t r = 0; r < exploration_.routes.size(); ++r) {
        const Route& route = exploration_.routes[r];
        if (IsError(route.end)) ++errors_;
        // RouteAssets gives an asset once per route, so the count raised below is of routes, not
        // of commands that name the asset.
        for (const AssetUse& use : exploration_.RouteAssets(route)) {
            if (Found(use.asset)) continue;
            auto known = missingOf.find(use.asset);
            if (known != missingOf.end()) {
                ++missing_[known->second].routes;
                continue;
            }
            // The index has to be taken before the push, while size() is still the position the
            // new entry will get. Routes are walked in order, so the entry keeps the first route
            // that lacks the asset and the first command naming it there.
            missingOf[use.asset] = missing_.size();
            missing_.push_back({use.asset, static_cast<int>(r), use});
        }
    }
    errors_ += static_cast<int>(missing_.size());

    std::map<int, std::vector<int>> byReadId;
    for (size_t i = 0; i < exploration_.messages.size(); ++i) {
        const MessageSite& message = exploration_.messages[i];
        // Messages with a negative readId are left out of the grouping; otherwise all those
        // sharing one negative value would be reported as reusing a flag.
        if (message.readId >= 0) byReadId[message.readId].push_back(static_cast<int>(i));
        if (!message.reached) ++warnings_;
    }
    for (auto& [readId, messages] : byReadId) {
        // The vectors can be moved out because byReadId is dropped after this loop. The map hands
        // them over by rising read flag, and each group holds at least two message indices in code
        // order.
        if (messages.size() > 1) reusedReadIds_.push_back(std::move(messages));
    }
    warnings_ += static_cast<int>(reusedReadIds_.size());
    for (const ChoiceSite& choice : exploration_.choices) {
        // An unreached choice is one warning in itself; its items are not counted on top of it.
        if (!choice.reached) {
            ++warnings_;
            continue;
        }
        for (int item = 0; item < choice.count; ++item) {
            // With count 3 and shownItems 5, bits 0 and 2 are set, so only item 1 adds a warning.
            if (!((choice.shownItems >> item) & 1)) ++warnings_;
        }
    }
}

// Takes a 0-based index and prints it 1-based, while the answers stay 0-based as the explorer
// counts them: index 0 with answers 0 and 1 gives "route 1 (answers 0,1)". The index must be
// valid, so a site's firstRoute may be passed only after the site was reached.
std::string RouteReport::RouteName(int route) const {
    const Route& r = exploration_.routes[static_cast<size_t>(route)];
    const std::vector<int> answers = Exploration::Answers(r);
    return "route " + std::to_string(route + 1) + " (" +
           (answers.empty() ? "no choices" : "answers " + Join(answers)) + ")";
}

std::string RouteReport::Where(const AssetUse& use) const {
    return std::string(CommandName(use.opcode)) + " at " + Hex(use.pc) + ", command " +
           std::to_string(use.command) + ", position " + std::to_string(use.position);
}

// Words the finding for an asset that Found rejected; it does not test this itself. An empty path
// means the table has no such entry, so the index is named instead of a file.
std::string RouteReport::AssetText(int asset) const {
    const AssetName& name = exploration_.assets[static_cast<size_t>(asset)].name;
    if (name.path.empty())
        return std::string(AssetKindName(name.kind)) + " " + std::to_string(name.tableIndex) +
               " is not in the " + TableName(name.kind);
    return std::string(AssetKindName(name.kind)) + " " + name.path + " is missing";
}

// The exit value comes first, then the marks of the choices in the order they were taken. A route
// that loops or is cut has no exit entry but still lists the marks it passed.
std::vector<std::string> RouteReport::Endings(const Route& route) const {
    std::vector<std::string> endings;
    if (route.end == END_EXIT) endings.push_back("exit " + std::to_string(route.exitValue));
    for (const ChoiceTaken& choice : route.choices) {
        // EndingName returns null for mark 0, which drops the unmarked choices here.
        if (const char* name = EndingName(choice.ending)) endings.emplace_back(name);
    }
    return endings;
}

void RouteReport::RouteLines(std::string& out) const {
    for (size_t r = 0; r < exploration_.routes.size(); ++r) {
        const Route& route = exploration_.routes[r];
        const std::vector<int> answers = Exploration::Answers(route);
        // A route without choices prints "-", so that the answers field is not left blank.
        std::string line = "route " + std::to_string(r + 1) +
                           "  answers=" + (answers.empty() ? "-" : Join(answers)) +
                           "  commands=" + std::to_string(route.commands) +
                           "  positions=" + std::to_string(route.positions) + "  end=";
        switch (route.end) {
            case END_EXIT:
                line += "exit " + std::to_string(route.exitValue);
                break;
            case END_CHOICE_LOOP:
                line += "loop to choice " + std::to_string(route.loopChoice + 1);
                break;
            case END_COMMAND_BOUND:
                line += "cut at --max-commands";
                break;
            // The remaining ends carry no number of their own; their details follow in Plain's
            // error lines.
            default:
                line += RouteEndName(route.end);
                break;
        }
        std::string endings;
        for (const std::string& ending : Endings(route)) endings += (endings.empty() ? "" : ",") + ending;
        if (!endings.empty()) line += "  endings=" + endings;
        line += "  assets=" + std::to_string(exploration_.RouteAssets(route).size());
        out += line + "\n";
    }
}

// Writes the summary, the route lines, then errors, warnings and notes, and the totals last. Notes
// are not part of either total.
std::string RouteReport::Plain() const {
    std::string out;
    std::map<std::string, int> endingRoutes;
    for (const Route& route : exploration_.routes) {
        for (const std::string& ending : Endings(route)) ++endingRoutes[ending];
    }
    std::string endings;
    // The map sorts by ending text, so the summary's order does not depend on the order of the
    // routes.
    for (const auto& [ending, routes] : endingRoutes)
        endings += (endings.empty() ? "" : ", ") + ending + " (" +
                   Plural(static_cast<size_t>(routes), "route", "routes") + ")";
    out += story_ + ": " + Plural(exploration_.routes.size(), "route", "routes") + ", " +
           Plural(exploration_.assets.size(), "asset", "assets") +
           " named; endings: " + (endings.empty() ? "none" : endings) + "\n";
    RouteLines(out);

    for (const Missing& missing : missing_) {
        out += "error: " + RouteName(missing.route) + ": " + AssetText(missing.asset) + ": " +
               Where(missing.use);
        // The line already names the first route, so only the others are counted: a total of 3
        // prints "also on 2 more routes".
        if (missing.routes > 1)
            out +=
                "; also on " + Plural(static_cast<size_t>(missing.routes - 1), "more route", "more routes");
        out += "\n";
    }
    for (size_t r = 0; r < exploration_.routes.size(); ++r) {
        const Route& route = exploration_.routes[r];
        // Shared by the three error ends below; endPc is the last command decoded, which is the
        // nearest story command to the trouble.
        const std::string at = " at position " + std::to_string(route.positions) + ", command " +
                               std::to_string(route.commands) + " (" + Hex(route.endPc) + ")";
        const int number = static_cast<int>(r);
        switch (route.end) {
            case END_ENDLESS:
                out += "error: " + RouteName(number) +
                       ": never ends: its state repeats with no choice between," + at + "\n";
                break;
            case END_NO_COMMAND:
                out += "error: " + RouteName(number) + ": never ends: no story command follows" + at + "\n";
                break;
            case END_FAULT:
                out += "error: " + RouteName(number) + ": the machine stopped on a broken instruction" + at +
                       "\n";
                break;
            default:
                break;
        }
    }

    for (const std::vector<int>& messages : reusedReadIds_) {
        // Reading the first message is enough: a group is never empty and its members share the
        // read flag.
        const int readId = exploration_.messages[static_cast<size_t>(messages[0])].readId;
        std::string line = "warning: read flag " + std::to_string(readId) + " is used by " +
                           std::to_string(messages.size()) + " messages:";
        for (size_t k = 0; k < messages.size(); ++k) {
            const MessageSite& message = exploration_.messages[static_cast<size_t>(messages[k])];
            // firstRoute is -1 for a message no route reached, and RouteName would index out of
            // range with it, so reached is tested first.
            line += std::string(k ? "," : "") + " " + Hex(message.pc) + " (" +
                    (message.reached ? RouteName(message.firstRoute) + ", position " +
                                           std::to_string(message.firstPosition)
                                     : std::string("never reached")) +
                    ")";
        }
        out += line + "\n";
    }
    for (const MessageSite& message : exploration_.messages) {
        if (message.reached) continue;
        out += "warning: message at " + Hex(message.pc) + " (read flag " + std::to_string(message.readId) +
               ") is never reached: \"" + MessageScan::Of(message.text).Excerpt(kExcerptChars) + "\"\n";
    }
    for (const ChoiceSite& choice : exploration_.choices) {
        if (!choice.reached) {
            out += "warning: choice at " + Hex(choice.pc) + " is never reached\n";
            continue;
        }
        for (int item = 0; item < choice.count; ++item) {
            // Only reached choices get this far, which is why firstRoute can be named below.
            if ((choice.shownItems >> item) & 1) continue;
            out += "warning: choice at " + Hex(choice.pc) + " (first on " + RouteName(choice.firstRoute) +
                   ", position " + std::to_string(choice.firstPosition) + ") never shows item " +
                   std::to_string(item) + " \"" + ItemText(choice.items[item]) + "\"\n";
        }
    }

    for (size_t r = 0; r < exploration_.routes.size(); ++r) {
        const Route& route = exploration_.routes[r];
        if (route.end == END_CHOICE_LOOP) {
            // loopChoice is a valid index only for this end; for others it stays -1.
            const ChoiceTaken& to = route.choices[static_cast<size_t>(route.loopChoice)];
            out += "note: " + RouteName(static_cast<int>(r)) + " comes back at position " +
                   std::to_string(route.positions) + " to the state of its choice " +
                   std::to_string(route.loopChoice + 1) + " (" + Hex(to.pc) + ", position " +
                   std::to_string(to.position) + "); its other answers are explored\n";
        } else if (route.end == END_COMMAND_BOUND) {
            out += "note: " + RouteName(static_cast<int>(r)) + " was cut by --max-commands " +
                   std::to_string(options_.maxCommands) + " at position " + std::to_string(route.positions) +
                   " (" + Hex(route.endPc) + ")\n";
        }
    }
    // After a cut, the warnings about things never reached or never shown speak only for the
    // routes explored so far.
    if (exploration_.routesCut)
        out += "note: the search stopped at --max-routes " + std::to_string(options_.maxRoutes) + " with " +
               Plural(exploration_.answersLeft, "answer", "answers") + " left to try\n";
    if (!check_.checked) out += "note: no --archives given: files were not looked up, only table entries\n";
    out += Plural(static_cast<size_t>(errors_), "error", "errors") + ", " +
           Plural(static_cast<size_t>(warnings_), "warning", "warnings") + "\n";
    return out;
}

// The asset a command names and where: members of the object being written.
void RouteReport::JsonAsset(JsonWriter& json, const AssetUse& use) const {
    const AssetName& name = exploration_.assets[static_cast<size_t>(use.asset)].name;
    json.Member("kind", AssetKindName(name.kind));
    // Exactly one of the two keys is written, so a reader can tell a broken table reference from a
    // named file by which one is present.
    if (name.path.empty()) {
        json.Member("tableIndex", name.tableIndex);
    } else {
        json.Member("path", name.path);
    }
    json.Member("command", CommandName(use.opcode));
    json.Member("pc", use.pc);
    json.Member("commandNumber", use.command);
    json.Member("position", use.position);
}

void RouteReport::JsonRoutes(JsonWriter& json) const {
    json.Key("routes");
    json.BeginArray();
    for (size_t r = 0; r < exploration_.routes.size(); ++r) {
        const Route& route = exploration_.routes[r];
        json.BeginObject();
        // Route numbers and loopChoice are 1-based as in the text output, while answer and item
        // below are 0-based.
        json.Member("route", static_cast<int>(r + 1));
        json.Key("answers");
        json.BeginArray();
        for (int answer : Exploration::Answers(route)) json.Number(answer);
        json.EndArray();
        // Gives Member one fixed type, as uint64_t is a different built-in type on different
        // platforms.
        json.Member("commands", static_cast<unsigned long long>(route.commands));
        json.Member("positions", route.positions);
        json.Member("end", RouteEndName(route.end));
        json.Member("endPc", route.endPc);
        if (route.end == END_EXIT) json.Member("exitValue", route.exitValue);
        if (route.end == END_CHOICE_LOOP) json.Member("loopChoice", route.loopChoice + 1);
        json.Key("endings");
        json.BeginArray();
        for (const std::string& ending : Endings(route)) json.String(ending);
        json.EndArray();
        json.Key("choices");
        json.BeginArray();
        for (const ChoiceTaken& choice : route.choices) {
            json.BeginObject();
            json.Member("pc", choice.pc);
            json.Member("position", choice.position);
            json.Member("answer", choice.cursor);
            json.Member("item", choice.item);
            json.Member("ending", EndingName(choice.ending));
            json.EndObject();
        }
        json.EndArray();
        json.Key("assets");
        json.BeginArray();
        for (const AssetUse& use : exploration_.RouteAssets(route)) {
            json.BeginObject();
            JsonAsset(json, use);
            json.Member("found", Found(use.asset));
            // The archive key is left out when nothing was looked up or there was no path to look
            // up. Where it is written, an empty value goes with found being false.
            if (check_.checked && !exploration_.assets[static_cast<size_t>(use.asset)].name.path.empty())
                json.Member("archive", check_.archives[static_cast<size_t>(use.asset)]);
            json.EndObject();
        }
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
}

// Adds its arrays as members, so the caller must have an object open, as Json does.
void RouteReport::JsonFindings(JsonWriter& json) const {
    json.Key("missing");
    json.BeginArray();
    for (const Missing& missing : missing_) {
        json.BeginObject();
        JsonAsset(json, missing.use);
        json.Member("route", missing.route + 1);
        // The full number of routes, the first included; the text output prints one less, as "more
        // routes".
        json.Member("routes", missing.routes);
        json.EndObject();
    }
    json.EndArray();
    json.Key("readFlagsUsedTwice");
    json.BeginArray();
    for (const std::vector<int>& messages : reusedReadIds_) {
        json.BeginObject();
        json.Member("readFlag", exploration_.messages[static_cast<size_t>(messages[0])].readId);
        json.Key("messages");
        json.BeginArray();
        for (int index : messages) json.Number(exploration_.messages[static_cast<size_t>(index)].pc);
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
    json.Key("messagesNeverReached");
    json.BeginArray();
    for (const MessageSite& message : exploration_.messages) {
        if (message.reached) continue;
        json.BeginObject();
        json.Member("pc", message.pc);
        json.Member("readFlag", message.readId);
        json.Member("text", MessageScan::Of(message.text).Excerpt(kExcerptChars));
        json.EndObject();
    }
    json.EndArray();
    json.Key("itemsNeverShown");
    json.BeginArray();
    for (const ChoiceSite& choice : exploration_.choices) {
        // Unlike the text output, this also lists the items of choices never reached, with
        // choiceReached telling them apart. An unreached choice of three items gives three entries
        // here but one warning, so the array's length need not match the warning total.
        for (int item = 0; item < choice.count; ++item) {
            if ((choice.shownItems >> item) & 1) continue;
            json.BeginObject();
            json.Member("pc", choice.pc);
            json.Member("item", item);
            json.Member("text", ItemText(choice.items[item]));
            json.Member("choiceReached", choice.reached);
            json.EndObject();
        }
    }
    json.EndArray();
}

std::string RouteReport::Json() const {
    JsonWriter json;
    json.BeginObject();
    json.Member("story", story_);
    // The options are written along with the results, so that a reader can see under which bounds
    // the routes were found.
    json.Member("selector", options_.selector);
    json.Member("assetsChecked", check_.checked);
    json.Key("search");
    json.BeginObject();
    json.Member("maxRoutes", static_cast<unsigned long long>(options_.maxRoutes));
    json.Member("maxCommands", static_cast<unsigned long long>(options_.maxCommands));
    json.Member("routesCut", exploration_.routesCut);
    json.Member("answersLeft", static_cast<unsigned long long>(exploration_.answersLeft));
    json.EndObject();
    JsonRoutes(json);
    JsonFindings(json);
    // The same totals the text output ends with, computed once in Collect.
    json.Member("errors", errors_);
    json.Member("warnings", warnings_);
    json.EndObject();
    return json.Text();
}

}  // namespace rinto::tool::route
