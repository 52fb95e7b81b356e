/*
 * Checks hero, skill and item records, largely by loading hand-written bytes and by writing a
 * record and reading it back. The bytes are a run of chunks, a chunk being an id, a length and its
 * contents, and id 0 closes the run. loadRecord fills a record from such a run and recordBytes
 * yields one, so a round trip shows what writing drops and which default reading puts in its
 * place. The trimming tests size a database table before they write, because its size can limit
 * what is kept.
 */
#include "data/QD_Player.h"

#include <gtest/gtest.h>

#include "builder/DatabaseBuilder.h"
#include "data/DataBaseObj.h"
#include "data/QD_Item.h"
#include "data/QD_Skill.h"
#include "tests/fixtures/RecordBytes.h"

namespace {

using fixtures::hexBytes;
using fixtures::loadRecord;
using fixtures::recordBytes;

TEST(Player, WithoutAWholeCurveChunkItHasTheBuiltInCurves) {
  // 599 is 4 * 128 + 87, hence 84 57. A whole chunk has 600 bytes: six parameters, 50 levels, two
  // bytes each. One byte less and the chunk is ignored entirely; a partial copy would show up
  // below as values made of 0xEE bytes.
  std::vector<uint8_t> shortCurves = hexBytes("1F 84 57");  // chunk 31 of 599 bytes
  shortCurves.resize(shortCurves.size() + 599, 0xEE);
  shortCurves.push_back(0);
  for (const auto& bytes : {hexBytes("01 01 41 00"), shortCurves}) {
    TQelPlayerItem hero(1);
    loadRecord(hero, bytes);
    EXPECT_EQ(hero.GetParam(0, 1), 40);
    EXPECT_EQ(hero.GetParam(0, 50), 600);
    EXPECT_EQ(hero.GetParam(1, 50), 600);
    EXPECT_EQ(hero.GetParam(2, 1), 15);
    EXPECT_EQ(hero.GetParam(3, 50), 150);
    EXPECT_EQ(hero.GetParam(5, 1), 20);
    EXPECT_EQ(hero.GetParam(5, 50), 300);
  }
}

TEST(Player, ParametersAreUnsigned16BitsInsideTheirRange) {
  TQelPlayerItem hero(1);
  hero.SetParam(4, 10, 65535);
  // Values keep their low 16 bits: 70000 - 65536 = 4464. The next two writes, to parameter 6 and
  // level 51, lie outside 0 to 5 and 1 to 50 and are dropped, so those places read as 0.
  hero.SetParam(4, 11, 70000);
  hero.SetParam(6, 1, 5);
  hero.SetParam(0, 51, 5);
  const std::tuple<int32_t, int32_t, int32_t> cases[] = {
      {0, 0, 0}, {0, 51, 0}, {6, 1, 0}, {-1, 1, 0}, {4, 10, 65535}, {4, 11, 4464}, {0, 2, 43}};
  for (auto [param, level, value] : cases)
    EXPECT_EQ(hero.GetParam(param, level), value) << param << " " << level;
  TQelPlayerItem read(1);
  loadRecord(read, recordBytes(hero));
  EXPECT_EQ(read.GetParam(4, 10), 65535);
}

TEST(Player, InitialEquipmentSlots) {
  TQelPlayerItem hero(1);
  // Chunk 51 holds ten bytes, read as five 16-bit numbers with the low byte first: 1, 0, 65535, 0,
  // 5. Slots count from 0; -1 and 5 lie outside and read as 0.
  loadRecord(hero, hexBytes("33 0A 01 00 00 00 FF FF 00 00 05 00 00"));
  const std::pair<int32_t, int32_t> cases[] = {{-1, 0}, {0, 1}, {1, 0}, {2, 65535}, {4, 5}, {5, 0}};
  for (auto [slot, item] : cases) EXPECT_EQ(hero.GetInitialEquipment(slot), item) << slot;
}

TEST(Player, WritingTrimsRanksThatAreNotTwo) {
  TQelDataBase database;
  TQelDataBase::ResetTable(*DbStatus, 10);
  TQelPlayerItem hero(1);
  hero.SetConditionCount(4);
  // A missing entry reads as rank 2, so trailing 2s can go and {2, 4, 2, 2} is stored as {2, 4}.
  // The leading 2 stays because it holds the 4 in its position. With ten conditions in the table,
  // the table's size cuts nothing here.
  hero.FConditionRanks.FData = {2, 4, 2, 2};
  hero.SetAttributeCount(3);
  TQelPlayerItem read(1);
  loadRecord(read, recordBytes(hero));
  EXPECT_EQ(read.FConditionRanks.FData, (std::vector<uint8_t>{2, 4}));
  EXPECT_EQ(read.FAttributeRanks.FCount, 0);
  EXPECT_EQ(read.ConditionRank(2), 4);
  EXPECT_EQ(read.ConditionRank(3), 2);
}

TEST(Player, KeepsItsLearningList) {
  TQelPlayerItem hero(1);
  for (int32_t id = 1; id <= 2; ++id) {
    auto* learning = hero.FLearning.GetOrAdd(id);
    learning->FLevel = 3 * id;
    learning->FSkill = 10 + id;
  }
  TQelPlayerItem read(1);
  loadRecord(read, recordBytes(hero));
  ASSERT_EQ(read.FLearning.Count(), 2);
  // ItemAt counts from 0 while the ids start at 1, so ItemAt(1) is the entry with id 2: level 3 *
  // 2 and skill 10 + 2.
  EXPECT_EQ(read.FLearning.ItemAt(1)->FLevel, 6);
  EXPECT_EQ(read.FLearning.ItemAt(1)->FSkill, 12);
  EXPECT_EQ(read.FLearning.ItemAt(2), nullptr);
  // A run with nothing but its end mark still empties the list: loading replaces the old entries
  // and does not add to them.
  loadRecord(read, hexBytes("00"));
  EXPECT_EQ(read.FLearning.Count(), 0);
}

TEST(Skill, SavingTrimsConditionFlagsToTheConditionTable) {
  struct Case {
    int32_t conditions;
    int32_t count;
  };
  // Flag 2 is the last one set, so four flags shrink to two when the table has five conditions. A
  // table of one cuts that to a single flag, which is kept though it is 0, and an empty table
  // leaves none.
  for (const Case& c : {Case{5, 2}, Case{1, 1}, Case{0, 0}}) {
    TQelDataBase database;
    TQelDataBase::ResetTable(*DbStatus, c.conditions);
    TQelSkillItem skill(1);
    skill.SetConditionCount(4);
    skill.FConditions.Set(2, 1);
    TQelSkillItem read(1);
    loadRecord(read, recordBytes(skill));
    EXPECT_EQ(read.FConditions.FCount, c.count) << c.conditions;
    EXPECT_EQ(read.ConditionFlag(1), 0);
    EXPECT_EQ(read.ConditionFlag(2), c.count == 2 ? 1 : 0);
  }
}

TEST(Skill, OwnsItsSoundAndDefaults) {
  TQelSkillItem skill(1);
  // Chunk 16 carries a sound record of its own, whose chunk 1 is the name. The volume and the
  // skill's other fields have no chunk here and come out as their defaults.
  loadRecord(skill, hexBytes("10 04 01 02 55 70 00 00"));
  EXPECT_EQ(skill.FSound.FName, "Up");
  EXPECT_EQ(skill.FSound.FVolume, 100);
  EXPECT_EQ(skill.FMagicalRate, 3);
  EXPECT_EQ(skill.FVariance, 4);
  EXPECT_EQ(skill.FSuccessRate, 100);
  EXPECT_EQ(skill.FMenuUsable, 1);
  EXPECT_EQ(skill.AttributeFlag(1), 0);
}

TEST(Item, UsabilityAllowsHeroesBeyondTheEntries) {
  TQelItemItem item(1);
  // Chunk 61 gives the count 3 and chunk 62 the flags 0, 1, 0 for heroes 1 to 3. A hero without an
  // entry may use the item, which goes for 4 and also for 0 and -2.
  loadRecord(item, hexBytes("3D 01 03 3E 03 00 01 00 00"));
  const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {1, 0}, {2, 1}, {3, 0}, {4, 1}, {-2, 1}};
  for (auto [hero, usable] : cases) EXPECT_EQ(item.UsableBy(hero), usable) << hero;
}

