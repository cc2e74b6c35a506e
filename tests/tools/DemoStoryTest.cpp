// The demo game's story as the build ships it: game/story/ compiles without a word from the
// compiler into the "/main.snr" the archives hold, both routes of `rinto-tool snr run` reach
// their endings, every file the story's tables and voices name is in the archives, the story
// shows what the demo is there to show (wipes, effects, events, chapters, the markup), and the
// extras' tables offer what the routes show.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/SJIS.h"
#include "base/UTF.h"
#include "layers/BustupFile.h"
#include "layers/PictureFile.h"
#include "rinto/BuildConfig.h"
#include "script/Script.h"
#include "storage/File.h"
#include "storage/FileInputStream.h"
#include "storage/Mount.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

namespace rinto::test {
namespace {

namespace fs = std::filesystem;

// One line of `snr run`: the command and its fields, strings unquoted, lists as written.
struct Command {
    std::string name;
    std::map<std::string, std::string> fields;

    int Int(const std::string& field) const {
        const auto it = fields.find(field);
        return it == fields.end() ? 0 : std::stoi(it->second);
    }
    const std::string& Text(const std::string& field) const {
        static const std::string none;
        const auto it = fields.find(field);
        return it == fields.end() ? none : it->second;
    }
    // Element `i` of a list field such as params=[1,2,3].
    int Param(const std::string& field, size_t i) const {
        std::string list = Text(field);
        std::replace(list.begin(), list.end(), ',', ' ');
        std::istringstream values(list.size() > 2 ? list.substr(1, list.size() - 2) : "");
        int value = 0;
        for (size_t k = 0; k <= i; ++k)
            if (!(values >> value)) return 0;
        return value;
    }
};

std::vector<Command> ParseTrace(const std::string& output) {
    static const std::regex field(R"re((\w+)=("(?:[^"\\]|\\.)*"|\[[^\]]*\]|\S+))re");
    std::vector<Command> commands;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line.rfind("-- ", 0) == 0) continue;
        Command command;
        command.name = line.substr(0, line.find(' '));
        for (std::sregex_iterator it(line.begin(), line.end(), field), end; it != end; ++it) {
            std::string value = (*it)[2];
            if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
            command.fields[(*it)[1]] = value;
        }
        commands.push_back(std::move(command));
    }
    return commands;
}

std::vector<fs::path> StorySources() {
    std::vector<fs::path> sources;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(RINTO_SOURCE_DIR) / "game/story"))
        if (entry.path().extension() == ".scn") sources.push_back(entry.path());
    std::sort(sources.begin(), sources.end());
    return sources;
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string ReadArchived(const std::string& path) {
    FileInputStream stream(path.c_str());
    std::string bytes(stream.Size(), '\0');
    if (!bytes.empty()) bytes.resize(stream.Read(bytes.data(), static_cast<u32>(bytes.size())));
    return bytes;
}

// The heroine's voices are ka*, her senior's ke*; the name plate says who speaks.
const char* const kHeroineVoice = "ka";
const char* const kSeniorVoice = "ke";

class DemoStoryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // One compile and one run of each route serve every test.
        std::vector<std::string> build = {"snr", "build"};
        for (const fs::path& source : StorySources()) build.push_back(source.string());
        _snr = new TempDir("rinto-demo-story");
        const std::string output = (_snr->path() / "main.snr").string();
        build.insert(build.end(), {"-o", output});
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        _buildStatus = RunToolCommand(build);
        _buildOutput = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        _image = ReadBytes(output);
        for (const char* answers : {kGoodAnswers, kBadAnswers}) {
            testing::internal::CaptureStdout();
            const int status = RunToolCommand({"snr", "run", output, "--answers", answers});
            _routes[answers] = {status, ParseTrace(testing::internal::GetCapturedStdout())};
        }
    }
    static void TearDownTestSuite() {
        delete _snr;
        _snr = nullptr;
    }

    void SetUp() override {
        ASSERT_EQ(_buildStatus, 0) << _buildOutput;
        File::Initialize();
        MountAll(RINTO_DEFAULT_ASSET_DIR);
        ASSERT_TRUE(File::Exist("/main.snr"))
            << "the demo's archives are not in " << RINTO_DEFAULT_ASSET_DIR << " (build rinto-game-assets)";
    }
    void TearDown() override { File::Finalize(); }

    static const std::vector<Command>& Route(const char* answers) { return _routes.at(answers).commands; }
    static std::vector<Command> BothRoutes() {
        std::vector<Command> all = Route(kGoodAnswers);
        const std::vector<Command>& bad = Route(kBadAnswers);
        all.insert(all.end(), bad.begin(), bad.end());
        return all;
    }

    // The SGET at the start answers "no ending seen yet" or "seen", then the choice is taken.
    static constexpr const char* kGoodAnswers = "0,0";
    static constexpr const char* kBadAnswers = "1,1";

    struct RouteRun {
        int status;
        std::vector<Command> commands;
    };
    static inline TempDir* _snr = nullptr;
    static inline int _buildStatus = -1;
    static inline std::string _buildOutput;
    static inline std::string _image;
    static inline std::map<std::string, RouteRun> _routes;
};

