// Loaders from the scenario's layer types, with files from a real archive through the file
// cache; the tile colour code; MarkCG; the layer-bank allocator.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <typeinfo>

#include "PictureFixture.h"
#include "RomWriter.h"
#include "layers/BlurEffectLayer.h"
#include "layers/BustupLayer.h"
#include "layers/LayerAllocator.h"
#include "layers/LayerLoader.h"
#include "layers/MarkCG.h"
#include "layers/NullLayer.h"
#include "layers/PictureLayer.h"
#include "layers/SDLayer.h"
#include "layers/SakuraLayer.h"
#include "layers/TileLayer.h"
#include "layers/TileLayerLoader.h"
#include "layers/UrurunEffectLayer.h"
#include "pic/BustupWriter.h"
#include "pic/PictureWriter.h"
#include "save/SaveData.h"
#include "script/Script.h"
#include "snr/SnrWriter.h"
#include "storage/CachedFile.h"
#include "storage/File.h"

namespace rinto {
namespace {

// Builds the tables the tests refer to by index. A link of -1 means none. The movie "op" links to
// music 3 and picture 1, and "ed" to nothing. Picture 2 is in the table, but SetUp puts no file
// for it in the archive.
std::unique_ptr<Script> MakeScript() {
    tool::snr::SnrWriter writer;
    writer.Emit8(0);
    writer.AddPicture("bg01", -1);     // 0
    writer.AddPicture("ev01", 0);      // 1, unlocks picture 0 too
    writer.AddPicture("missing", -1);  // 2
    writer.AddBustup("hiyori", "smile", 7);
    writer.AddMovie("op", 3, 1);
    writer.AddMovie("ed", -1, -1);
    const std::vector<uint8_t> bytes = writer.Build();
    return std::make_unique<Script>(bytes.data(), uint32_t(bytes.size()));
}

// Writes a small archive into a temporary directory and mounts it, so loaders read through the
// real file layer. A failed ASSERT in SetUp skips the test body, but TearDown still runs and
// removes the directory.
class LayerLoaderTest : public test::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // The process id keeps test processes running at the same time out of each other's
        // directories.
        dir_ = std::filesystem::temp_directory_path() / ("rinto-loader-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        File::Initialize();
        CachedFile::Initialize();

        test::Canvas picture(16, 16);
        picture.Fill(0, 0, 16, 16, 10, 200, 30, 255);
        std::string error;
        std::vector<uint8_t> pic, bup;
        ASSERT_TRUE(tool::PictureWriter::Build(16, 16, picture.rgba, {}, &pic, nullptr, &error)) << error;
        tool::BustupWriter::Input input;
        input.width = input.height = 16;
        input.body.rgba = picture.rgba;
        tool::BustupWriter::Expression smile;
        // Has to match the expression named in the script's bust-up entry.
        smile.name = "smile";
        input.expressions.push_back(smile);
        ASSERT_TRUE(tool::BustupWriter::Build(input, &bup, nullptr, &error)) << error;
        tool::RomWriter rom;
        ASSERT_TRUE(rom.AddFile("/picture/bg01.pic", pic, error)) << error;
        ASSERT_TRUE(rom.AddFile("/picture/ev01.pic", pic, error)) << error;
        ASSERT_TRUE(rom.AddFile("/bustup/hiyori.bup", bup, error)) << error;
        ASSERT_TRUE(rom.Write((dir_ / "data.rom").string(), tool::RomWriter::kDefaultUnitBytes, error))
            << error;
        // The archive is named without its extension: "data" stands for the data.rom written just
        // above, which must be complete by now.
        File::MountArchives({{"data", 0}}, dir_.string() + "/");
        script_ = MakeScript();
    }
    void TearDown() override {
        script_.reset();
        // Taken down in the reverse order of SetUp, the cache before the file layer below it, and
        // the directory last, when nothing should be reading from it.
        CachedFile::Finalize();
        File::Finalize();
        std::filesystem::remove_all(dir_);
        RenderFixture::TearDown();
    }

