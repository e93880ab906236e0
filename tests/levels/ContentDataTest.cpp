// The designers' data holds together, for however many levels the list names: levels, their
// recorded runs and star times, skins, jar kinds, race blocks and the zone banners.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "app/App.h"
#include "app/Replay.h"
#include "engine/anim/AnimationLibrary.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/art/GameArt.h"
#include "game/art/MapArt.h"
#include "game/art/Skins.h"
#include "game/level/LevelFile.h"
#include "game/level/MultiplayerBlock.h"
#include "game/meta/JarKinds.h"
#include "game/obstacles/Obstacle.h"
#include "game/obstacles/Rock.h"
#include "game/play/InGameMenu.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/RaceTemplates.h"
#include "game/scenes/SceneAssets.h"
#include "game/scenes/Scenes.h"

#include "tests/engine/platform/TempFolder.h"
#include "tests/levels/HeadlessReplay.h"
#include "tests/game/play/LevelWorld.h"

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = fs::path(INCHWORM_SOURCE_DIR) / "assets";

// Looks the sprite up among the names GameArt can draw. The list is built on the first call and
// kept in a static, so the many checks in one run don't ask for it again.
bool Painted(const std::string& sprite) {
    static const std::vector<std::string> names = game::art::GameArt::SpriteNames();
    return std::find(names.begin(), names.end(), sprite) != names.end();
}

// Reports a list error as a non-fatal failure and still returns what was loaded: gtest's fatal
// ASSERT macros need a function returning void. Callers that would pass with nothing to look at
// therefore check for an empty list themselves.
std::vector<std::shared_ptr<LevelData>> ShippedList() {
    GameScene::LevelList list = GameScene::LoadLevels(kAssets / "levels");
    EXPECT_EQ(list.error, "");
    return list.levels;
}

// A headless engine holding the game's templates, read from the shipped assets.
struct Templates {
    // The data folder, audio and preferences are in place before the engine is built, and the
    // assets folder is set before RegisterScenes. The preferences live in the temporary folder, so
    // a test doesn't touch a player's own.
    Templates() {
        engine::Platform::SetDataFolder(data.path());
        engine::Audio::Init(engine::Audio::Backend::Headless);
        store = std::make_unique<engine::PlayerPrefs>(data / "prefs.db");
        engine::PlayerPrefs::SetInstance(store.get());
        SetAssetsFolder(kAssets);
        engine = std::make_unique<engine::Engine>();
        RegisterScenes();
    }
    // Takes things down in reverse: the engine goes while preferences and audio still exist, and
    // the global preferences pointer is cleared before its store is freed.
    ~Templates() {
        engine.reset();
        engine::PlayerPrefs::SetInstance(nullptr);
        store.reset();
        engine::Audio::Shutdown();
        SetAssetsFolder("assets");
    }
    // Declared first so that it is destroyed last, after the store whose prefs.db lies inside it.
    TempFolder data;
    std::unique_ptr<engine::PlayerPrefs> store;
    std::unique_ptr<engine::Engine> engine;
};

TEST(ContentData, EveryListedLevelLoadsWithKnownTemplatesGrassAndAFlagOnItsGround) {
    // Must stay alive for the whole test: CheckTemplates needs the scenes and templates registered
    // by its constructor.
    Templates t;
    const auto levels = ShippedList();
    ASSERT_FALSE(levels.empty());
    for (size_t i = 0; i < levels.size(); ++i) {
        const LevelData& level = *levels[i];
        const std::string file = GameScene::LevelFileName(static_cast<int>(i));
        const auto error = LevelFile::CheckTemplates(level, file);
        EXPECT_FALSE(error) << error->message;
        EXPECT_FALSE(level.grass.empty()) << file;
        for (const std::string& g : level.grass) EXPECT_TRUE(Painted(g)) << file << ": grass " << g;
        EXPECT_TRUE(Painted(level.ground)) << file << ": ground " << level.ground;
        // The generator stands the flag at the finish cell's x + 0.5.
        int finishes = 0;
        // Counts the finish cells as it checks them, so a level with none or with two fails below.
        // A finish in cell x 40 puts the flag at 40.5: a field 41 wide holds it, one 40 wide does
        // not.
        for (const ObstacleParams& c : level.cells) {
            if (c.type != TileEditor::TileType::Finish) continue;
            ++finishes;
            const float x = c.coord.x + 0.5f;
            EXPECT_GT(x, GameScene::kWormStartX) << file;
            EXPECT_LE(x, level.fieldSize.x) << file << ": the flag stands past the level's ground";
        }
        EXPECT_EQ(finishes, 1) << file;
        EXPECT_GT(level.reward, 0) << file;
    }
}

