/*
 * Checks hero state against the sample database: experience and levels, bonuses, names, skills,
 * equipment, walking damage, automatic battle choices and the save record. Tests reach heroes
 * through the global GamePlayer, edit DbPlayer, DbItem or DbSkill in place where a case needs odd
 * data, and read the party's stock from GamePartyInfo; level messages land in the scene pool.
 * Record tests either compare a written record with its copy or load chunk bytes typed by hand.
 * Many expected numbers are worked out from the sample data, so changing that data moves them.
 */
#include "state/actors/QGD_Player.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "builder/DatabaseBuilder.h"
#include "builder/SampleDatabase.h"
#include "data/Catalog.h"
#include "data/StreamUtils.h"
#include "state/QGD_System.h"
#include "state/Random.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/world/QGD_Screen.h"
#include "tests/fixtures/RecordBytes.h"
#include "tests/fixtures/SampleGame.h"
#include "tests/fixtures/TestUnit.h"

namespace {

using namespace builder::sample;
using fixtures::FakeTroop;
using fixtures::hexBytes;
using fixtures::loadRecord;
using fixtures::raisedMessage;
using fixtures::recordBytes;

class PlayerTest : public ::testing::Test {
 protected:
  // A fixed seed makes the tests that roll dice repeat the same way. Members are built before a
  // constructor's body runs, so whatever game rolls while it is built cannot shift the sequence.
  PlayerTest() { RandomSeed(11); }

  TQelgPlayerItem& hero(int32_t id) { return GamePlayer->GetHero(id); }