    // Polls as the adventure scene does, once per frame, up to ten seconds.
    static bool WaitLoaded(LayerLoader& loader) {
        for (int frame = 0; frame < 600 && loader.IsLoading(); ++frame) {
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        // The loop also ends when the frames run out, so the state is asked once more; a load that
        // hangs gives false and fails the test instead of blocking it.
        return !loader.IsLoading();
    }

    std::filesystem::path dir_;
    std::unique_ptr<Script> script_;
};

// The second argument of CreateLayerLoader picks the kind: 0 null layer, 1 tile, 2 picture, 3
// bust-up. The first parameter is a table index for pictures and bust-ups; a tile reads width,
// height and colour code.
TEST_F(LayerLoaderTest, EachTypeGivesItsLoaderAndLayer) {
    const int picture[8] = {0}, bustup[8] = {0}, tile[8] = {100, 50, 9999};
    auto pictureLoader = CreateLayerLoader(script_.get(), 2, picture);
    auto bustupLoader = CreateLayerLoader(script_.get(), 3, bustup);
    ASSERT_TRUE(pictureLoader && bustupLoader);
    ASSERT_TRUE(WaitLoaded(*pictureLoader));
    ASSERT_TRUE(WaitLoaded(*bustupLoader));

    // A layer of another kind than those made below, with an X of its own, to show that properties
    // carry over from the layer being replaced even when the type changes.
    TileLayer previous(Size(1, 1), Color(1, 1, 1, 1), nullptr);
    previous.GetProperty(Layer::PROP_X)->Reset(123);
    std::unique_ptr<Layer> made = pictureLoader->CreateLayer(&previous);
    auto* pictureLayer = dynamic_cast<PictureLayer*>(made.get());
    ASSERT_NE(pictureLayer, nullptr);
    EXPECT_TRUE(pictureLayer->HasPicture());
    EXPECT_EQ(pictureLayer->GetPropertyValue(Layer::PROP_X), 123);

    // Assigning to made destroys the picture layer, so pictureLayer must not be used from here on.
    made = bustupLoader->CreateLayer(nullptr);
    auto* bustupLayer = dynamic_cast<BustupLayer*>(made.get());
    ASSERT_NE(bustupLayer, nullptr);
    EXPECT_EQ(bustupLayer->GetCharID(), 7);
    EXPECT_TRUE(bustupLayer->HasExpression());

    auto tileLoader = CreateLayerLoader(script_.get(), 1, tile);
    ASSERT_NE(tileLoader, nullptr);
    // A tile needs no file, so its loader is ready without any wait.
    EXPECT_FALSE(tileLoader->IsLoading());
    made = tileLoader->CreateLayer(nullptr);
    auto* tileLayer = dynamic_cast<TileLayer*>(made.get());
    ASSERT_NE(tileLayer, nullptr);
    EXPECT_EQ(tileLayer->GetSize().width, 100);
    EXPECT_EQ(tileLayer->GetSize().height, 50);

    auto nullLoader = CreateLayerLoader(script_.get(), 0, tile);
    ASSERT_NE(nullLoader, nullptr);
    made = nullLoader->CreateLayer(&previous);
    ASSERT_NE(dynamic_cast<NullLayer*>(made.get()), nullptr);
    EXPECT_EQ(made->GetPropertyValue(Layer::PROP_X), 123);

    // Animations, effects and weather: nothing to read, the layer of the parameters at once.
    const struct {
        int type;
        int args[8];
        const std::type_info* made;  // null: no layer, said in the log
    } effects[] = {
        {4, {7}, &typeid(SDLayer)},        {4, {10}, nullptr},   {5, {}, &typeid(BlurEffectLayer)},
        {7, {2, 9}, &typeid(SakuraLayer)}, {7, {4, 0}, nullptr}, {8, {1}, &typeid(UrurunEffectLayer)},
    };
    // A parameter that names no layer (10 for type 4, 4 for type 7) still gives a loader; only
    // CreateLayer returns null and logs the reason.
    for (const auto& c : effects) {
        SCOPED_TRACE(c.type);
        // A capture for each case, so a message from an earlier case cannot satisfy the search
        // below.
        test::LogCapture log;
        auto loader = CreateLayerLoader(script_.get(), c.type, c.args);
        ASSERT_NE(loader, nullptr);
        EXPECT_FALSE(loader->IsLoading());
        made = loader->CreateLayer(&previous);
        if (c.made == nullptr) {
            EXPECT_EQ(made, nullptr);
            EXPECT_NE(log.Text().find("nothing is shown"), std::string::npos);
            continue;
        }
        ASSERT_NE(made, nullptr);
        // typeid compares the exact class, where a dynamic_cast would also accept a derived one.
        // The check for null above must come first, as typeid of a null pointer's target throws.
        EXPECT_EQ(typeid(*made), *c.made);
        EXPECT_EQ(made->GetPropertyValue(Layer::PROP_X), 123);
    }
}

// Types 9 and -1 do not exist, and index 99 lies past the end of each table, as -1 lies before the
// start. A null script or null parameters must also give no loader rather than be read.
TEST_F(LayerLoaderTest, UnknownTypesAndTableEntriesGiveNoLoader) {
    const int args[8] = {99};
    const int none[8] = {-1};
    EXPECT_EQ(CreateLayerLoader(script_.get(), 9, args), nullptr);
    EXPECT_EQ(CreateLayerLoader(script_.get(), -1, args), nullptr);
    EXPECT_EQ(CreateLayerLoader(script_.get(), 2, args), nullptr);
    EXPECT_EQ(CreateLayerLoader(script_.get(), 2, none), nullptr);
    EXPECT_EQ(CreateLayerLoader(script_.get(), 3, args), nullptr);
    EXPECT_EQ(CreateLayerLoader(script_.get(), 6, args), nullptr);
    EXPECT_EQ(CreateLayerLoader(nullptr, 2, none), nullptr);
    EXPECT_EQ(CreateLayerLoader(script_.get(), 1, nullptr), nullptr);
}

// The table has this picture, so a loader is made and the lack of a file shows only later.
// IsLoading turning false means the load has ended, not that it succeeded; callers have to expect
// a null layer.
TEST_F(LayerLoaderTest, AFileNoArchiveHoldsEndsTheLoadWithoutALayer) {
    test::LogCapture log;
    const int args[8] = {2};
    auto loader = CreateLayerLoader(script_.get(), 2, args);
    ASSERT_NE(loader, nullptr);
    ASSERT_TRUE(WaitLoaded(*loader));
    EXPECT_EQ(loader->CreateLayer(nullptr), nullptr);
    EXPECT_NE(log.Text().find("/picture/missing.pic"), std::string::npos);
}

// The thousands digit is alpha, then red, green and blue, each divided by 9. So 4930 gives alpha
// 4/9, red 9/9, green 3/9 and blue 0, and 18 is read as 0018. Codes out of range are clamped: -5
// counts as 0 and 12345 as 9999.
TEST(TileLayerLoaderTest, ColourCodeDigitsAreAlphaRedGreenBlueInNinths) {
    struct Case {
        int code;
        Color expected;
    } cases[] = {
        {9000, Color(0, 0, 0, 1)},
        {9999, Color(1, 1, 1, 1)},
        {0, Color(0, 0, 0, 0)},
        {-5, Color(0, 0, 0, 0)},
        {12345, Color(1, 1, 1, 1)},
        {4930, Color(1, 3 / 9.0f, 0, 4 / 9.0f)},
        {18, Color(0, 1 / 9.0f, 8 / 9.0f, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const Color got = TileLayerLoader::DecodeColor(c.code);
        EXPECT_FLOAT_EQ(got.r, c.expected.r);
        EXPECT_FLOAT_EQ(got.g, c.expected.g);
        EXPECT_FLOAT_EQ(got.b, c.expected.b);
        EXPECT_FLOAT_EQ(got.a, c.expected.a);
    }
}

// Links are followed one step only: movie 0 marks picture 1, but not picture 0, to which picture 1
// links in turn. An index outside the table marks nothing, and neither does a bust-up.
TEST(MarkCGTest, PicturesAndMoviesMarkThemselvesAndWhatTheyLinkTo) {
    const std::unique_ptr<Script> script = MakeScript();
    g_saveData = std::make_unique<SaveData>();
    // Refers into the save data, so it is valid only until g_saveData is reset at the end.
    const AchieveData& achieve = g_saveData->achieve;
    struct Case {
        const char* name;
        int type;
        int index;
        std::vector<u32> pictures, music, movies;
    } cases[] = {
        {"picture without a link", 2, 0, {0}, {}, {}}, {"picture with a link", 2, 1, {0, 1}, {}, {}},
        {"picture the table lacks", 2, 5, {}, {}, {}}, {"movie with links", 6, 0, {1}, {3}, {0}},
        {"movie without links", 6, 1, {}, {}, {1}},    {"bust-up", 3, 0, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Marks add up in the save data, so each case has to start from none.
        g_saveData->achieve.Reset();
        const int args[8] = {c.index};
        MarkCG(script.get(), c.type, args);
        // Lists the marked indices below 64 in rising order, so a mark too many fails the
        // comparison as a missing one does.
        auto marked = [](const std::vector<u32>& set) {
            std::vector<u32> bits;
            for (u32 i = 0; i < 64; ++i) {
                if (AchieveData::IsMarked(set, i)) bits.push_back(i);
            }
            return bits;
        };
        EXPECT_EQ(marked(achieve.pictureFlags), c.pictures);
        EXPECT_EQ(marked(achieve.musicFlags), c.music);
        EXPECT_EQ(marked(achieve.movieFlags), c.movies);
    }
    g_saveData.reset();
    // The reference achieve is dangling from here on and is not used again.
    const int args[8] = {0};
    MarkCG(script.get(), 2, args);  // no save data: nothing to mark, no crash
}

// Channels 0 to 1023 share 32 slots, and a new channel gets the lowest free one. The steps run on
// one allocator and build on each other, so their order matters.
TEST(LayerAllocatorTest, SlotsAreSharedOutReusedAndSwapped) {
    LayerAllocator allocator;
    struct Step {
        const char* what;
        char op;  // a alloc, d dealloc, s swap
        int channel, other;
        int result;  // slot for alloc
    } steps[] = {
        {"first channel gets slot 0", 'a', 100, 0, 0},
        {"second gets slot 1", 'a', 7, 0, 1},
        {"asking again keeps the slot", 'a', 100, 0, 0},
        {"third", 'a', 1023, 0, 2},
        {"freeing slot 1", 'd', 7, 0, 0},
        {"the freed slot comes next", 'a', 500, 0, 1},
        {"freeing an unmapped channel does nothing", 'd', 8, 0, 0},
        {"out of range", 'a', 1024, 0, -1},
        {"negative", 'a', -1, 0, -1},
        {"swap with an unmapped channel moves the slot", 's', 100, 9, 0},
        {"swap of two mapped channels", 's', 9, 500, 0},
    };
    // Only alloc steps have a result to compare; what the other two do shows in later steps and in
    // the checks after the loop.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.op == 'a') {
            EXPECT_EQ(allocator.Alloc(s.channel), s.result);
        }
        if (s.op == 'd') allocator.Dealloc(s.channel);
        if (s.op == 's') allocator.Swap(s.channel, s.other);
    }
    // After the steps, 100 has given slot 0 to 9, and 9 has then exchanged it for slot 1 of 500.
    // So 500 holds slot 0, 9 holds slot 1 and 1023 still holds slot 2.
    EXPECT_EQ(allocator.Find(100), -1);
    EXPECT_EQ(allocator.Find(9), 1);
    EXPECT_EQ(allocator.Find(500), 0);
    EXPECT_EQ(allocator.Find(1023), 2);
    // Room for all 32 slots, the most either call can fill in.
    int channels[32], banks[32];
    ASSERT_EQ(allocator.GetChannels(channels), 3);
    ASSERT_EQ(allocator.GetBanks(banks), 3);
    // Channels come in the order of their slots, not of their numbers.
    EXPECT_EQ(std::vector<int>(channels, channels + 3), (std::vector<int>{500, 9, 1023}));
    EXPECT_EQ(std::vector<int>(banks, banks + 3), (std::vector<int>{0, 1, 2}));
    // A null array asks for the count alone.
    EXPECT_EQ(allocator.GetChannels(nullptr), 3);

    // All 32 in use: the next channel gets none; one freed slot serves the next.
    for (int channel = 10; channel < 39; ++channel) ASSERT_GE(allocator.Alloc(channel), 0);
    EXPECT_EQ(allocator.GetUsedCount(), 32);
    EXPECT_EQ(allocator.Alloc(600), -1);
    // Noted before the release, because Find has no slot to give for channel 15 afterwards. As the
    // only free slot, it is the one channel 600 must get.
    const int slot = allocator.Find(15);
    allocator.Dealloc(15);
    EXPECT_EQ(allocator.Alloc(600), slot);
    allocator.Clear();
    EXPECT_EQ(allocator.GetUsedCount(), 0);
    // After Clear, channel 600 has lost its old slot and numbering starts from 0 again.
    EXPECT_EQ(allocator.Alloc(600), 0);
}

}  // namespace
}  // namespace rinto
