/*
 * Checks the party's shared state: items, gold, timer, members, faces, counters and its save
 * record. Each test starts from the sample game, whose party is Alex and Brin, and works on the
 * global party object; hero data, scene and database are reached through their own globals. Many
 * cases pass extreme or unknown values, since amounts must be clamped and ids refused without
 * overflowing or being cut to 16 bits. The last tests load records, some with counts that disagree
 * with their contents, and look at what the party holds afterwards.
 */
#include "state/actors/QGD_PartyInfo.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "builder/DatabaseBuilder.h"
#include "builder/ImageWriter.h"
#include "builder/SampleDatabase.h"
#include "data/QD_Item.h"
#include "state/QGD_System.h"
#include "state/actors/QGD_Player.h"
#include "state/world/QGD_Teleport.h"
#include "tests/fixtures/GameBuilder.h"
#include "tests/fixtures/RecordBytes.h"
#include "tests/fixtures/SampleGame.h"

namespace {

using namespace builder::sample;
using fixtures::hexBytes;
using fixtures::loadRecord;
using fixtures::raisedMessage;
using fixtures::recordBytes;

class PartyInfoTest : public ::testing::Test {
 protected:
  TQelgPartyInfo& party() { return *GamePartyInfo; }
  TQelgPlayerItem& hero(int32_t id) { return GamePlayer->GetHero(id); }

  // Flattens the entries to id, count, id, count in stored order, so one comparison checks
  // contents, order and the absence of leftovers.
  std::vector<int32_t> inventory() {
    std::vector<int32_t> entries;
    for (int32_t i = 0; i < party().GetItemKinds(); ++i) {
      entries.push_back(party().GetItemIdAt(i));
      entries.push_back(party().GetItemCountAt(i));
    }
    return entries;
  }

  // Follows the null-free range below the member count; a slot whose id names no hero raises here
  // instead of giving an id.
  std::vector<int32_t> members() {
    std::vector<int32_t> ids;
    for (int32_t slot = 0; slot < party().GetMemberCount(); ++slot)
      ids.push_back(party().GetMember(slot)->FID);
    return ids;
  }