// The map's painted road carries an icon at each stop: a stop past the last level would stand empty,
// a level past the last stop would have no icon to start it from.
TEST(ContentData, TheMapsRoadHasAStopForEveryListedLevelAndNoneMore) {
    EXPECT_EQ(ShippedList().size(), static_cast<size_t>(game::art::MapArt::kStops));
}

// The time a headless run of the level's recording prints, or -1 when it does not finish.
int PlayedTime(int level, const fs::path& replay) {
    // The last result line is the one that counts, hence rfind. The npos test comes before the
    // pointer arithmetic, which would otherwise leave the string. Output ending in "result:
    // finished time=42" gives 42, and a run that printed no finish gives -1.
    const std::string out = PlayReplayHeadless(level, replay, kAssets).out;
    const size_t at = out.rfind("result: finished time=");
    int time = -1;
    if (at == std::string::npos || std::sscanf(out.c_str() + at, "result: finished time=%d", &time) != 1) return -1;
    return time;
}

// Turns the length of the list into the parameters 0 to n-1, so a level added to the list gets its
// own test. A list error isn't reported here; ShippedList does that when the tests run.
std::vector<int> ListedLevels() {
    std::vector<int> out(GameScene::LoadLevels(kAssets / "levels").levels.size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int>(i);
    return out;
}

class LevelStarTime : public testing::TestWithParam<int> {};

// A recording that states its finish is trusted for it; one that does not is played.
TEST_P(LevelStarTime, IsAtLeastItsRecordedRunsTime) {
    const int index = GetParam();
    const auto levels = ShippedList();
    const LevelData& level = *levels.at(static_cast<size_t>(index));
    std::string name = GameScene::LevelFileName(index);
    // Drops the last five characters, the length of ".json", so level07.json leads to
    // level07.replay.
    name = name.substr(0, name.size() - 5);
    const fs::path file = kAssets / "replays" / (name + ".replay");
    auto loaded = inchworm::Replay::Load(file.string());
    // The message is evaluated only when the assertion fails, and then the variant holds the error
    // text, so std::get<std::string> is valid there.
    ASSERT_TRUE(std::holds_alternative<inchworm::Replay>(loaded)) << std::get<std::string>(loaded);
    const inchworm::Replay& replay = std::get<inchworm::Replay>(loaded);
    // Guards against a recording saved under another level's name.
    EXPECT_EQ(replay.level, index) << file;
    // A negative finishTime means the recording states none, and only then is the slower headless
    // run made. If that run doesn't finish either, its -1 stops the test at the next line.
    const int time = replay.finishTime >= 0 ? static_cast<int>(replay.finishTime) : PlayedTime(index, file);
    ASSERT_GE(time, 0) << file << " does not reach the flag";
    // Equality passes: a star time of 30 is met by a recorded run of 30, but not by one of 31.
    EXPECT_GE(level.starTime, time) << name;
}

// The generator names each case by its index, such as level7, which keeps names unique and within
// the letters and digits gtest accepts.
INSTANTIATE_TEST_SUITE_P(Listed, LevelStarTime, testing::ValuesIn(ListedLevels()),
                         [](const testing::TestParamInfo<int>& info) { return "level" + std::to_string(info.param); });

TEST(ContentData, SkinsHaveTheirFourPicturesAndPricesRisingFromAFreeDefault) {
    const auto& skins = game::art::Skins::List();
    // Fatal, because skins[0] is read straight after.
    ASSERT_GE(skins.size(), 6u);  // the default and five for sale, at least the shop's three slots
    EXPECT_EQ(skins[0].price, 0);
    for (size_t i = 0; i < skins.size(); ++i) {
        const auto& s = skins[i];
        EXPECT_FALSE(s.name.empty()) << i;
        for (const std::string* sprite : {&s.unbent, &s.bent, &s.half, &s.gray})
            EXPECT_TRUE(Painted(*sprite)) << s.name << ": " << *sprite;
        if (i > 0) {
            // Strictly greater, so two skins at one price fail. As the first costs 0, this also
            // makes each later skin cost something.
            EXPECT_GT(s.price, skins[i - 1].price) << s.name;
        }
    }
}

TEST(ContentData, JarKindsPlayTheirOwnArmatureAnimationsAndNeverSellNothing) {
    const auto armature = engine::AnimationLibrary::LoadArmature((kAssets / "anim" / "jar.json").string());
    const auto& kinds = JarKinds::List();
    ASSERT_GE(kinds.size(), 3u);  // the free jar and two paid kinds
    EXPECT_EQ(kinds[0].reward.price, 0);
    // Tells whether a clip starts with the given lid visible. It takes the first Active track on
    // "JarBody/" plus the lid name that has values, and reads its first value, where above 0.5
    // counts as on. Later values aren't looked at, and a clip without such a track counts as not
    // showing the lid.
    const auto shows = [&](int clip, const std::string& lid) {
        for (const auto& t : armature->clips[static_cast<size_t>(clip)].tracks)
            if (t.target == "JarBody/" + lid && t.property == engine::AnimationSet::Property::Active && !t.values.empty())
                return t.values.front().x > 0.5f;
        return false;
    };
    // A clip number indexes both names and clips, so this one bound serves for both.
    const int clips = static_cast<int>(armature->names.size());
    for (size_t k = 0; k < kinds.size(); ++k) {
        const JarController::JarReward& r = kinds[k].reward;
        SCOPED_TRACE(kinds[k].name);
        // Paid kinds need only a price above zero; unlike skins, they needn't rise in list order.
        if (k > 0) {
            EXPECT_GT(r.price, 0);
        }
        // A jar gives a finite number of lives, and lives or coins must be non-zero so that
        // opening it yields something.
        EXPECT_LT(r.lives, JarController::kInfiniteLives);
        EXPECT_TRUE(r.lives != 0 || r.coins != 0);
        EXPECT_TRUE(Painted(kinds[k].button) && Painted(kinds[k].lidSprite));
        // Fatal, since both numbers are used as indexes below, and a bad one would read outside
        // the lists.
        ASSERT_TRUE(r.standAnim >= 0 && r.standAnim < clips && r.openAnim >= 0 && r.openAnim < clips);
        // rfind with position 0 can match only at the start, so a result of 0 means the name
        // begins with the prefix.
        EXPECT_EQ(armature->names[static_cast<size_t>(r.standAnim)].rfind("stand_", 0), 0u);
        EXPECT_EQ(armature->names[static_cast<size_t>(r.openAnim)].rfind("open_", 0), 0u);
        // The panel closes when the open animation completes a loop, so it must end.
        EXPECT_GT(armature->clips[static_cast<size_t>(r.openAnim)].playTimes, 0);
        EXPECT_TRUE(shows(r.standAnim, kinds[k].lid) && shows(r.openAnim, kinds[k].lid));
    }
}

TEST(ContentData, RaceBlocksAreAllRegisteredHoldNoRockAndLieWithinTheirLength) {
    Templates t;
    const auto& shipped = RaceTemplates::Shipped();
    ASSERT_GE(shipped.size(), 8u);
    // Compares what was registered with what is shipped, because the loop below visits registered
    // blocks only and would miss one left out.
    EXPECT_EQ(RaceTemplates::Blocks().size(), shipped.size()) << "a shipped block was refused";
    for (const std::string& path : RaceTemplates::Blocks()) {
        engine::GameObject* block = engine::Resources::Load(path);
        ASSERT_TRUE(block) << path;
        EXPECT_TRUE(block->GetComponentsInChildren<Rock>(true).empty()) << path;
        const auto* info = block->GetComponent<MultiplayerBlock>();
        ASSERT_TRUE(info) << path;
        EXPECT_GT(info->length, 0) << path;
        const auto obstacles = block->GetComponentsInChildren<Obstacle>(true);
        EXPECT_FALSE(obstacles.empty()) << path;
        // Both ends are allowed: in a block of length 20, hazards at 0 and at 20 pass, and one at
        // 20.5 fails.
        for (Obstacle* o : obstacles) {
            const float x = o->transform().position().x;
            EXPECT_TRUE(x >= 0 && x <= info->length) << path << ": a hazard at x " << x;
        }
    }
}

TEST(ContentData, ZoneBannersCoverEveryZoneALevelUses) {
    // A set, so a zone shared by many levels is checked once.
    std::set<int> used;
    for (const auto& level : ShippedList()) used.insert(level->zone);
    ASSERT_FALSE(used.empty());
    // The menu exists only in a running game, so a small made-up level is started to get one. The
    // zones under test still come from the shipped list.
    LevelWorld w({LevelWorld::ShortLevel(6, 20, 10, 0)});
    w.StartGame();
    const InGameMenu* menu = engine::FindObjectOfType<InGameMenu>();
    ASSERT_TRUE(menu);
    for (int zone : used) {
        ASSERT_GE(zone, 0);
        // The zone indexes both the banner pictures and their names, so the shorter list sets the
        // limit: five pictures and four names allow zones 0 to 3.
        ASSERT_LT(static_cast<size_t>(zone), std::min(menu->zones.size(), menu->zonesNames.size())) << "zone " << zone;
        EXPECT_TRUE(Painted(menu->zones[static_cast<size_t>(zone)])) << menu->zones[static_cast<size_t>(zone)];
        EXPECT_FALSE(menu->zonesNames[static_cast<size_t>(zone)].empty()) << "zone " << zone;
    }
}

}  // namespace
