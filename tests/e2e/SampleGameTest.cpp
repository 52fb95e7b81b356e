// The sample game as written: every file reads back, every script line is one the player runs,
// and everyone stands where the party could stand.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "builder/SampleDatabase.h"
#include "builder/SampleGameWriter.h"
#include "data/FileHeaders.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "data/QD_MonGroup.h"
#include "data/QD_Player.h"
#include "media/ImageFile.h"
#include "state/script/QGD_Scripter.h"
#include "tests/fixtures/GameBuilder.h"

namespace fixtures {
namespace {

using namespace builder::lantern;

// Lines without a handler of their own: message lines that the message before them reads, and
// the lines that close a choice, a branch, a shop or an inn block.
const std::set<int32_t> kReadByOthers{20110, 20141, 20722, 22011, 20732};

// Writes the sample game into a folder of its own for each test, then reads it back through a
// second database and the map tree. The tests therefore judge what the files hold, not what the
// writer had in memory.
class SampleGameFiles : public ::testing::Test {
 protected:
  SampleGameFiles() {
    {
      // The inner block destroys the writer's database before the one under test is made.
      TQelDataBase written;
      writeSampleGame(game, written);
    }
    database = std::make_unique<TQelDataBase>();
    database->Load();
    tree.Load();
  }

  // Reads the file anew on every call and hands the map to the caller, so a test that loops over
  // events keeps the result in a variable.
  std::unique_ptr<TQelMap> map(int32_t id) {
    auto loaded = std::make_unique<TQelMap>(id);
    loaded->LoadFromFile(game.gameFolder() + MapFileName(id));
    return loaded;
  }
  // Whether the party could stand on the tile: open ground, nothing on it.
  static bool open(const TQelMap& map, int32_t x, int32_t y) {
    // Needs the database loaded, since the passability comes from the chip set that the map names.
    const TQelChipSetItem& tiles = DbChipSet->GetByID(map.FChipSetId);
    // The bounds come first so that GetTile is not asked for a tile off the map. All four low bits
    // must be set and higher ones are ignored: 0x1F passes, 0x07 does not.
    return x >= 0 && y >= 0 && x < map.FWidth && y < map.FHeight &&
           map.FUpperLayer.GetTile(x, y) == 10000 &&
           (tiles.LowerPassOfTile(map.FLowerLayer.GetTile(x, y)) & 0x0F) == 0x0F;
  }