TEST(Item, UsabilityIsWrittenUntrimmedButFlagsAreTrimmed) {
  TQelDataBase database;
  TQelDataBase::ResetTable(*DbAttrib, 2);
  TQelItemItem item(1);
  item.FUsable.SetCount(3);
  item.FUsable.FData = {1, 1, 1};
  item.SetAttributeCount(4);
  item.FAttributes.FData = {0, 1, 1, 1};
  TQelItemItem read(1);
  loadRecord(read, recordBytes(item));
  // The usability flags come back whole, while the attribute flags are cut to the table's two
  // attributes although the third and fourth are set.
  EXPECT_EQ(read.FUsable.FData, (std::vector<uint8_t>{1, 1, 1}));
  EXPECT_EQ(read.FAttributes.FData, (std::vector<uint8_t>{0, 1}));
}

TEST(Item, KindsDecideTheEquipmentSlot) {
  struct Case {
    uint8_t kind;
    uint8_t twoHanded;
    int32_t slot;
    bool weapon, armor, bothHands;
  };
  // FTwoHanded counts only for a weapon and only when it is exactly 1: a shield with 1 and a
  // weapon with 2 both report false. Kinds without a slot give -1.
  const Case cases[] = {
      {TQelItemItem::kCommon, 1, -1, false, false, false},
      {TQelItemItem::kWeapon, 1, 0, true, false, true},
      {TQelItemItem::kWeapon, 2, 0, true, false, false},
      {TQelItemItem::kShield, 1, 1, false, true, false},
      {TQelItemItem::kArmor, 0, 2, false, true, false},
      {TQelItemItem::kHelmet, 0, 3, false, true, false},
      {TQelItemItem::kAccessory, 0, 4, false, true, false},
      {TQelItemItem::kMedicine, 0, -1, false, false, false},
      {TQelItemItem::kSwitchItem, 0, -1, false, false, false},
      {11, 0, -1, false, false, false},
  };
  for (const Case& c : cases) {
    TQelItemItem item(1);
    item.FKind = c.kind;
    item.FTwoHanded = c.twoHanded;
    EXPECT_EQ(item.EquipSlot(), c.slot) << int(c.kind);
    EXPECT_EQ(item.IsWeapon(), c.weapon) << int(c.kind);
    EXPECT_EQ(item.IsArmor(), c.armor) << int(c.kind);
    EXPECT_EQ(item.IsTwoHanded(), c.bothHands) << int(c.kind);
  }
}

TEST(Item, DefaultsLeaveOnlyTheAlwaysWrittenBytes) {
  TQelItemItem item(1);
  // Chunks 3, 15, 31 and 51 hold one zero byte each, and 62, 64 and 66 are empty. Defaults such as
  // a hit rate of 90 have no chunk, so reading has to supply them itself.
  EXPECT_EQ(recordBytes(item),
            hexBytes("03 01 00 0F 01 00 1F 01 00 33 01 00 3E 00 40 00 42 00 00"));
  loadRecord(item, hexBytes("00"));
  EXPECT_EQ(item.FUses, 1);
  EXPECT_EQ(item.FHitRate, 90);
  EXPECT_EQ(item.FAnimation, 1);
  EXPECT_EQ(item.FMenuUsable, 1);
}

}  // namespace
