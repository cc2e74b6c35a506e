// Scenarios for the scene's tests: compiled from the sources in tests/adv/data or from text,
// histories recorded as `rinto-tool snr run` records them, and contexts replayed outside a scene.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "adv/CommandBuilder.h"
#include "adv/Context.h"
#include "adv/SceneLoader.h"
#include "save/GameData.h"
#include "script/Script.h"

namespace rinto::test {

std::string AdvDataPath(const std::string& name);
std::string ReadTextFile(const std::string& path);
// Fails the test with the diagnostics when the source does not compile.
std::unique_ptr<Script> CompileStory(const std::string& source);
std::unique_ptr<Script> CompileStoryFile(const std::string& name);
// The bytes of the scenario image, for archives.
std::vector<uint8_t> CompileStoryImage(const std::string& source);

// The demo's archives linked into `folder`/assets, with the story of tests/adv/data/`name`
// compiled into `folder`/patch/main.snr and packed as the patch archive that overrides them.
// Fails the test (fatally) when the demo's archives are not built or the story does not compile.
void PatchDemoArchives(const std::filesystem::path& folder, const std::string& name);
// The same with the story's source itself.
void PatchDemoStory(const std::filesystem::path& folder, const std::string& source);

// What `snr run` records with these answers (SGET values and choice positions in turn),
// as the game data of a save at `position`.
GameData RecordGame(const Script& script, const std::vector<int>& answers, unsigned position);

// Contexts stepped outside a scene: the builder stands in for the scene's listener.
class StoryRunner {
public:
    explicit StoryRunner(const Script& script) : script_(script) {}
    std::unique_ptr<ADV::Context> NewContext(const GameData& data);
    // A new context replayed to its target, as the scene loader's worker replays it.
    std::unique_ptr<ADV::Context> Load(const GameData& data);
    static void Replay(std::unique_ptr<ADV::Context>& context);

private:
    const Script& script_;
    ADV::CommandBuilder builder_;
};

}  // namespace rinto::test