  fixtures::SampleGame game;
};

// The chunk ids of a record's byte form, in order.
std::vector<int32_t> chunkIds(const std::vector<uint8_t>& bytes) {
  TMemoryStream stream(bytes);
  std::vector<int32_t> ids;
  // A record's chunks end with a zero id, while those of a save file run to the end of the stream.
  // The callback reads no payload; returning true asks for the next chunk.
  ForEachChunk(stream, TChunkRunEnd::kZeroId, [&ids](int32_t id, int32_t) {
    ids.push_back(id);
    return true;
  });
  return ids;
}

TEST_F(PlayerTest, ExperienceCurve) {
  TQelgPlayerItem& alex = hero(kAlex);
  // Base 30, inflation 30, correction 0, worked by hand.
  const int32_t expected[] = {0, 0, 30, 84, 172, 307};
  for (int32_t level = 0; level <= 5; ++level)
    EXPECT_EQ(alex.GetExpForLevel(level), expected[level]) << level;
  EXPECT_EQ(alex.GetMaxLevel(), 50);
  // The correction is added once for each level gained: level 3 is two steps above level 1, so 5
  // adds 10 to the 84.
  DbPlayer->GetByID(kAlex).FExpCorrection = 5;
  EXPECT_EQ(alex.GetExpForLevel(3), 84 + 10);
}

TEST_F(PlayerTest, ACurvePastTheCapCostsAMillionAndEndsTheLevels) {
  TQelPlayerItem& data = DbPlayer->GetByID(kAlex);
  data.FExpBase = 500000;
  data.FExpInflation = 0;
  TQelgPlayerItem& alex = hero(kAlex);
  EXPECT_EQ(alex.GetExpForLevel(2), 500000);
  EXPECT_EQ(alex.GetExpForLevel(3), 1000000);
  EXPECT_EQ(alex.GetExpForLevel(40), 1000000);
  // A hero holds at most 999999 points, one less than the capped cost of 1000000, so level 2 is
  // the highest that can be reached. With a base of 2000000 even level 2 is capped, which leaves
  // level 1.
  EXPECT_EQ(alex.GetMaxLevel(), 2);
  alex.GainExp(2000000, false);
  EXPECT_EQ(alex.GetExp(), 999999);
  EXPECT_EQ(alex.GetLevel(), 2);
  data.FExpBase = 2000000;
  EXPECT_EQ(alex.GetMaxLevel(), 1);
}

TEST_F(PlayerTest, HugeLevelsAndDamagedCurvesStayBounded) {
  TQelPlayerItem& data = DbPlayer->GetByID(kAlex);
  data.FExpBase = 0;
  data.FFinalLevel = INT32_MAX;
  TQelgPlayerItem& alex = hero(kAlex);
  EXPECT_EQ(alex.GetExpForLevel(INT32_MAX), 0);
  data.FExpBase = 10;
  data.FExpInflation = -400;
  EXPECT_GE(alex.GetExpForLevel(900), 0);
  // The current level plus INT32_MAX does not fit in 32 bits, so the request has to be held to the
  // range 1 to 999 without wrapping round, both upwards and downwards.
  alex.LevelUp(INT32_MAX, false);
  alex.LevelDown(INT32_MAX);
  EXPECT_GE(alex.GetLevel(), 1);
  EXPECT_LE(alex.GetLevel(), 999);
}

TEST_F(PlayerTest, LevelUpPushesOneLevelLineOneLinePerSkillThenAnEmptyLine) {
  TQelgPlayerItem& alex = hero(kAlex);
  alex.LevelUp(4, true);
  EXPECT_EQ(alex.GetLevel(), 5);
  EXPECT_EQ(alex.GetExp(), 307);
  const std::vector<std::string> lines(game.scenes.pool.begin(), game.scenes.pool.end());
  // The first text is split after \x01 because a hex escape takes in all hex digits that follow:
  // written in one piece, \x015 would be read as a single character.
  const std::vector<std::string> expected = {
      "Alex= Level ?\x01"
      "5\x01up",
      "Fire learned", "Cleave learned", ""};
  EXPECT_EQ(lines, expected);
  EXPECT_TRUE(alex.KnowsSkill(kFire));
  EXPECT_TRUE(alex.KnowsSkill(kCleave));

  game.scenes.pool.clear();
  alex.GainExp(0, true);
  alex.GainExp(10, true);
  EXPECT_TRUE(game.scenes.pool.empty());
  alex.LevelUp(1, false);
  EXPECT_EQ(alex.GetLevel(), 6);
  EXPECT_TRUE(game.scenes.pool.empty());
}

TEST_F(PlayerTest, LevellingUpAHeroAtTheFinalLevelKeepsItsExperience) {
  TQelgPlayerItem& alex = hero(kAlex);
  alex.GainExp(TQelgPlayerItem::kMaxExp, false);
  ASSERT_EQ(alex.GetLevel(), 50);
  // The curve asked beyond the final level costs less than the hero holds: taken as it
  // stands, the gain is negative and takes the experience down to 714074.
  ASSERT_LT(alex.GetExpForLevel(51), TQelgPlayerItem::kMaxExp);
  for (int32_t levels : {1, 5}) {
    alex.LevelUp(levels, true);
    EXPECT_EQ(alex.GetExp(), TQelgPlayerItem::kMaxExp) << levels;
    EXPECT_EQ(alex.GetLevel(), 50) << levels;
  }
  EXPECT_TRUE(game.scenes.pool.empty());
}

TEST_F(PlayerTest, LosingExperienceLowersTheLevelButKeepsSkills) {
  TQelgPlayerItem& alex = hero(kAlex);
  alex.LevelUp(4, false);
  alex.FHp = alex.GetMaxHp();
  // 307 - 200 leaves 107, which lies between 84 for level 3 and 172 for level 4. HP was set to the
  // maximum of level 5 and has to come down to that of level 3.
  alex.LoseExp(200);
  EXPECT_EQ(alex.GetExp(), 107);
  EXPECT_EQ(alex.GetLevel(), 3);
  EXPECT_EQ(alex.FHp, alex.GetMaxHp());
  alex.LoseExp(5000);
  EXPECT_EQ(alex.GetExp(), 0);
  EXPECT_EQ(alex.GetLevel(), 1);
  EXPECT_TRUE(alex.KnowsSkill(kCleave));
  alex.LevelUp(2, false);
  alex.LevelDown(1);
  EXPECT_EQ(alex.GetLevel(), 2);
  EXPECT_EQ(alex.GetExp(), 30);
}

TEST_F(PlayerTest, StartsAtTheDatabaseStart) {
  TQelgPlayerItem& brin = hero(kBrin);
  EXPECT_EQ(brin.GetLevel(), 5);
  EXPECT_EQ(brin.GetExp(), 307);
  EXPECT_EQ(brin.FHp, curve(kBrin, 0, 5));
  EXPECT_EQ(brin.FMp, curve(kBrin, 1, 5));
  EXPECT_EQ(brin.GetSkillCount(), 1);
  EXPECT_EQ(brin.GetEquipment(kSlotWeapon), kSword);
  EXPECT_EQ(brin.GetEquipment(kSlotShield), kDagger);
  // The sword is not Dax's to use: the slot stays empty.
  EXPECT_EQ(hero(kDax).GetEquipment(kSlotWeapon), 0);
  EXPECT_EQ(hero(kDax).GetEquipment(kSlotArmor), kArmor);
  // Starting equipment goes straight into the slots: neither what is worn nor the sword refused to
  // Dax turns up in the party's stock.
  EXPECT_EQ(GamePartyInfo->GetItemKinds(), 0);
}

TEST_F(PlayerTest, BattlerAnswersComeFromCurvesBonusesAndEquipment) {
  TQelgPlayerItem& alex = hero(kAlex);
  EXPECT_EQ(alex.GetMaxHp(), curve(kAlex, 0, 1));
  EXPECT_EQ(alex.GetBaseAttack(), curve(kAlex, 2, 1) + 10);
  EXPECT_EQ(alex.GetBaseDefense(), curve(kAlex, 3, 1) + 5 + 8);
  EXPECT_EQ(alex.GetHitRate(), 95);
  EXPECT_EQ(alex.GetAttributeRank(kFlame), 3);
  EXPECT_EQ(alex.GetAttributeRank(kIce), 2);
  EXPECT_TRUE(alex.WeaponHasAttribute(kSlash));
  EXPECT_FALSE(alex.WeaponHasAttribute(kBlunt));
  EXPECT_EQ(alex.WeaponConditionChance(kPoison), 40);
  EXPECT_EQ(alex.ArmorConditionResist(kPoison), 60);
  EXPECT_EQ(alex.GetAttackAnimation(), 5);
  EXPECT_EQ(alex.GetSecondAttackAnimation(), 0);
  EXPECT_FALSE(alex.HalvesMpCost());
  alex.SetEquipmentRaw(kSlotAccessory, kRing);
  EXPECT_TRUE(alex.HalvesMpCost());

  TQelgPlayerItem& brin = hero(kBrin);
  // Brin carries sword and dagger. The hit rate is 99 where the sword alone gives Alex 95, and
  // each hand has its own animation. With the weapon slot emptied, the dagger's animation becomes
  // the first.
  EXPECT_EQ(brin.GetHitRate(), 99);
  EXPECT_DOUBLE_EQ(brin.GetCriticalRate(), 10);
  EXPECT_EQ(brin.GetAttackAnimation(), 5);
  EXPECT_EQ(brin.GetSecondAttackAnimation(), 7);
  brin.SetEquipmentRaw(kSlotWeapon, 0);
  EXPECT_EQ(brin.GetAttackAnimation(), 7);

  TQelgPlayerItem& cora = hero(kCora);
  EXPECT_EQ(cora.GetHitRate(), 90);
  EXPECT_DOUBLE_EQ(cora.GetCriticalRate(), 25);
  EXPECT_EQ(cora.GetAttackAnimation(), 1);
  EXPECT_TRUE(cora.HasStrongDefense());
  DbPlayer->GetByID(kCora).FCriticalChance = 0;
  EXPECT_DOUBLE_EQ(cora.GetCriticalRate(), 0);
}

TEST_F(PlayerTest, BonusesClampAndCutHpAndMp) {
  TQelgPlayerItem& alex = hero(kAlex);
  alex.FHp = alex.GetMaxHp();
  alex.ChangeBonus(0, -2000);
  EXPECT_EQ(alex.FMaxHpBonus, -999);
  EXPECT_EQ(alex.GetMaxHp(), 1);
  EXPECT_EQ(alex.FHp, 1);
  alex.ChangeBonus(2, INT32_MAX);
  EXPECT_EQ(alex.FAttackBonus, 999);
  EXPECT_EQ(alex.GetBaseAttack(), 999);
  // Reducing by INT32_MIN means adding 2147483648, which does not fit in an int32_t. The bonus
  // must end at the upper limit of 999 instead of wrapping round to the lower one.
  alex.ReduceBonus(2, INT32_MIN);
  EXPECT_EQ(alex.FAttackBonus, 999);
  alex.ReduceBonus(1, 100);
  EXPECT_EQ(alex.GetMaxMp(), 0);
  EXPECT_EQ(alex.FMp, 0);
}

TEST_F(PlayerTest, NamesAndLooksEqualToTheDatabaseFollowIt) {
  TQelgPlayerItem& alex = hero(kAlex);
  // A name equal to the database's is stored as the mark \x01, which means: follow the database.
  // That is why the later rename to Alexis shows through, and why an empty string can serve as a
  // real, empty name.
  alex.SetName("Alex");
  EXPECT_EQ(alex.FNameOverride, "\x01");
  DbPlayer->GetByID(kAlex).FName = "Alexis";
  EXPECT_EQ(alex.GetName(), "Alexis");
  alex.SetName("");
  EXPECT_EQ(alex.GetName(), "");
  alex.SetTitle("Hero");
  EXPECT_EQ(alex.GetTitle(), "Hero");
  alex.SetTitle("TitleAlex");
  EXPECT_EQ(alex.FTitleOverride, "\x01");

  alex.SetGraphic("Other", 3, true);
  EXPECT_EQ(alex.GetGraphicName(), "Other");
  EXPECT_EQ(alex.GetGraphicTransparency(), 3);
  // For graphics and faces the mark is the empty string instead: setting what the database already
  // has clears the stored name.
  alex.SetGraphic("Walk", 0, false);
  EXPECT_EQ(alex.FGraphicName, "");
  EXPECT_EQ(alex.GetGraphicIndex(), 0);
  alex.SetFace("Faces", 2);
  EXPECT_EQ(alex.GetFaceIndex(), 2);
  alex.SetFace("", 0);
  EXPECT_EQ(alex.FFaceName, "");
  EXPECT_EQ(alex.GetSkillCommandName(), "Skill");
  EXPECT_EQ(hero(kDax).GetSkillCommandName(), "Tricks");
}

TEST_F(PlayerTest, SkillsStayAscendingAndKnown) {
  TQelgPlayerItem& cora = hero(kCora);
  cora.LearnSkill(kFire);
  cora.LearnSkill(kHeal);
  // 65536 + kFire has the same low 16 bits as kFire, and a skill takes two bytes in the record.
  // Neither this id nor 0 may leave an entry of its own in the list.
  cora.LearnSkill(65536 + kFire);
  cora.LearnSkill(0);
  std::vector<int32_t> skills;
  for (int32_t i = 0; i < cora.GetSkillCount(); ++i) skills.push_back(cora.GetSkillAt(i));
  EXPECT_EQ(skills, (std::vector<int32_t>{kHeal, kFire, kRevive}));
  cora.ForgetSkill(kFire);
  EXPECT_FALSE(cora.KnowsSkill(kFire));
  EXPECT_EQ(cora.GetSkillAt(5), 0);
}

TEST_F(PlayerTest, TwoHandedWeaponsEmptyTheOtherHand) {
  TQelgPlayerItem& alex = hero(kAlex);
  // Equip trades with the party's stock: the axe comes out of it, the sword goes back, and the
  // shield goes back too because the axe needs both hands.
  GamePartyInfo->AddItem(kAxe, 1);
  alex.Equip(kSlotWeapon, kAxe);
  EXPECT_EQ(alex.GetEquipment(kSlotWeapon), kAxe);
  EXPECT_EQ(alex.GetEquipment(kSlotShield), 0);
  EXPECT_EQ(GamePartyInfo->GetItemCount(kAxe), 0);
  EXPECT_EQ(GamePartyInfo->GetItemCount(kSword), 1);
  EXPECT_EQ(GamePartyInfo->GetItemCount(kShield), 1);

  alex.Equip(kSlotShield, kShield);
  EXPECT_EQ(alex.GetEquipment(kSlotWeapon), 0);
  EXPECT_EQ(alex.GetEquipment(kSlotShield), kShield);
  EXPECT_EQ(GamePartyInfo->GetItemCount(kAxe), 1);
  EXPECT_EQ(GamePartyInfo->GetItemCount(kShield), 0);

  // The preview form touches no inventory and simply empties the other hand.
  alex.SetEquipmentRaw(kSlotWeapon, kAxe);
  EXPECT_EQ(alex.GetEquipment(kSlotShield), 0);
  EXPECT_EQ(GamePartyInfo->GetItemCount(kShield), 0);
  EXPECT_EQ(GamePartyInfo->GetItemCount(kAxe), 1);
}

TEST_F(PlayerTest, EquipChecksTheSlotTheHeroAndTheKind) {
  TQelgPlayerItem& alex = hero(kAlex);
  TQelgPlayerItem& dax = hero(kDax);
  EXPECT_TRUE(alex.CanEquip(kSlotShield, 0));
  EXPECT_FALSE(alex.CanEquip(kSlotShield, kDagger));
  EXPECT_TRUE(hero(kBrin).CanEquip(kSlotShield, kDagger));
  EXPECT_FALSE(dax.CanEquip(kSlotWeapon, kSword));
  EXPECT_FALSE(alex.CanEquip(kSlotHelmet, kArmor));
  EXPECT_FALSE(alex.CanEquip(kSlotWeapon, 13));
  EXPECT_FALSE(alex.CanEquip(kSlotWeapon, -2));
  // CanEquip and SetEquipmentRaw raise on a slot outside 0 to 4, with exactly this text, whereas
  // Equip further down ignores such a slot. A wrong item, unlike a wrong slot, is simply answered
  // with false.
  EXPECT_EQ(raisedMessage([&] { alex.CanEquip(5, kSword); }),
            "Assertion failure (QGD_Player, line 707)");
  EXPECT_EQ(raisedMessage([&] { alex.SetEquipmentRaw(-1, kSword); }),
            "Assertion failure (QGD_Player, line 745)");
  alex.Equip(7, kSword);
  alex.Equip(kSlotHelmet, kArmor);
  EXPECT_EQ(alex.GetEquipment(kSlotHelmet), 0);
  // An item not held is equipped all the same.
  alex.Equip(kSlotHelmet, kHelmet);
  EXPECT_EQ(alex.GetEquipment(kSlotHelmet), kHelmet);
  alex.Unequip(kSlotHelmet);
  EXPECT_EQ(GamePartyInfo->GetItemCount(kHelmet), 1);
  EXPECT_TRUE(alex.IsEquipped(kSword));
  EXPECT_FALSE(alex.IsEquipped(0));
}

TEST_F(PlayerTest, EquippableItemsFromTheInventory) {
  for (int32_t item : {kAxe, kDagger, kShield, kPotion, kSword}) GamePartyInfo->AddItem(item, 2);
  TQelgPlayerItem& alex = hero(kAlex);
  TQelgPlayerItem& brin = hero(kBrin);
  TQelgPlayerItem& dax = hero(kDax);
  // The count includes the empty choice, 0, which comes after the items: Alex has the shield plus
  // 0, Brin three items plus 0, and the accessory slot offers 0 alone. Holding two of an item
  // still lists it once.
  EXPECT_EQ(alex.GetEquippableCount(kSlotShield), 2);
  EXPECT_EQ(alex.GetEquippableAt(kSlotShield, 0), kShield);
  EXPECT_EQ(alex.GetEquippableAt(kSlotShield, 1), 0);
  EXPECT_EQ(brin.GetEquippableCount(kSlotShield), 4);
  EXPECT_EQ(brin.GetEquippableAt(kSlotShield, 0), kSword);
  EXPECT_EQ(brin.GetEquippableAt(kSlotShield, 2), kDagger);
  EXPECT_EQ(dax.GetEquippableCount(kSlotWeapon), 3);
  EXPECT_EQ(alex.GetEquippableCount(kSlotAccessory), 1);
}

TEST_F(PlayerTest, ItemUseNeedsTheHeroExceptForMedicine) {
  GameSystem->FScene = kSceneMenu;
  DbItem->GetByID(kPotion).FUsable.Set(kAlex, 0);
  DbItem->GetByID(kHealScroll).FUsable.Set(kAlex, 0);
  TQelgPlayerItem& alex = hero(kAlex);
  EXPECT_TRUE(alex.CanUseItem(kPotion));
  EXPECT_FALSE(alex.CanUseItem(kHealScroll));
  EXPECT_TRUE(hero(kBrin).CanUseItem(kHealScroll));
  EXPECT_FALSE(alex.CanUseItem(0));
}

TEST_F(PlayerTest, WalkingConditionsHurtButNeverKill) {
  TQelgPlayerItem& alex = hero(kAlex);
  alex.AddCondition(kPoison);
  alex.FHp = 5;
  alex.FMp = 5;
  std::vector<int32_t> hp, flashes;
  // Poison takes 3 HP on every 5th step and drains MP on every 4th, which gives flashes at 5, 10
  // and 15 and at 4, 8 and 12. HP goes from 5 to 2 and then to 1 instead of -1; step 15 still
  // flashes although HP stays at 1.
  for (int32_t step = 1; step <= 15; ++step) {
    GameScreen->FFlashLevel = 0;
    GamePartyInfo->CountStep();
    alex.ApplyWalkingConditionDamage();
    hp.push_back(alex.FHp);
    if (GameScreen->FFlashLevel > 0) {
      flashes.push_back(step);
      EXPECT_EQ(GameScreen->FFlashRed, 31);
      EXPECT_EQ(GameScreen->FFlashGreen, 10);
      EXPECT_EQ(GameScreen->FFlashLevel, 20);
      EXPECT_EQ(GameScreen->FFlashFrames, 6);
    }
  }
  EXPECT_EQ(hp, (std::vector<int32_t>{5, 5, 5, 5, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(flashes, (std::vector<int32_t>{4, 5, 8, 10, 12, 15}));
  EXPECT_EQ(alex.FMp, 0);
}

TEST_F(PlayerTest, TakesCommandsOnlyWhenActingFreely) {
  EXPECT_TRUE(hero(kAlex).TakesCommands());
  EXPECT_FALSE(hero(kCora).TakesCommands());
  hero(kAlex).AddCondition(kConfusion);
  EXPECT_FALSE(hero(kAlex).TakesCommands());
}

TEST_F(PlayerTest, AttackRatingsFavourFinishingBlowsAndTheFirstLivingMonster) {
  FakeTroop troop(3);
  for (int32_t i = 0; i < 3; ++i) {
    troop[i].defense = 0;
    troop[i].FHp = 5;
  }
  TQelgPlayerItem& alex = hero(kAlex);
  troop[0].FHp = 0;  // the first living monster is index 1
  EXPECT_EQ(alex.RateAttackOn(troop[0]), 0);
  for (int i = 0; i < 50; ++i) {
    const double first = alex.RateAttackOn(troop[1]);
    const double other = alex.RateAttackOn(troop[2]);
    // Alex does 17 damage, so 5 HP means a finishing blow. It rates 1.5 * 1.5 = 2.25 on an
    // ordinary target and 2.75 * 1.5 = 4.125 on the first living one, plus a random part below 1.
    // The lowest 4.125 still beats anything under 3.25.
    EXPECT_GE(first, 4.125);
    EXPECT_LT(first, 4.125 + 1);
    EXPECT_GE(other, 2.25);
    EXPECT_LT(other, 2.25 + 1);
  }
  troop[2].FHp = 100;
  // 17 of 100 HP: 0.17 * 1.5 plus the random part.
  const double part = alex.RateAttackOn(troop[2]);
  EXPECT_GE(part, 0.255);
  EXPECT_LT(part, 1.255);
}

TEST_F(PlayerTest, AutomaticFighterAttacksTheBestTarget) {
  FakeTroop troop(2);
  troop[0].defense = 0;
  troop[0].FHp = 100;
  troop[1].defense = 0;
  troop[1].FHp = 10;
  TQelgPlayerItem& alex = hero(kAlex);
  // 17 damage kills the second monster with its 10 HP but takes only 17 of 100 from the first. The
  // finishing blow has to outweigh both the first monster's bonus and the random part in each
  // round.
  for (int i = 0; i < 20; ++i) {
    alex.ChooseAction();
    EXPECT_EQ(alex.FAction.FKind, kActionBasic);
    EXPECT_EQ(alex.FAction.FBasicType, kBasicAttack);
    EXPECT_EQ(alex.FAction.FTargetKind, TQelgUnitItem::kTargetMonster);
    EXPECT_EQ(alex.FAction.FTargetIndex, 1);
  }
}

TEST_F(PlayerTest, AutomaticFighterHealsAWoundedAlly) {
  GameSystem->FScene = kSceneBattle;
  TQelgPlayerItem& alex = hero(kAlex);
  hero(kBrin).FHp = 1;
  alex.ChooseAction();
  EXPECT_EQ(alex.FAction.FKind, kActionSkill);
  EXPECT_EQ(alex.FAction.FSkillId, kHeal);
  EXPECT_EQ(alex.FAction.FTargetKind, TQelgUnitItem::kTargetHero);
  EXPECT_EQ(alex.FAction.FTargetIndex, 1);
  // Healing is rated by what it restores, less a share of the MP it costs.
  const double rating = alex.RateSkillOn(kHeal, hero(kBrin));
  EXPECT_DOUBLE_EQ(rating, 100.0 / curve(kBrin, 0, 5) - 5.0 / curve(kAlex, 1, 1) / 8);
  // Alex has nothing to restore, so the rating is 0 and not a negative number made of the MP cost
  // alone.
  EXPECT_EQ(alex.RateSkillOn(kHeal, alex), 0);
}

TEST_F(PlayerTest, AutomaticFighterCastsAtTheFirstLivingMonster) {
  GameSystem->FScene = kSceneBattle;
  FakeTroop troop(3);
  for (int32_t i = 0; i < 3; ++i) {
    troop[i].defense = 9999;  // the sword does nothing
    troop[i].FHp = 40;
  }
  TQelgPlayerItem& alex = hero(kAlex);
  alex.LevelUp(2, false);
  ASSERT_TRUE(alex.KnowsSkill(kFire));
  // Fire does 38 to 56: on the first living monster it rates at least 1.85, any attack below.
  for (int32_t firstLiving : {0, 1}) {
    troop[0].FHp = firstLiving == 0 ? 40 : 0;
    for (int i = 0; i < 20; ++i) {
      alex.ChooseAction();
      EXPECT_EQ(alex.FAction.FKind, kActionSkill);
      EXPECT_EQ(alex.FAction.FSkillId, kFire);
      EXPECT_EQ(alex.FAction.FTargetKind, TQelgUnitItem::kTargetMonster);
      EXPECT_EQ(alex.FAction.FTargetIndex, firstLiving);
    }
  }
  // An all-enemies skill rates the sum over the troop.
  DbSkill->GetByID(kFire).FScope = 1;
  // Monster 0 is still dead from the loop, so two targets count. The weakest roll takes 38 of 40
  // HP, a share of 0.95, and the MP cost takes a little off, hence at least 0.897 for each.
  EXPECT_GT(alex.RateSkill(kFire), 2 * 0.897);
  alex.ChooseAction();
  EXPECT_EQ(alex.FAction.FTargetKind, TQelgUnitItem::kTargetTroop);
}

TEST_F(PlayerTest, AutomaticFighterUnderARestriction) {
  FakeTroop troop(3);
  TQelgPlayerItem& alex = hero(kAlex);
  std::set<int32_t> targets;
  alex.AddCondition(kConfusion);
  for (int i = 0; i < 60; ++i) {
    alex.ChooseAction();
    EXPECT_EQ(alex.FAction.FTargetKind, TQelgUnitItem::kTargetMonster);
    targets.insert(alex.FAction.FTargetIndex);
  }
  EXPECT_EQ(targets, (std::set<int32_t>{0, 1, 2}));
  // Confusion is removed so that charm alone decides. Charm turns the attack on the party, whose
  // indexes are 0 and 1; sleep, added on top of it, wins and leaves no action.
  alex.RemoveCondition(kConfusion);
  alex.AddCondition(kCharm);
  alex.ChooseAction();
  EXPECT_EQ(alex.FAction.FTargetKind, TQelgUnitItem::kTargetHero);
  EXPECT_LT(alex.FAction.FTargetIndex, 2);
  alex.AddCondition(kSleep);
  alex.ChooseAction();
  EXPECT_EQ(alex.FAction.FKind, kActionNone);
}

TEST_F(PlayerTest, SaveRecordReadsBackEqual) {
  TQelgPlayerItem& alex = hero(kAlex);
  alex.SetName("Al");
  alex.SetTitle("Knight");
  alex.SetGraphic("Other", 4, true);
  alex.SetFace("Faces", 6);
  alex.LevelUp(6, false);
  alex.ChangeBonus(0, 12);
  alex.ChangeBonus(1, -3);
  alex.ChangeBonus(5, 7);
  alex.LearnSkill(kCure);
  alex.SetEquipmentRaw(kSlotHelmet, kHelmet);
  alex.FHp = 17;
  alex.FMp = 4;
  alex.AddCondition(kPoison);
  alex.SetConditionTurns(kPoison, 300);
  const std::vector<uint8_t> bytes = recordBytes(alex);

  // The copy is made for the same hero id, because values that follow the database are stored as
  // marks and take their meaning from that hero's entry.
  TQelgPlayerItem copy(kAlex);
  loadRecord(copy, bytes);
  EXPECT_EQ(recordBytes(copy), bytes);
  EXPECT_EQ(copy.GetName(), "Al");
  EXPECT_EQ(copy.GetLevel(), 7);
  EXPECT_EQ(copy.GetEquipment(kSlotHelmet), kHelmet);
  EXPECT_EQ(copy.GetConditionTurns(kPoison), 300);
  EXPECT_EQ(copy.FHp, 17);
}

TEST_F(PlayerTest, ClearedHeroWritesItsAlwaysWrittenChunks) {
  TQelgPlayerItem& cora = hero(kCora);
  // Chunk 72 is the MP, written although it is 0. The condition list, 82, is written as well,
  // while its count, 81, is left out.
  cora.FMp = 0;
  EXPECT_EQ(chunkIds(recordBytes(cora)),
            (std::vector<int32_t>{1, 2, 31, 32, 33, 34, 51, 52, 61, 71, 72, 82}));
}

TEST_F(PlayerTest, EquipmentChunkOfTheWrongLengthIsIgnored) {
  TQelgPlayerItem& alex = hero(kAlex);
  // 3D is chunk 61: five item ids of two bytes each, low byte first, so 10 bytes. Given 9, the
  // chunk is passed over and the old equipment stays. Given 10, it is taken as it stands: a helmet
  // lands in the accessory slot, since loading does not check what fits where.
  loadRecord(alex, hexBytes("3D 09 03 00 00 00 00 00 00 00 00 00"));
  EXPECT_EQ(alex.GetEquipment(kSlotWeapon), kSword);
  loadRecord(alex, hexBytes("3D 0A 03 00 00 00 00 00 00 00 06 00 00"));
  EXPECT_EQ(alex.GetEquipment(kSlotWeapon), kAxe);
  EXPECT_EQ(alex.GetEquipment(kSlotShield), 0);
  EXPECT_EQ(alex.GetEquipment(kSlotAccessory), kHelmet);
}

TEST_F(PlayerTest, CountsBeyondTheirBlocksAreCutToThem) {
  TQelgPlayerItem& alex = hero(kAlex);
  // 51: 40 skills in a block of three bytes; 81: 50 conditions in a block of two entries.
  loadRecord(alex, hexBytes("33 01 28 34 03 02 00 07 51 01 32 52 04 01 00 05 00 00"));
  // The three bytes hold one whole skill id, 2, and half of another, so the count of 40 comes down
  // to 1. Learning skills afterwards has to grow the list from that cut size.
  EXPECT_EQ(alex.GetSkillCount(), 1);
  EXPECT_EQ(alex.GetSkillAt(0), kFire);
  EXPECT_EQ(alex.GetSkillAt(1), 0);
  alex.LearnSkill(kCleave);
  alex.LearnSkill(kHeal);
  EXPECT_EQ(alex.GetSkillCount(), 3);
  EXPECT_EQ(alex.GetConditionTurns(kDeath), 1);
  EXPECT_EQ(alex.GetConditionTurns(kPoison), 5);
  EXPECT_EQ(alex.GetConditionTurns(kWeak), 0);
  alex.SetConditionTurns(kWeak, 2);
  EXPECT_EQ(alex.GetConditionTurns(kWeak), 2);
  // Written back, the counts agree with the blocks.
  TQelgPlayerItem copy(kAlex);
  loadRecord(copy, recordBytes(alex));
  EXPECT_EQ(copy.GetSkillCount(), 3);
}

TEST_F(PlayerTest, HpAndMpBeyondTheMaximaAreCutOnLoading) {
  TQelgPlayerItem& alex = hero(kAlex);
  // 71: HP 5000; 72: MP -3.
  loadRecord(alex, hexBytes("47 02 A7 08 48 05 8F FF FF FF 7D 00"));
  EXPECT_EQ(alex.FHp, alex.GetMaxHp());
  EXPECT_EQ(alex.FMp, 0);
  // Full HP; MP 26 of 15 + 26: 100 - Trunc((2 + 26 / 41) * 100 / 3).
  EXPECT_EQ(GamePartyInfo->GetFatigue(), 13);
}

TEST_F(PlayerTest, TheHeroListHasEveryDatabaseHero) {
  EXPECT_EQ(GamePlayer->Count(), 4);
  EXPECT_EQ(GamePlayer->GetByIndex(2).FID, kCora);
  EXPECT_EQ(raisedMessage([] { GamePlayer->GetByIndex(4); }), "Invalid Hero");
  EXPECT_EQ(raisedMessage([] { GamePlayer->GetByIndex(-1); }), "Invalid Hero");
  EXPECT_EQ(raisedMessage([] { GamePlayer->GetHero(0); }), "Invalid Hero");

  hero(kBrin).SetName("Bee");
  hero(kAlex).SetName("Ace");
  TQelgPlayer saved;
  // The saved list lacks its first hero, Alex. Loading must still end with all four heroes, and
  // Alex comes back as the database has it, not as the Ace of the running game.
  saved.FItems.erase(saved.FItems.begin());
  saved.GetOrAdd(2)->SetName("Bee");
  fixtures::loadList(*GamePlayer, fixtures::listBytes(saved));
  EXPECT_EQ(GamePlayer->Count(), 4);
  EXPECT_EQ(GamePlayer->GetHero(kBrin).GetName(), "Bee");
  EXPECT_EQ(GamePlayer->GetHero(kAlex).GetName(), "Alex");

  hero(kBrin).SetName("Bo");
  GamePlayer->Reset();
  EXPECT_EQ(GamePlayer->GetHero(kBrin).GetName(), "Brin");
}

TEST_F(PlayerTest, AHeroTheDatabaseLacksIsRefused) {
  EXPECT_EQ(raisedMessage([] { TQelgPlayerItem stray(9); }), "Invalid Hero");
}

}  // namespace