TEST_F(DemoStoryTest, CompilesWithoutAWordIntoTheScenarioTheArchivesHold) {
    EXPECT_EQ(_buildOutput, "") << "the compiler had something to say";
    EXPECT_TRUE(ReadArchived("/main.snr") == _image) << "the archives hold another build of the story";
}

TEST_F(DemoStoryTest, BothRoutesReachTheirOwnEnding) {
    struct Case {
        const char* answers;
        int endingValue;  // the system value only this ending sets
        int otherEndingValue;
        // The seen values of the scenes the route passes, which the scene replay then lists, and
        // the novel chapter its ending unlocks.
        std::set<int> unlocked;
    };
    for (const Case& c : {Case{kGoodAnswers, 1, 2, {64, 150, 160, 161, 162}},
                          Case{kBadAnswers, 2, 1, {65, 150, 151, 152, 160}}}) {
        SCOPED_TRACE(c.answers);
        const RouteRun& run = _routes.at(c.answers);
        EXPECT_EQ(run.status, 0);
        ASSERT_FALSE(run.commands.empty());
        EXPECT_EQ(run.commands.back().name, "EXIT");
        EXPECT_EQ(run.commands.back().Text("flag"), "false");
        std::set<int> endingsSet;
        std::set<int> unlockedSet;
        int messages = 0;
        for (const Command& command : run.commands) {
            if (command.name == "SSET" && command.Int("value") == 1)
                (command.Int("index") <= 2 ? endingsSet : unlockedSet).insert(command.Int("index"));
            if (command.name == "MSGSET") ++messages;
        }
        EXPECT_EQ(endingsSet, (std::set<int>{0, c.endingValue}))
            << "an ending marks itself and 'an ending seen'";
        EXPECT_EQ(unlockedSet, c.unlocked);
        EXPECT_FALSE(endingsSet.count(c.otherEndingValue));
        EXPECT_GE(messages, 40) << "a short story, not a sketch of one";
        // Exactly one choice, and the bad ending is the one marked on its plate.
        int choices = 0;
        for (const Command& command : run.commands) {
            if (command.name != "SELECT") continue;
            ++choices;
            EXPECT_EQ(command.Int("count"), 2);
            EXPECT_NE(command.Text("items").find("#ed=bad"), std::string::npos);
        }
        EXPECT_EQ(choices, 1);
    }
    // The routes part after the choice: the two runs share the prologue only.
    EXPECT_NE(Route(kGoodAnswers).size(), Route(kBadAnswers).size());
}

TEST_F(DemoStoryTest, EveryReplaySceneSetsItsOwnSeenValueAndEnds) {
    const std::string snr = (_snr->path() / "main.snr").string();
    // Selector, the seen value its scene sets.
    const std::pair<int, int> scenes[] = {{100, 150}, {101, 151}, {102, 152},
                                          {110, 160}, {111, 161}, {112, 162}};
    for (const auto& [selector, seen] : scenes) {
        SCOPED_TRACE(selector);
        testing::internal::CaptureStdout();
        const int status = RunToolCommand({"snr", "run", snr, "--selector", std::to_string(selector)});
        const std::vector<Command> commands = ParseTrace(testing::internal::GetCapturedStdout());
        EXPECT_EQ(status, 0);
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(commands.back().name, "EXIT");
        std::set<int> values;
        int messages = 0;
        for (const Command& command : commands) {
            if (command.name == "SSET") values.insert(command.Int("index"));
            if (command.name == "MSGSET") ++messages;
            EXPECT_NE(command.name, "SAVEINFO") << "a replay is no chapter of a saved game";
            EXPECT_NE(command.name, "SELECT");
        }
        EXPECT_EQ(values, std::set<int>{seen});
        EXPECT_GE(messages, 2);
        EXPECT_LE(messages, 12) << "one scene, not the story from its start";
    }
}

