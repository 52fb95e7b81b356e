/*
 * Tests the list of teleport targets, its saved form, the move of the party to a target and the
 * checks that allow teleport and escape skills. Targets are keyed by map id and kept in ascending
 * order, with the escape target permanently under key 0. SampleGame supplies the global list,
 * while FakeParty stands in for the party and notes what the teleport asks of it.
 */
#include "state/world/QGD_Teleport.h"

#include <gtest/gtest.h>

#include <vector>

#include "builder/DatabaseBuilder.h"
#include "builder/SampleDatabase.h"
#include "data/GlobalSlot.h"
#include "data/QD_MapTree.h"
#include "state/QGD_System.h"
#include "state/world/QGD_Character.h"
#include "state/world/QGD_Map.h"
#include "tests/fixtures/RecordBytes.h"
#include "tests/fixtures/SampleGame.h"

namespace {

using fixtures::hexBytes;
using fixtures::listBytes;
using fixtures::loadList;
using fixtures::raisedMessage;

// The party as the teleport sees it: a character that notes what was asked of it.
class FakeParty : public TQelgPartyLink {
 public:
  TQelgCharacter& PartyCharacter() override { return character; }
  void RefreshGraphic() override { calls.push_back("RefreshGraphic"); }
  void LeaveVehicle() override { calls.push_back("LeaveVehicle"); }
  // Pan and save counts play no part in what is checked here, so these do nothing or answer 0.
  void SetPanX(int32_t) override {}
  void SetPanY(int32_t) override {}
  int32_t GetMapSaveCount() const override { return 0; }
  int32_t GetDatabaseSaveCount() const override { return 0; }

  TQelgCharacter character{10001};
  std::vector<std::string> calls;
  // Declared last, so the character and the call list already exist when the object is published
  // as the global party link.
  GlobalLink<TQelgPartyLink> link{GamePartyLink, this};
};

class TeleportTest : public ::testing::Test {
 protected:
  TQelgTeleport& targets() { return *GameTeleport; }

  // Reads by position, so the result shows the order of the entries as well as which ones exist.
  std::vector<int32_t> keys() {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < targets().Count(); ++i) ids.push_back(targets().GetByIndex(i).FID);
    return ids;
  }

  fixtures::SampleGame game;
};

TEST_F(TeleportTest, TheEscapeTargetAlwaysComesFirst) {
  EXPECT_EQ(keys(), std::vector<int32_t>{0});
  EXPECT_EQ(targets().GetEscapeTarget().FMapId, 0);
  // Added as 7 then 3 but listed as 0, 3, 7: the order follows the key and not the time of adding.
  targets().AddTarget(7, 1, 2, false, 0);
  targets().AddTarget(3, 4, 5, true, 9);
  EXPECT_EQ(keys(), (std::vector<int32_t>{0, 3, 7}));
  targets().Reset();
  EXPECT_EQ(keys(), std::vector<int32_t>{0});
}

TEST_F(TeleportTest, AddingOverwritesAndRemovingKeepsTheOtherKeys) {
  targets().AddTarget(3, 4, 5, true, 9);
  targets().AddTarget(5, 1, 1, false, 0);
  targets().AddTarget(8, 1, 1, false, 0);
  // Adding an existing key replaces its fields, switch included, and makes no second entry.
  targets().AddTarget(3, 6, 7, false, 2);
  const TQelgTeleportItem& three = targets().GetById(3);
  EXPECT_EQ(three.FMapId, 3);
  EXPECT_EQ(three.FTileX, 6);
  EXPECT_EQ(three.FTileY, 7);
  EXPECT_FALSE(three.FSwitchOn);
  EXPECT_EQ(three.FSwitchId, 2);
  targets().RemoveTarget(5);
  // There is no key 6; removing it must change nothing.
  targets().RemoveTarget(6);
  EXPECT_EQ(keys(), (std::vector<int32_t>{0, 3, 8}));
  EXPECT_EQ(targets().GetById(8).FMapId, 8);
}

TEST_F(TeleportTest, TheEscapeTargetCannotBeAddedOverOrRemoved) {
  // The escape target is changed through its reference. Adding or removing with a key of 0 or
  // below is ignored, so the 4 set here survives.
  targets().GetEscapeTarget().FMapId = 4;
  targets().AddTarget(0, 1, 1, false, 0);
  targets().AddTarget(-2, 1, 1, false, 0);
  targets().RemoveTarget(0);
  targets().RemoveTarget(-2);
  EXPECT_EQ(keys(), std::vector<int32_t>{0});
  EXPECT_EQ(targets().GetEscapeTarget().FMapId, 4);
}