  // The test framework makes a new fixture object for each test, so this is built before the body
  // runs and destroyed after it.
  fixtures::SampleGame game;
};

TEST_F(PartyInfoTest, ItemsAddUpToNinetyNineInAscendingOrder) {
  // 50 and 60 would make 110 and stop at 99. The sum with INT_MAX must not wrap either. Amounts of
  // zero or less and item 0 create no entry, and the order of the entries does not depend on the
  // order of adding.
  party().AddItem(kShield, 50);
  party().AddItem(kShield, 60);
  party().AddItem(kPotion, 3);
  party().AddItem(kElixir, INT_MAX);
  party().AddItem(kSword, 0);
  party().AddItem(kSword, -5);
  party().AddItem(0, 5);
  EXPECT_EQ(inventory(), (std::vector<int32_t>{kPotion, 3, kShield, 99, kElixir, 99}));
}

TEST_F(PartyInfoTest, ItemIdsOutsideTheTableAreRefusedNotNarrowed) {
  // Cut to 16 bits, this id would turn into the potion's; the count of potions below shows that it
  // did not.
  party().AddItem(65536 + kPotion, 5);
  party().AddItem(-1, 5);
  party().AddItem(DbItem->Count() + 1, 5);
  EXPECT_EQ(party().GetItemKinds(), 0);
  EXPECT_EQ(party().GetItemCount(kPotion), 0);
}

TEST_F(PartyInfoTest, RemovingMoreThanHeldRemovesTheEntry) {
  for (int32_t item : {kPotion, kSword, kShield, kArmor}) party().AddItem(item, 4);
  // Taking 9 from 4 drops the entry and closes the gap. An item not held, an amount of zero and a
  // negative amount change nothing; INT_MIN is the one value whose negation does not fit 32 bits.
  party().RemoveItem(kSword, 9);
  party().RemoveItem(kArmor, 1);
  party().RemoveItem(kHelmet, 1);
  party().RemoveItem(kPotion, 0);
  party().RemoveItem(kPotion, INT_MIN);
  EXPECT_EQ(inventory(), (std::vector<int32_t>{kPotion, 4, kShield, 4, kArmor, 3}));
  // Three entries remain, so index 3 is the first past the end. Both it and a negative index read
  // as 0.
  EXPECT_EQ(party().GetItemIdAt(3), 0);
  EXPECT_EQ(party().GetItemCountAt(-1), 0);
}

TEST_F(PartyInfoTest, LimitedUsesTakeOneUnitAtTheLast) {
  party().AddItem(kElixir, 2);
  party().UseItemOnce(kElixir);
  party().UseItemOnce(kElixir);
  // Adding a unit keeps the two uses already counted. The third use then takes one unit, from 3 to
  // 2, and starts the count again at 0.
  party().AddItem(kElixir, 1);
  EXPECT_EQ(party().GetItemUsesAt(0), 2);
  party().UseItemOnce(kElixir);
  EXPECT_EQ(party().GetItemCount(kElixir), 2);
  EXPECT_EQ(party().GetItemUsesAt(0), 0);
  // Unlimited use.
  DbItem->GetByID(kPotion).FUses = 0;
  party().AddItem(kPotion, 1);
  // A use limit of 0 means the item is never used up, so five uses leave the single potion.
  for (int i = 0; i < 5; ++i) party().UseItemOnce(kPotion);
  EXPECT_EQ(party().GetItemCount(kPotion), 1);
  EXPECT_EQ(raisedMessage([&] { party().UseItemOnce(40); }), "Invalid Item");
}

TEST_F(PartyInfoTest, HeldOrEquippedCounts) {
  EXPECT_EQ(party().GetEquippedCount(kSword), 2);
  EXPECT_EQ(party().GetEquippedCount(kShield), 1);
  EXPECT_EQ(party().GetEquippedCount(0), 0);
  // The bag is empty at this point, so the sword counts as owned only because heroes wear it.
  EXPECT_TRUE(party().HasItem(kSword));
  EXPECT_FALSE(party().HasItem(kPotion));
  party().AddItem(kPotion, 1);
  EXPECT_TRUE(party().HasItem(kPotion));
}

TEST_F(PartyInfoTest, GoldStaysWithinItsRange) {
  struct Case {
    int32_t start;
    bool add;
    int32_t n;
    int32_t gold;
  };
  // The range is 0 to 999999, and a negative amount works the other way round: removing -500 from
  // 100 gives 600. The INT_MAX and INT_MIN rows would overflow if the sum or the negation were
  // done in 32 bits before clamping.
  const Case cases[] = {
      {100, true, 50, 150},       {999000, true, 5000, 999999}, {100, true, -500, 0},
      {100, false, 30, 70},       {100, false, 500, 0},         {100, false, -500, 600},
      {5, true, INT_MAX, 999999}, {5, false, INT_MIN, 999999},  {5, false, INT_MAX, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << (c.add ? " + " : " - ") << c.n);
    party().FGold = c.start;
    if (c.add)
      party().AddGold(c.n);
    else
      party().RemoveGold(c.n);
    EXPECT_EQ(party().FGold, c.gold);
  }
}

TEST_F(PartyInfoTest, TimerSetsInFramesAndStopsWhenItWouldShowZero) {
  // Setting s seconds stores s * 60 + 59 frames, so the full first second is shown; reading
  // divides by 60. Zero seconds is therefore 59 frames, already below one shown second, and the
  // first tick stops and hides the timer.
  party().SetTimer(0);
  EXPECT_EQ(party().FTimerFrames, 59);
  EXPECT_EQ(party().GetTimerSeconds(), 0);
  party().StartTimer(true, false);
  party().TickTimer();
  EXPECT_FALSE(party().FTimerRunning);
  EXPECT_FALSE(party().FTimerVisible);

  party().SetTimer(10000);
  // The cap is 5999 seconds, which is 5999 * 60 + 59 = 359999 frames.
  EXPECT_EQ(party().FTimerFrames, 359999);
  party().SetTimer(INT_MAX);
  EXPECT_EQ(party().FTimerFrames, 359999);
  // -3 seconds would give -121 frames, which is raised to 0, and a tick does not take it below
  // that.
  party().SetTimer(-3);
  EXPECT_EQ(party().FTimerFrames, 0);
  party().TickTimer();
  EXPECT_EQ(party().FTimerFrames, 0);

  party().SetTimer(2);
  party().StartTimer(false, true);
  EXPECT_TRUE(party().FTimerInBattle);
  std::vector<int32_t> shown;
  while (party().FTimerRunning) {
    shown.push_back(party().GetTimerSeconds());
    party().TickTimer();
  }
  // Two seconds start at 179 frames and the timer stops on reaching 59, which takes 120 ticks.
  // Entry 59 was read at 120 frames and shows 2; entry 60 was read at 119 and shows 1.
  EXPECT_EQ(shown.size(), 120u);
  EXPECT_EQ(shown[59], 2);
  EXPECT_EQ(shown[60], 1);
  EXPECT_EQ(party().FTimerFrames, 59);
  party().StopTimer();
  EXPECT_EQ(party().FTimerFrames, 59);
}

TEST_F(PartyInfoTest, TurnConditions) {
  struct Case {
    int32_t a, b;
    std::vector<int32_t> turns;
  };
  // The first number is the step and the second the starting turn. With 3 and 5 the turns are 5, 8
  // and 11; turn 2 is also a multiple of 3 away but comes before the start. A step of 0 cannot be
  // divided by and means the starting turn alone.
  const Case cases[] = {
      {0, 3, {3}},
      {2, 1, {1, 3, 5, 7, 9, 11}},
      {3, 5, {5, 8, 11}},
      {1, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
    std::vector<int32_t> held;
    for (party().ResetTurns(); party().FTurns < 12; party().CountTurn())
      if (party().IsTurnCondition(c.a, c.b)) held.push_back(party().FTurns);
    EXPECT_EQ(held, c.turns);
  }
}

TEST_F(PartyInfoTest, MembersUpToFourEachOnce) {
  EXPECT_EQ(members(), (std::vector<int32_t>{kAlex, kBrin}));
  // A hero already present, an id without a hero and an id that would become Cora's in 16 bits are
  // each ignored.
  party().AddMember(kAlex);
  party().AddMember(9);
  party().AddMember(65536 + kCora);
  party().AddMember(kCora);
  party().AddMember(kDax);
  EXPECT_EQ(members(), (std::vector<int32_t>{kAlex, kBrin, kCora, kDax}));
  party().RemoveMember(kDax);
  party().AddMember(kDax);
  EXPECT_EQ(party().GetMemberCount(), 4);
  // Later members move up one slot, so slot 3 becomes empty and gives null, as does a negative
  // slot.
  party().RemoveMember(kAlex);
  EXPECT_EQ(members(), (std::vector<int32_t>{kBrin, kCora, kDax}));
  EXPECT_TRUE(party().IsMember(kDax));
  EXPECT_FALSE(party().IsMember(kAlex));
  EXPECT_EQ(party().GetMember(3), nullptr);
  EXPECT_EQ(party().GetMember(-1), nullptr);
}

TEST_F(PartyInfoTest, FacesMoveUpWithTheirMembers) {
  fixtures::GameBuilder folder;
  std::vector<BitmapColor> palette(256);
  // Each 48-pixel face is filled with its index plus one, four to a row. Face 5 lies in the second
  // row and column, so its pixels are 1 * 4 + 1 + 1 = 6, and a single pixel tells which face was
  // loaded.
  folder.writeFile("FaceSet\\Faces.png",
                   builder::encodePng(builder::makeIndexed(
                       192, 96, palette, [](int x, int y) { return y / 48 * 4 + x / 48 + 1; })));
  hero(kAlex).SetFace("Faces", 0);
  hero(kBrin).SetFace("Faces", 5);
  party().LoadFace(0);
  party().LoadFace(1);
  EXPECT_EQ(party().GetFaceSheet(0).ScanLine(10)[10], 1);
  EXPECT_EQ(party().GetFaceSheet(1).ScanLine(10)[10], 6);
  party().RemoveMember(kAlex);
  // Brin's face follows him to slot 0 without another LoadFace.
  EXPECT_EQ(party().GetFaceSheet(0).ScanLine(47)[47], 6);
  // The slot past the members keeps its old picture.
  EXPECT_EQ(party().GetFaceSheet(1).ScanLine(0)[0], 6);
  EXPECT_TRUE(party().GetFaceSheet(1).FTransparent);
}

TEST_F(PartyInfoTest, FarFaceIndexLoadsNothingInsteadOfOverflowing) {
  fixtures::GameBuilder folder;
  std::vector<BitmapColor> palette(256);
  folder.writeFile("FaceSet\\Faces.png", builder::encodePng(builder::makeIndexed(
                                             192, 96, palette, [](int, int) { return 1; })));
  // The row of this index is 536870911, and 48 times that does not fit 32 bits. The picture holds
  // only ones, so a 0 in the sheet means that nothing was copied.
  hero(kAlex).SetFace("Faces", 0x7FFFFFFF);
  party().LoadFace(0);
  EXPECT_EQ(party().GetFaceSheet(0).ScanLine(0)[0], 0);
}

TEST_F(PartyInfoTest, AveragesAndFatigue) {
  EXPECT_EQ(party().GetAverageLevel(), (1 + 5) / 2);
  const int32_t alexAgility = hero(kAlex).GetAgility();
  const int32_t brinAgility = hero(kBrin).GetAgility();
  EXPECT_EQ(party().GetAverageAgility(), (alexAgility + brinAgility) / 2);
  EXPECT_EQ(party().GetFatigue(), 0);
  for (int32_t slot = 0; slot < 2; ++slot) {
    party().GetMember(slot)->FHp = 0;
    party().GetMember(slot)->FMp = 0;
  }
  EXPECT_EQ(party().GetFatigue(), 100);
  // No MP anywhere: the MP part reads as empty.
  for (int32_t slot = 0; slot < 2; ++slot) {
    // HP makes up two thirds of the result and MP one third. With full HP and no maximum MP the
    // party keeps 66 of 100, so the fatigue is 34, and the missing maximum must not be divided by.
    TQelgPlayerItem& hero = *party().GetMember(slot);
    hero.ChangeBonus(1, -999);
    hero.FHp = hero.GetMaxHp();
  }
  EXPECT_EQ(party().GetFatigue(), 100 - 66);
  party().RemoveMember(kAlex);
  party().RemoveMember(kBrin);
  // An empty party has nobody to average over: fatigue reads 0 and both averages read 1.
  EXPECT_EQ(party().GetFatigue(), 0);
  EXPECT_EQ(party().GetAverageLevel(), 1);
  EXPECT_EQ(party().GetAverageAgility(), 1);
}

TEST_F(PartyInfoTest, AnyMemberTakesCommands) {
  EXPECT_TRUE(party().AnyMemberTakesCommands());
  // Sleep and confusion each take a hero out of the player's control, and with both heroes
  // affected nobody is left to command.
  hero(kAlex).AddCondition(kSleep);
  hero(kBrin).AddCondition(kConfusion);
  EXPECT_FALSE(party().AnyMemberTakesCommands());
}

TEST_F(PartyInfoTest, ItemUseByScene) {
  struct Case {
    uint8_t scene;
    int32_t item;
    bool usable;
  };
  // The warp scroll needs a place to go, so a target is added before the cases run.
  GameTeleport->AddTarget(4, 2, 2, false, 0);
  const Case cases[] = {
      {kSceneMenu, kPotion, true},
      {kSceneMenu, kElixir, true},
      {kSceneMenu, kBell, true},
      {kSceneMenu, kWarpScroll, true},
      {kSceneMenu, kHealScroll, true},
      {kSceneMenu, kSword, false},
      {kSceneBattle, kPotion, false},
      {kSceneBattle, kElixir, true},
      {kSceneBattle, kBell, false},
      {kSceneBattle, kHealScroll, true},
      {kSceneBattle, kWarpScroll, false},
      {kSceneField, kPotion, false},
      {kSceneMenu, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scene " << int(c.scene) << " item " << c.item);
    // Whether an item can be used depends on the current scene, so it is set before each question.
    // The potion works in the menu but not in battle, while the elixir works in both.
    GameSystem->FScene = c.scene;
    EXPECT_EQ(party().CanUseItem(c.item), c.usable);
  }
  GameSystem->FScene = kSceneMenu;
  // The heal scroll was usable in the menu a moment ago; with both heroes asleep there is nobody
  // to use it.
  hero(kAlex).AddCondition(kSleep);
  hero(kBrin).AddCondition(kSleep);
  EXPECT_FALSE(party().CanUseItem(kHealScroll));
  GameSystem->FTeleportAllowed = 0;
  EXPECT_FALSE(party().CanUseItem(kWarpScroll));
}

TEST_F(PartyInfoTest, SaveRecordReadsBackEqualVictoriesIncluded) {
  party().AddItem(kPotion, 3);
  party().AddItem(kElixir, 2);
  party().UseItemOnce(kElixir);
  party().AddMember(kDax);
  party().AddGold(1234);
  party().SetTimer(30);
  party().StartTimer(true, true);
  for (int i = 0; i < 3; ++i) party().CountBattle();
  party().CountVictory();
  party().CountVictory();
  party().CountDefeat();
  party().CountEscape();
  party().CountTurn();
  party().CountStep();
  const std::vector<uint8_t> bytes = recordBytes(party());

  TQelgPartyInfo copy;
  loadRecord(copy, bytes);
  // Comparing the bytes written by the copy also covers fields not checked one by one, such as the
  // timer and the gold.
  EXPECT_EQ(recordBytes(copy), bytes);
  EXPECT_EQ(copy.FVictories, 2);
  EXPECT_EQ(copy.FBattles, 3);
  EXPECT_EQ(copy.GetMemberCount(), 3);
  // The elixir is the second entry, after the potion, and its one started use survives the save.
  EXPECT_EQ(copy.GetItemUsesAt(1), 1);
}

TEST_F(PartyInfoTest, AnOlderSaveWithoutVictoriesReadsThemAsZero) {
  // Set beforehand so that the 0 below can only come from loading, not from a field left
  // untouched.
  party().FVictories = 7;
  // Members 1, items 0, battles 4.
  loadRecord(party(), hexBytes("01 01 01 02 02 01 00 0B 01 00 0C 00 0D 00 0E 00 20 01 04 00"));
  EXPECT_EQ(party().FVictories, 0);
  EXPECT_EQ(party().FBattles, 4);
  EXPECT_EQ(members(), (std::vector<int32_t>{kAlex}));
}

TEST_F(PartyInfoTest, CountsBeyondTheirBlocksAreCutToThem) {
  // Nine members in a block of five and a half; forty items in blocks of 3, 2 and 4 entries.
  loadRecord(party(), hexBytes("01 01 09 02 0B 01 00 02 00 03 00 04 00 01 00 07"
                               " 0B 01 28 0C 06 01 00 04 00 08 00 0D 02 05 06"
                               " 0E 04 00 01 00 00 00"));
  EXPECT_EQ(members(), (std::vector<int32_t>{kAlex, kBrin, kCora, kDax}));
  // The shortest of the three item blocks decides, so two entries remain although the count says
  // forty.
  EXPECT_EQ(inventory(), (std::vector<int32_t>{kPotion, 5, kShield, 6}));
  // Adding and removing show that the shortened list still works as a normal one. The copy then
  // shows that the corrected counts, 2 and 4, are the ones saved.
  party().AddItem(kElixir, 1);
  party().RemoveItem(kPotion, 5);
  EXPECT_EQ(inventory(), (std::vector<int32_t>{kShield, 6, kElixir, 1}));
  TQelgPartyInfo copy;
  loadRecord(copy, recordBytes(party()));
  EXPECT_EQ(copy.FItemCount, 2);
  EXPECT_EQ(copy.FMemberCount, 4);
}

TEST_F(PartyInfoTest, ClearTakesTheStartingPartySkippingUnknownHeroes) {
  // The id 9 names no hero and is skipped without leaving a gap. The others keep the order given
  // here, with Cora first.
  DbSystem->SetStartParty({kCora, 9, kAlex});
  party().AddItem(kPotion, 1);
  party().FGold = 5;
  party().CountStep();
  party().Clear();
  EXPECT_EQ(members(), (std::vector<int32_t>{kCora, kAlex}));
  EXPECT_EQ(party().GetItemKinds(), 0);
  EXPECT_EQ(party().FGold, 0);
  EXPECT_EQ(party().FSteps, 0);
}

TEST_F(PartyInfoTest, AMemberIdThatNamesNoHeroRaises) {
  EXPECT_EQ(raisedMessage([&] { loadRecord(party(), hexBytes("01 01 01 02 02 09 00 00")); }),
            "Invalid Hero");
  // The failed load leaves the id in its slot, so asking for that member raises the same error
  // again instead of giving null.
  EXPECT_EQ(raisedMessage([&] { party().GetMember(0); }), "Invalid Hero");
}

}  // namespace