// Every entry of the tables names a file the archives hold (a missing one would leave a black
// screen or a silent scene), and every bust-up has the expression the story asks for.
TEST_F(DemoStoryTest, EveryFileTheTablesNameIsInTheArchives) {
    const Script script(_image.data(), static_cast<uint32_t>(_image.size()));
    auto utf8 = [](const char* sjis) { return UTF::ToUTF8(SJIS::ToUTF16(std::string(sjis))); };
    std::vector<std::string> paths;
    for (int i = 0; i < script.GetMaskCount(); ++i)
        paths.push_back(Script::CreateMaskPath(utf8(script.GetMaskInfo(i)->name)));
    for (int i = 0; i < script.GetPictureCount(); ++i)
        paths.push_back(Script::CreatePicturePath(utf8(script.GetPictureInfo(i)->name), 0));
    for (int i = 0; i < script.GetMusicCount(); ++i)
        paths.push_back(Script::CreateMusicPath(utf8(script.GetMusicInfo(i)->name)));
    for (int i = 0; i < script.GetSoundCount(); ++i)
        paths.push_back(Script::CreateSoundPath(utf8(script.GetSoundInfo(i)->name)));
    for (int i = 0; i < script.GetMovieCount(); ++i)
        paths.push_back(Script::CreateMoviePath(utf8(script.GetMovieInfo(i)->name)));
    EXPECT_GT(paths.size(), 20u);
    for (const std::string& path : paths) EXPECT_TRUE(File::Exist(path.c_str())) << path;

    ASSERT_GT(script.GetBustupCount(), 0);
    for (int i = 0; i < script.GetBustupCount(); ++i) {
        const BustupInfo* info = script.GetBustupInfo(i);
        const std::string path = Script::CreateBustupPath(utf8(info->name), 0);
        SCOPED_TRACE(path + " " + utf8(info->secondName));
        const std::string bytes = ReadArchived(path);
        ASSERT_FALSE(bytes.empty());
        BustupFile bustup;
        ASSERT_TRUE(bustup.Open(bytes.data(), static_cast<u32>(bytes.size())));
        EXPECT_NE(bustup.FindExpression(utf8(info->secondName).c_str()), nullptr);
        // The character number is the bit a voice mask gives her voices, for the lip-sync.
        const int mask = script.GetVoiceMask(info->number == 0 ? "ka0001" : "ke0001");
        EXPECT_NE(mask & (1 << info->number), 0);
    }
}

// Every voice the story plays is in the archives, belongs to a character by the voice masks,
// and is the voice of the one whose name is on the plate.
TEST_F(DemoStoryTest, EveryLineIsSpokenByItsSpeaker) {
    const Script script(_image.data(), static_cast<uint32_t>(_image.size()));
    static const std::regex voiceMark("@v([^.]+)\\.");
    std::set<std::string> voices;
    int voicedLines = 0;
    for (const Command& command : BothRoutes()) {
        if (command.name == "VOICEPLAY") voices.insert(command.Text("name"));
        if (command.name != "MSGSET") continue;
        const std::string& text = command.Text("text");
        const std::string name = text.substr(0, text.find("@r"));
        for (std::sregex_iterator it(text.begin(), text.end(), voiceMark), end; it != end; ++it) {
            const std::string voice = (*it)[1];
            voices.insert(voice);
            ++voicedLines;
            // Lines without a plate (the event's) may be either's.
            const char* expected = name == "%1" ? kHeroineVoice : name == "茜" ? kSeniorVoice : nullptr;
            if (expected) {
                EXPECT_EQ(voice.substr(0, 2), expected) << text;
            }
        }
    }
    EXPECT_GT(voicedLines, 20);
    std::set<std::string> speakers;
    for (const std::string& voice : voices) {
        SCOPED_TRACE(voice);
        EXPECT_TRUE(File::Exist(Script::CreateVoicePath(voice).c_str()));
        EXPECT_NE(script.GetVoiceMask(voice), 0);
        speakers.insert(voice.substr(0, 2));
    }
    EXPECT_EQ(speakers, (std::set<std::string>{kHeroineVoice, kSeniorVoice}));
}

