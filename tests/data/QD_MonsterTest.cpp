/*
 * Checks the records of monsters, monster groups, attributes, terrains and conditions, above all
 * the values they take when chunks are absent. Most tests load a short run of hex bytes into an
 * item and read the result through its fields or rank lookups; others save an item and load it
 * into a second one. Saving can depend on more than the item itself, as the rank lists are cut to
 * the size of the database tables.
 */
#include "data/QD_Monster.h"

#include <gtest/gtest.h>

#include "builder/DatabaseBuilder.h"
#include "data/DataBaseObj.h"
#include "data/QD_Attrib.h"
#include "data/QD_Ground.h"
#include "data/QD_MonGroup.h"
#include "data/QD_Status.h"
#include "tests/fixtures/RecordBytes.h"

namespace {

using fixtures::hexBytes;
using fixtures::loadRecord;
using fixtures::recordBytes;

TEST(Monster, WithoutAnActionListItHasOneBasicAttack) {
  TQelMonsterItem monster(1);
  // Emptying the list first shows that the basic attack comes from the load and is not just left
  // over from construction.
  monster.FActs.Clear();
  loadRecord(monster, hexBytes("01 01 53 04 01 32 00"));
  EXPECT_EQ(monster.FName, "S");
  EXPECT_EQ(monster.FMaxHp, 50);
  ASSERT_EQ(monster.FActs.Count(), 1);
  const TQelMonsterActItem& act = *monster.FActs.ItemAt(0);
  EXPECT_EQ(act.FID, 1);
  EXPECT_EQ(act.FKind, 0);
  EXPECT_EQ(act.FBasic, 0);
  EXPECT_EQ(act.FCondition, 0);
  EXPECT_EQ(act.FPriority, 50);
  // An action list in the file replaces it.
  loadRecord(monster, hexBytes("2A 06 01 02 01 01 02 00 00"));
  // 2A 06 is chunk 42 with six bytes: a count of 1, the action's id 2, its chunk 1 with the value
  // 2, and its end marker. The default action with id 1 must be gone, not joined by the new one.
  ASSERT_EQ(monster.FActs.Count(), 1);
  EXPECT_EQ(monster.FActs.ItemAt(0)->FID, 2);
  EXPECT_EQ(monster.FActs.ItemAt(0)->FKind, 2);
}

// Ranks are looked up by ids that start at 1, so id 1 reads the first stored byte. Ids of 0 or
// below and ids past the stored entries give the default, 1 for conditions and 2 for attributes.
TEST(Monster, RanksDefaultOutsideTheStoredEntries) {
  TQelMonsterItem monster(1);
  // Condition ranks 4, 0; attribute ranks 3.
  loadRecord(monster, hexBytes("1F 01 02 20 02 04 00 21 01 01 22 01 03 00"));
  // Each row is an id, its condition rank and its attribute rank. Id 2 has a stored condition rank
  // of 0, which must not be taken for a missing one, while its attribute rank is past the single
  // entry and falls back to 2.
  const std::tuple<int32_t, int32_t, int32_t> cases[] = {{-1, 1, 2}, {0, 1, 2}, {1, 4, 3},
                                                         {2, 0, 2},  {3, 1, 2}, {1000, 1, 2}};
  for (auto [id, condition, attribute] : cases) {
    EXPECT_EQ(monster.ConditionRank(id), condition) << id;
    EXPECT_EQ(monster.AttributeRank(id), attribute) << id;
  }
  // For a hero without stored ranks both defaults are 2, so the condition default differs from a
  // monster's.
  TQelPlayerItem hero(1);
  EXPECT_EQ(hero.ConditionRank(1), 2);
  EXPECT_EQ(hero.AttributeRank(1), 2);
}

// The smaller of the count and the block length decides how many ranks are used. The count 81 48
// is a packed number with seven bits to a byte, 1 * 128 + 72 = 200, but just two ranks follow it.
TEST(Monster, ACountBeyondItsBlockUsesOnlyTheBlock) {
  TQelMonsterItem monster(1);
  // Count 200 beside a block of two entries; count 1 beside a block of two.
  loadRecord(monster, hexBytes("1F 02 81 48 20 02 04 03 21 01 01 22 02 00 00 00"));
  EXPECT_EQ(monster.ConditionRank(2), 3);
  EXPECT_EQ(monster.ConditionRank(3), 1);
  EXPECT_EQ(monster.ConditionRank(200), 1);
  EXPECT_EQ(monster.AttributeRank(1), 0);
  EXPECT_EQ(monster.AttributeRank(2), 2) << "the count ends the entries";
  // Growing the list keeps the ranks already there, and the added places read as the default 1.
  monster.SetConditionCount(4);
  EXPECT_EQ(monster.ConditionRank(2), 3);
  EXPECT_EQ(monster.ConditionRank(4), 1);
}

// Two cuts apply on saving: first to the number of entries in the database table, then back to the
// last rank that is not the default. A default in front of a differing rank has to stay, because
// the position gives the id.
TEST(Monster, WritingTrimsRanksToTheLastOneThatDiffersAndToTheTables) {
  TQelDataBase database;
  TQelDataBase::ResetTable(*DbStatus, 3);
  TQelDataBase::ResetTable(*DbAttrib, 5);
  TQelMonsterItem monster(1);
  monster.SetConditionCount(5);
  monster.FConditionRanks.FData = {0, 1, 4, 0, 1};
  monster.SetAttributeCount(5);
  monster.FAttributeRanks.FData = {2, 0, 2, 2, 2};
  TQelMonsterItem read(1);
  loadRecord(read, recordBytes(monster));
  // These two checks look at the saved monster, not the loaded one: saving trims its own lists.
  // The conditions 0, 1, 4, 0, 1 are cut to three by the table, and the 4 then ends the list; the
  // attributes 2, 0, 2, 2, 2 lose their three trailing defaults.
  EXPECT_EQ(monster.FConditionRanks.FCount, 3) << "three conditions in the database";
  EXPECT_EQ(monster.FAttributeRanks.FCount, 2) << "trailing default ranks dropped";
  EXPECT_EQ(read.FConditionRanks.FData, (std::vector<uint8_t>{0, 1, 4}));
  EXPECT_EQ(read.FAttributeRanks.FData, (std::vector<uint8_t>{2, 0}));
}

// The two stored flags forbid terrain 1 and allow terrain 2. Terrain 0 and those past the flags
// count as allowed.
TEST(MonGroup, TerrainFlagsAllowTheTerrainsBeyondThem) {
  TQelMonGroupItem group(1);
  loadRecord(group, hexBytes("04 01 02 05 02 00 01 00"));
  EXPECT_FALSE(group.TerrainAllowed(1));
  EXPECT_TRUE(group.TerrainAllowed(2));
  EXPECT_TRUE(group.TerrainAllowed(3));
  EXPECT_TRUE(group.TerrainAllowed(0));
  EXPECT_EQ(group.FMonsters.Count(), 0);
  // A group without a page chunk still gets one page, whose script has a single line.
  ASSERT_EQ(group.FPages.Count(), 1);
  EXPECT_EQ(group.FPages.Find(1)->FTrigger.FFlags, 0) << "the default page never starts";
  EXPECT_EQ(group.FPages.Find(1)->FScript.Count(), 1);
}

TEST(MonGroup, PlacementsAndBattlePagesRoundTrip) {
  TQelMonGroupItem group(3);
  // The placements are added as 2 and then 1 but come back in id order, so position 0 holds id 1
  // with monster 1 + 4 = 5, and position 1 holds id 2 at x = 200.
  for (int32_t id : {2, 1}) {
    auto* placed = group.FMonsters.GetOrAdd(id);
    placed->FMonster = id + 4;
    placed->FX = 100 * id;
    placed->FHidden = id == 2;
  }
  auto* page = group.FPages.GetOrAdd(1);
  page->FTrigger.FFlags = TQelBattleEventTrigger::kMonsterHp;
  page->FTrigger.FMonster = 1;
  page->FTrigger.FMonsterHpMax = 30;
  // Leaves the added line as the only one, which the script count of 1 after loading depends on.
  page->FScript.Clear();
  page->FScript.Add(builder::scriptLine(12310, 0, "", {1}));
  TQelMonGroupItem read(3);
  loadRecord(read, recordBytes(group));
  ASSERT_EQ(read.FMonsters.Count(), 2);
  EXPECT_EQ(read.FMonsters.ItemAt(0)->FMonster, 5);
  EXPECT_EQ(read.FMonsters.ItemAt(1)->FX, 200);
  EXPECT_EQ(read.FMonsters.ItemAt(1)->FHidden, 1);
  // Here a position past the end gives a null pointer rather than an error.
  EXPECT_EQ(read.FMonsters.ItemAt(2), nullptr);
  const TQelBattleEventPageItem& readPage = *read.FPages.Find(1);
  EXPECT_EQ(readPage.FTrigger.FMonsterHpMax, 30);
  // The hero's upper limit was not set, so it has to come back as its default of 100.
  EXPECT_EQ(readPage.FTrigger.FHeroHpMax, 100);
  ASSERT_EQ(readPage.FScript.Count(), 1);
  EXPECT_EQ(readPage.FScript.LineAt(0)->GetParam(0), 1);
}

TEST(MonGroup, EachTriggerFieldReadsFromItsOwnChunkAndWritesBackTheSameBytes) {
  // Every field a distinct value: a field under a neighbour's chunk id shows as a mismatch.
  const std::vector<uint8_t> bytes = hexBytes(
      "01 01 7F 02 01 0B 03 01 0C 04 01 0D 05 01 0E 06 01 0F 07 01 10 08 01 11 09 01 12 "
      "0A 01 13 0B 01 14 0C 01 15 0D 01 16 0E 01 17 0F 01 18 00");
  TQelBattleEventTrigger trigger;
  loadRecord(trigger, bytes);
  // Listed in chunk order, so index i belongs to chunk i + 2 and holds 11 + i. FMonster at index
  // 8, for instance, comes from chunk 10 with the value 0x13 = 19.
  const int32_t fields[] = {trigger.FSwitchA,      trigger.FSwitchB,      trigger.FVariable,
                            trigger.FValue,        trigger.FTurnA,        trigger.FTurnB,
                            trigger.FFatigueMin,   trigger.FFatigueMax,   trigger.FMonster,
                            trigger.FMonsterHpMin, trigger.FMonsterHpMax, trigger.FHero,
                            trigger.FHeroHpMin,    trigger.FHeroHpMax};
  EXPECT_EQ(trigger.FFlags, 0x7F);
  for (int32_t i = 0; i < 14; ++i) EXPECT_EQ(fields[i], 11 + i) << "chunk " << i + 2;
  EXPECT_EQ(recordBytes(trigger), bytes);
}

// The record stores a single rate, 0x50 = 80 in chunk 13, which replaces the one for rank 2. The
// other ranks show their defaults, and ranks outside 0 to 4 give 0.
TEST(Attrib, RatesByRank) {
  TQelAttribItem attribute(1);
  loadRecord(attribute, hexBytes("0D 01 50 00"));
  const std::pair<int32_t, int32_t> cases[] = {{-1, 0}, {0, 300}, {1, 200}, {2, 80},
                                               {3, 50}, {4, 0},   {5, 0}};
  for (auto [rank, rate] : cases) EXPECT_EQ(attribute.GetRate(rank), rate) << rank;
}

// Negative numbers are packed as unsigned 32-bit values, so -5 takes five bytes, 8F FF FF FF 7B.
// On saving, chunk 11 is written with 0 although the input did not have it, while the other
// defaults are left out.
TEST(Ground, Defaults) {
  TQelGroundItem ground(1);
  loadRecord(ground, hexBytes("02 05 8F FF FF FF 7B 00"));
  EXPECT_EQ(ground.FDamage, -5);
  EXPECT_EQ(ground.FEncounterRate, 100);
  EXPECT_EQ(ground.FAirshipPass, 1);
  EXPECT_EQ(ground.FAirshipLand, 1);
  EXPECT_EQ(ground.FBoatPass, 0);
  EXPECT_EQ(recordBytes(ground), hexBytes("02 05 8F FF FF FF 7B 0B 01 00 00"));
}

// The record holds just a name, so the rest are defaults, and they depend on the id given at
// construction: id 1 has its own duration, colour, priority and restriction. The chance and hit
// rate checked at the end are the same for both.
TEST(Status, DeathHasItsOwnDefaults) {
  const std::vector<uint8_t> bytes = hexBytes("01 01 58 00");
  struct Case {
    int32_t id, duration, color, priority, restriction;
  };
  for (const Case& c : {Case{1, 1, 5, 100, 1}, Case{2, 0, 6, 50, 0}}) {
    TQelStatusItem status(c.id);
    loadRecord(status, bytes);
    EXPECT_EQ(status.FName, "X");
    EXPECT_EQ(status.FDuration, c.duration) << c.id;
    EXPECT_EQ(status.FColor, c.color) << c.id;
    EXPECT_EQ(status.FPriority, c.priority) << c.id;
    EXPECT_EQ(status.FRestriction, c.restriction) << c.id;
    EXPECT_EQ(status.FChances[1], 80);
    EXPECT_EQ(status.FHitRate, 100);
  }
}

// Both items load the same bytes. For id 1 the texts of chunks 53 and 54 are present in the record
// but end up empty, while id 2 keeps them as c and d.
TEST(Status, DeathNeverShowsTheAlreadyHeldAndEachTurnMessages) {
  // Messages 51 to 55: "a" to "e".
  const std::vector<uint8_t> bytes = hexBytes("33 01 61 34 01 62 35 01 63 36 01 64 37 01 65 00");
  TQelStatusItem death(1), other(2);
  loadRecord(death, bytes);
  loadRecord(other, bytes);
  EXPECT_EQ(death.FHeroMessage, "a");
  EXPECT_EQ(death.FMonsterMessage, "b");
  EXPECT_EQ(death.FAlreadyMessage, "");
  EXPECT_EQ(death.FTurnMessage, "");
  EXPECT_EQ(death.FEndMessage, "e");
  EXPECT_EQ(other.FAlreadyMessage, "c");
  EXPECT_EQ(other.FTurnMessage, "d");
}

}  // namespace