  // Declared first and so destroyed last: map() goes back to this folder for as long as a test
  // runs.
  GameBuilder game;
  std::unique_ptr<TQelDataBase> database;  // made after the writer's is gone
  TQelMapTree tree;
};

TEST_F(SampleGameFiles, ScriptsUseOnlyCommandsThePlayerRuns) {
  for (int32_t id : {kVillageMap, kFieldMap}) {
    const auto loaded = map(id);
    for (int32_t e = 0; e < loaded->FEvents.Count(); ++e) {
      const TQelEventItem& event = *loaded->FEvents.ItemAt(e);
      for (int32_t p = 0; p < event.FPages.Count(); ++p) {
        const TQelEventScriptList& script = event.FPages.ItemAt(p)->FScript;
        // An empty script would slip through the loop below without a single check.
        ASSERT_GT(script.Count(), 0);
        // A code passes if it has a handler or is in kReadByOthers; without that set, the
        // continuation and closing lines would be reported as unknown.
        for (const auto& line : script.FLines)
          EXPECT_TRUE(ScriptCommandTable().Find(line->FCode) || kReadByOthers.count(line->FCode))
              << "map " << id << " event " << event.FID << " code " << line->FCode;
      }
    }
  }
}

TEST_F(SampleGameFiles, PeopleAndGatesStandOnOpenGround) {
  EXPECT_EQ(tree.FStartPosition->FPartyMap, kVillageMap);
  // The loaded map is a temporary that lives to the end of this statement, long enough for open()
  // to use it.
  EXPECT_TRUE(open(*map(kVillageMap), kStartX, kStartY));
  EXPECT_TRUE(open(*map(kFieldMap), kFieldArrivalX, kFieldArrivalY));
  EXPECT_TRUE(open(*map(kVillageMap), kVillageArrivalX, kVillageGateY));
  for (int32_t id : {kVillageMap, kFieldMap}) {
    const auto loaded = map(id);
    for (int32_t e = 0; e < loaded->FEvents.Count(); ++e) {
      const TQelEventItem& event = *loaded->FEvents.ItemAt(e);
      EXPECT_TRUE(open(*loaded, event.FX, event.FY))
          << "map " << id << " event " << event.FID << " at " << event.FX << "," << event.FY;
    }
  }
}

TEST_F(SampleGameFiles, EveryoneHasALookOfTheirOwn) {
  // One set spans both maps and all pages, so two pages of the same event may not share a look
  // either.
  std::set<std::pair<std::string, int32_t>> looks;
  for (int32_t id : {kVillageMap, kFieldMap}) {
    const auto loaded = map(id);
    for (int32_t e = 0; e < loaded->FEvents.Count(); ++e) {
      const TQelEventItem& event = *loaded->FEvents.ItemAt(e);
      for (int32_t p = 0; p < event.FPages.Count(); ++p) {
        const TQelEventPageItem& page = *event.FPages.ItemAt(p);
        // Pages without a character set have no look to compare, and several of them would
        // otherwise clash on the empty name.
        if (page.FCharSetName.empty()) continue;
        // insert answers false in second when the pair of name and index is already there.
        EXPECT_TRUE(looks.insert({page.FCharSetName, page.FCharSetIndex}).second)
            << "map " << id << " event " << event.FID << " looks like another";
      }
    }
  }
  // The hero is looked up after the loops, when the set holds the looks from both maps.
  const TQelPlayerItem& hero = DbPlayer->GetByID(builder::sample::kAlex);
  EXPECT_FALSE(looks.count({hero.FCharSetName, hero.FCharSetIndex}))
      << "someone looks like the hero";
}

TEST_F(SampleGameFiles, PicturesReadBackAtTheSizesThePlayerExpects) {
  const std::vector<std::tuple<std::string, int, int>> pictures{
      {"ChipSet\\Vale.png", 480, 256},       {"CharSet\\Folk.png", 288, 256},
      {"CharSet\\Travellers.png", 288, 256}, {"FaceSet\\Faces.png", 192, 192},
      {"System\\Window.png", 160, 80},       {"Title\\Lantern.png", 320, 240},
      {"GameOver\\Ended.png", 320, 240},     {"Monster\\Slime.png", 48, 40},
      {"Monster\\Bat.png", 64, 40},          {"Monster\\Sprite.png", 40, 56},
      {"Monster\\Warden.png", 96, 104},      {"Backdrop\\Meadow.png", 320, 160},
      {"Battle\\Burst.png", 480, 192}};
  for (const auto& [name, width, height] : pictures) {
    // A fresh bitmap for each picture, so no size can be left over from the one before.
    Bitmap bitmap;
    LoadImageFile(bitmap, game.gameFolder() + name);
    EXPECT_EQ(bitmap.width(), width) << name;
    EXPECT_EQ(bitmap.height(), height) << name;
  }
}

TEST_F(SampleGameFiles, BattlesAreMetInTheTallGrassAndTheirEventsUseCommandsThePlayerRuns) {
  const TQelMapTreeItem& grass = tree.Find(kGrassArea);
  EXPECT_TRUE(grass.IsArea());
  EXPECT_EQ(grass.FParent, kFieldMap);
  // The step count is read from the field map, the parent, while the list of encounters belongs to
  // the area.
  EXPECT_GT(tree.Find(kFieldMap).FEncounterSteps, 0);
  ASSERT_EQ(grass.FEncounters.Count(), 3);
  for (int32_t i = 0; i < grass.FEncounters.Count(); ++i)
    EXPECT_NE(DbMonGroup->Find(grass.FEncounters.ItemAt(i)->FMonGroup), nullptr) << i;
  // The area covers tall grass the party can walk on.
  const auto field = map(kFieldMap);
  // Right and Bottom lie just outside the area, which is why both loops stop before them.
  const TRect area = grass.AreaRect();
  // This counter hides the fixture's open(), hence the qualified call below; each true adds 1.
  int open = 0;
  for (int32_t y = area.Top; y < area.Bottom; ++y)
    for (int32_t x = area.Left; x < area.Right; ++x) open += SampleGameFiles::open(*field, x, y);
  // More than half the tiles must be open. For an area of 7 by 5 the division gives 17, so 18
  // would be needed.
  EXPECT_GT(open, area.Width() * area.Height() / 2);

  // Group ids are taken to run from 1 to Count() without a gap. A group may have no pages, but it
  // must have monsters.
  for (int32_t id = 1; id <= DbMonGroup->Count(); ++id) {
    const TQelMonGroupItem& group = DbMonGroup->GetByID(id);
    EXPECT_GT(group.FMonsters.Count(), 0) << id;
    for (int32_t p = 0; p < group.FPages.Count(); ++p)
      for (const auto& line : group.FPages.ItemAt(p)->FScript.FLines)
        EXPECT_TRUE(ScriptCommandTable().Find(line->FCode) || kReadByOthers.count(line->FCode))
            << "group " << id << " code " << line->FCode;
  }
  // Compared for equality, so the first page must have this flag and no other set beside it.
  EXPECT_EQ(DbMonGroup->GetByID(kWardenGroup).FPages.ItemAt(0)->FTrigger.FFlags,
            TQelBattleEventTrigger::kMonsterHp);
}

}  // namespace
}  // namespace fixtures