// What the demo story is meant to show, each found in what the two routes decode.
TEST_F(DemoStoryTest, ShowsEveryKindOfScene) {
    const std::vector<Command> all = BothRoutes();
    auto any = [&](const std::function<bool(const Command&)>& match) {
        return std::any_of(all.begin(), all.end(), match);
    };
    auto loads = [&](int type, int kind) {
        return any([=](const Command& c) {
            return c.name == "LAYERLOAD" && c.Int("type") == type &&
                   (kind < 0 || c.Param("params", 0) == kind);
        });
    };
    auto follows = [&](const char* first, const char* second) {
        for (size_t i = 0; i + 1 < all.size(); ++i) {
            if (all[i].name != first) continue;
            for (size_t k = i + 1; k < all.size() && k < i + 8; ++k)
                if (all[k].name == second) return true;
        }
        return false;
    };
    std::set<int> masks;
    for (const Command& c : all)
        if (c.name == "WIPE" && c.Int("kind") == 1) masks.insert(c.Param("params", 0));
    // Blur that rises and falls: a LAYERCTRL of property 53 up and one back to 0.
    const bool blurRises = any([](const Command& c) {
        return c.name == "LAYERCTRL" && c.Int("property") == 53 && c.Param("params", 0) > 0;
    });
    const bool blurFalls = any([](const Command& c) {
        return c.name == "LAYERCTRL" && c.Int("property") == 53 && c.Param("params", 0) == 0;
    });
    // A self-playing event: messages between EVBEGIN and EVEND.
    bool eventText = false;
    for (size_t i = 0, inEvent = 0; i < all.size(); ++i) {
        if (all[i].name == "EVBEGIN") inEvent = 1;
        if (all[i].name == "EVEND") inEvent = 0;
        if (inEvent && all[i].name == "MSGSET") eventText = true;
    }

    const struct {
        const char* what;
        bool shown;
    } features[] = {
        {"a plain wipe", any([](const Command& c) { return c.name == "WIPE" && c.Int("kind") != 1; })},
        {"three mask wipes", masks.size() >= 3},
        {"a relative move",
         any([](const Command& c) { return c.name == "LAYERCTRL" && (c.Param("params", 2) & 0x80); })},
        {"a quake", any([](const Command& c) {
             return c.name == "LAYERCTRL" && c.Int("target") == -1 &&
                    (c.Int("property") == 26 || c.Int("property") == 29) && c.Param("params", 0) > 0;
         })},
        {"a selection", any([](const Command& c) { return c.name == "LAYERSELECT"; }) &&
                            any([](const Command& c) { return c.Int("target") == -4; })},
        {"LAYERBACK", any([](const Command& c) { return c.name == "LAYERBACK"; })},
        {"LAYERSWAP", any([](const Command& c) { return c.name == "LAYERSWAP"; })},
        {"an event with self-playing text", eventText},
        {"chapters saved", follows("SAVEINFO", "AUTOSAVE")},
        {"a word of the glossary", any([](const Command& c) { return c.name == "TIPS"; })},
        {"a system value read", any([](const Command& c) { return c.name == "SGET"; })},
        {"a system value written", any([](const Command& c) { return c.name == "SSET"; })},
        {"a wait a tap may cut",
         any([](const Command& c) { return c.name == "WAIT" && c.Int("kind") == 1; })},
        {"music", any([](const Command& c) { return c.name == "BGMPLAY"; })},
        {"effects", any([](const Command& c) { return c.name == "SEPLAY" || c.name == "SEONCE"; })},
        {"bust-ups", loads(3, -1)},
        {"an expression change", any([](const Command& c) {
             return c.name == "LAYERLOAD" && c.Int("type") == 3 && (c.Int("flags") & 1);
         })},
        {"a small character waited for", loads(4, 7) && follows("LAYERLOAD", "ANIMEWAIT")},
        {"a blur that rises and falls", loads(5, -1) && blurRises && blurFalls},
        {"the wavering effect", loads(8, -1)},
        {"rain", loads(7, 0)},
        {"petals", loads(7, 2)},
        {"a movie under a wipe", loads(6, -1) && follows("MOVIEWAIT", "WIPE")},
    };
    for (const auto& feature : features) EXPECT_TRUE(feature.shown) << feature.what;

    // Every kind of markup the window shows appears in some message.
    std::string texts;
    for (const Command& c : all)
        if (c.name == "MSGSET") texts += c.Text("text") + "\n";
    for (const char* markup : {"@r", "@k", "@e", "@z", "@c", "@s", "@a", "@w", "@t", "@|", "@y", "@[",
                               "@]", "@+", "@-", "@o", "@v", "@x", "@b", "@<", "@>", "@U", "@%", "%1"})
        EXPECT_NE(texts.find(markup), std::string::npos) << markup;
}