TEST_F(TeleportTest, MissingEntriesFailTheConsistencyCheck) {
  // Only the escape target exists, so index 1 is the first one past the end. A lookup by a missing
  // key fails as well and does not create an entry.
  EXPECT_EQ(raisedMessage([&] { targets().GetByIndex(1); }),
            "Assertion failure (QGD_Teleport, line 169)");
  EXPECT_EQ(raisedMessage([&] { targets().GetByIndex(-1); }),
            "Assertion failure (QGD_Teleport, line 169)");
  EXPECT_EQ(raisedMessage([&] { targets().GetById(3); }),
            "Assertion failure (QGD_Teleport, line 176)");
}

TEST_F(TeleportTest, ASaveReadsBackEqualAndAlwaysHasTheEscapeTarget) {
  targets().GetEscapeTarget().FMapId = 2;
  targets().AddTarget(3, 4, 5, true, 9);
  const std::vector<uint8_t> bytes = listBytes(targets());
  TQelgTeleport copy;
  loadList(copy, bytes);
  EXPECT_EQ(listBytes(copy), bytes);

  // One target under key 5, no escape entry; then a damaged key below 0.
  loadList(targets(), hexBytes("01 05 01 01 05 00"));
  EXPECT_EQ(keys(), (std::vector<int32_t>{0, 5}));
  // The entry with the negative key is dropped while the one after it is still read.
  loadList(targets(), hexBytes("02 8F FF FF FF 7F 00 05 00"));
  EXPECT_EQ(keys(), (std::vector<int32_t>{0, 5}));
}

TEST_F(TeleportTest, TeleportLeavesTheVehicleAndLandsFacingDown) {
  FakeParty party;
  GlobalSlot<TQelMapTree> tree(MapTree);
  tree.create();
  TQelMapTreeItem& map = *MapTree->GetOrAdd(4);
  map.FParent = 0;
  TQelMapTreeItem& area = *MapTree->GetOrAdd(6);
  area.FNodeType = kNodeArea;
  // An area is only part of a map, so a target on area 6 has to bring the party to its parent, map
  // 4.
  area.FParent = 4;
  party.character.FDirection = kDirLeft;
  party.character.FFacing = kDirUp;

  targets().AddTarget(4, 7, 8, true, 3);
  // The target was added with its switch on, so the move also sets switch 3. The second target has
  // it off, and switch 5 stays untouched.
  targets().GetById(4).TeleportParty();
  EXPECT_EQ(party.calls, std::vector<std::string>{"LeaveVehicle"});
  EXPECT_EQ(party.character.FMapId, 4);
  EXPECT_EQ(party.character.FX, 7);
  EXPECT_EQ(party.character.FY, 8);
  EXPECT_EQ(party.character.FDirection, kDirDown);
  EXPECT_EQ(party.character.FFacing, kDirDown);
  EXPECT_TRUE(GameSystem->GetSwitch(3));

  targets().AddTarget(6, 2, 3, false, 5);
  targets().GetById(6).TeleportParty();
  EXPECT_EQ(party.character.FMapId, 4);
  EXPECT_EQ(party.character.FX, 2);
  EXPECT_FALSE(GameSystem->GetSwitch(5));
}

TEST_F(TeleportTest, TeleportAndEscapeSkillsNeedSomewhereToGoAndNoFlying) {
  FakeParty party;
  // At first there is only the escape target with map 0, which counts as nowhere to go, so both
  // skills are refused.
  EXPECT_FALSE(CanTeleportNow());
  EXPECT_FALSE(CanEscapeNow());
  targets().AddTarget(4, 1, 1, false, 0);
  targets().GetEscapeTarget().FMapId = 2;
  EXPECT_TRUE(CanTeleportNow());
  EXPECT_TRUE(CanEscapeNow());
  party.character.FFlying = 1;
  EXPECT_FALSE(CanTeleportNow());
  EXPECT_FALSE(CanEscapeNow());
  // Landing again before the permissions are withdrawn makes sure the last refusals come from the
  // permissions alone.
  party.character.FFlying = 0;
  GameSystem->FTeleportAllowed = 0;
  GameSystem->FEscapeAllowed = 0;
  EXPECT_FALSE(CanTeleportNow());
  EXPECT_FALSE(CanEscapeNow());
}

}  // namespace