// What the extras offer after one route: the gallery and the music room unlock what a route
// shows and plays (a LAYERLOAD of a picture, a BGMPLAY), so their tables are checked against
// the routes' traces.
TEST_F(DemoStoryTest, TheExtrasOfferWhatTheRoutesShow) {
    const Script script(_image.data(), static_cast<uint32_t>(_image.size()));
    auto shownBy = [](const std::vector<Command>& route) {
        std::set<int> pictures, music;
        for (const Command& c : route) {
            if (c.name == "LAYERLOAD" && c.Int("type") == 2) pictures.insert(c.Param("params", 0));
            if (c.name == "BGMPLAY") music.insert(c.Int("id"));
        }
        return std::make_pair(pictures, music);
    };
    const auto [goodPictures, goodMusic] = shownBy(Route(kGoodAnswers));
    const auto [badPictures, badMusic] = shownBy(Route(kBadAnswers));

    // Every gallery picture can be unlocked by some route; some set holds five of which the
    // promise route shows exactly three; the sets cover several tabs; one picture is larger
    // than the screen, for the viewer to pan.
    ASSERT_GT(script.GetPictureTableCount(), 0);
    std::set<int> tabs;
    bool threeOfFive = false, larger = false;
    for (int i = 0; i < script.GetPictureTableCount(); ++i) {
        const PictureTable* set = script.GetPictureTable(i);
        tabs.insert(set->id);
        int seen = 0;
        for (int k = 0; k < set->count; ++k) {
            const int picture = set->pictures[k];
            EXPECT_TRUE(goodPictures.count(picture) || badPictures.count(picture)) << "picture " << picture;
            seen += static_cast<int>(goodPictures.count(picture));
            const std::string bytes = ReadArchived(Script::CreatePicturePath(
                UTF::ToUTF8(SJIS::ToUTF16(std::string(script.GetPictureInfo(picture)->name))), 0));
            PictureFile file;
            ASSERT_TRUE(file.Open(bytes.data(), static_cast<u32>(bytes.size())));
            larger = larger || (file.GetWidth() > 960 && file.GetHeight() > 540);
        }
        threeOfFive = threeOfFive || (set->count == 5 && seen == 3);
    }
    EXPECT_TRUE(threeOfFive);
    EXPECT_GE(tabs.size(), 4u);
    EXPECT_TRUE(larger);

    // At least eleven plates, each a different piece that some route plays; the promise route
    // leaves some of them locked.
    ASSERT_GE(script.GetMusicTableCount(), 11);
    std::set<int> pieces;
    int heard = 0;
    for (int i = 0; i < script.GetMusicTableCount(); ++i) {
        const int music = script.GetMusicTable(i)->music;
        pieces.insert(music);
        EXPECT_TRUE(goodMusic.count(music) || badMusic.count(music)) << "music " << music;
        heard += static_cast<int>(goodMusic.count(music));
        EXPECT_GT(script.GetMusicTable(i)->titleImage, 0) << "title image 0 is the locked plate's";
    }
    EXPECT_EQ(pieces.size(), static_cast<size_t>(script.GetMusicTableCount()));
    EXPECT_GT(heard, 0);
    EXPECT_LT(heard, script.GetMusicTableCount());
}

// A message holds at "@y" until the scenario signals it: one without its MSGSIGNAL before the
// next message would stand there for ever.
TEST_F(DemoStoryTest, EverySynchronisationPointIsReleased) {
    int held = 0;
    for (const char* answers : {kGoodAnswers, kBadAnswers}) {
        SCOPED_TRACE(answers);
        const std::vector<Command>& route = Route(answers);
        for (size_t i = 0; i < route.size(); ++i) {
            if (route[i].name != "MSGSET") continue;
            const std::string& text = route[i].Text("text");
            int points = 0;
            for (size_t at = text.find("@y"); at != std::string::npos; at = text.find("@y", at + 2)) ++points;
            if (points == 0) continue;
            ++held;
            EXPECT_EQ(route[i].Text("wait"), "false") << "a waiting message cannot be signalled: " << text;
            int signals = 0;
            for (size_t k = i + 1; k < route.size() && route[k].name != "MSGSET"; ++k)
                signals += route[k].name == "MSGSIGNAL";
            EXPECT_GE(signals, points) << text;
        }
    }
    EXPECT_GT(held, 0);
}

}  // namespace
}  // namespace rinto::test
