// The battle actions on the headless device with a fixed seed: hits and misses, damage with
// criticals, charge, defence and the cap, conditions by rank and armour, the conditions' turn,
// skills and items with their effects and messages, and the checks that cancel a turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/QD_Attrib.h"
#include "data/QD_Item.h"
#include "data/QD_Monster.h"
#include "data/QD_Player.h"
#include "data/QD_Skill.h"
#include "data/QD_Status.h"
#include "data/QD_System.h"
#include "data/QD_Vocabulary.h"
#include "scenes/battle/QS_Battle.h"
#include "state/QGD_System.h"
#include "state/Random.h"
#include "state/actors/QGD_Monster.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/actors/QGD_Player.h"
#include "tests/scenes/BattleWorld.h"

namespace {

using platform::Key;

constexpr int32_t kAnn = 1;
constexpr int32_t kBo = 2;
constexpr int32_t kSlime = 1;
constexpr int32_t kGroup = 1;

// Conditions.
constexpr int32_t kDeath = 1;
constexpr int32_t kPoison = 2;  // 10 % of the maximum HP and 2 more each turn
constexpr int32_t kSleep = 3;   // cannot act; a blow wakes; recovers once a turn has passed
constexpr int32_t kSlow = 4;    // halves agility
constexpr int32_t kStone = 5;   // priority 70: pushes out the weaker conditions

// Items.
constexpr int32_t kSureBlade = 2;   // hit rate 100
constexpr int32_t kFang = 3;        // poisons every blow
constexpr int32_t kMirrorMail = 4;  // prevents criticals, raises evasion
constexpr int32_t kHerb = 5;        // medicine: 50 HP, cures poison
constexpr int32_t kPhoenix = 6;     // medicine for the fallen: 50 % HP
constexpr int32_t kScroll = 7;      // skill item: Fire, with the skill's messages
constexpr int32_t kWhistle = 8;     // switch item: switch 9

// Skills.
constexpr int32_t kFire = 1;        // one enemy, HP, power 100
constexpr int32_t kHeal = 2;        // one ally, HP, power 40
constexpr int32_t kRaise = 3;       // one ally, revives to 50 %
constexpr int32_t kWeaken = 4;      // one enemy, lowers attack by 40; failure kind 1
constexpr int32_t kLeech = 5;       // one enemy, drains HP and MP, power 30
constexpr int32_t kVenom = 6;       // one enemy, poisons
constexpr int32_t kSnare = 7;       // one enemy, poisons, subject to evasion (failure kind 3)
constexpr int32_t kBeacon = 8;      // switch skill: switch 8
constexpr int32_t kLeechSting = 9;  // drains HP, power 0, and poisons

void writeActionTerms() {
  const std::pair<int32_t, const char*> terms[] = {
      {11, " attacks!"},     {12, "Critical hit!"}, {13, "A painful blow!"},
      {14, " defends."},     {15, " watches."},     {16, " charges up."},
      {17, " explodes!"},    {18, " runs away."},   {19, " changes!"},
      {20, " dmg"},          {21, " is unhurt."},   {22, " hurt"},
      {23, " holds firm."},  {24, " resists."},     {25, " is unaffected."},
      {26, " ignores it."},  {27, " dodges!"},      {28, " used"},
      {29, " restored"},     {30, " up"},           {31, " down"},
      {32, " drained"},      {33, " lost"},         {34, " resists more"},
      {35, " resists less"}, {124, "HP"},           {125, "MP"},
      {132, "Attack"},       {133, "Defense"},      {134, "Spirit"},
      {135, "Agility"}};
  for (const auto& [id, text] : terms) DbVocabulary->FTerms[id] = text;
}

TQelStatusItem& condition(int32_t id, const char* name, int32_t priority) {
  TQelStatusItem& made = *DbStatus->GetOrAdd(id);
  made.FName = name;
  made.FPriority = priority;
  made.FHeroMessage = std::string(" is ") + name + ".";
  made.FMonsterMessage = std::string(" turns ") + name + ".";
  made.FEndMessage = std::string(" is free of ") + name + ".";
  return made;
}

void writeConditions() {
  TQelStatusItem& death = *DbStatus->GetOrAdd(kDeath);
  death.FHeroMessage = " falls.";
  death.FMonsterMessage = " is defeated.";
  TQelStatusItem& poison = condition(kPoison, "poisoned", 50);
  poison.FBattleHpPercent = 10;
  poison.FBattleHpPoints = 2;
  poison.FBattleMpPoints = 3;
  poison.FAlreadyMessage = " is poisoned already.";
  poison.FTurnMessage = " suffers.";
  TQelStatusItem& sleep = condition(kSleep, "asleep", 45);
  sleep.FRestriction = 1;
  sleep.FRecoveryTurns = 1;
  sleep.FRecoveryChance = 100;
  sleep.FDamageRecoveryChance = 100;
  condition(kSlow, "slow", 45).FHalveAgility = 1;
  condition(kStone, "stone", 70);
}

TQelItemItem& item(int32_t id, const char* name, uint8_t kind) {
  TQelItemItem& made = *DbItem->GetOrAdd(id);
  made.FName = name;
  made.FKind = kind;
  made.SetConditionCount(DbStatus->Count());
  return made;
}

void writeItems() {
  item(kSureBlade, "Sure Blade", TQelItemItem::kWeapon).FHitRate = 100;
  TQelItemItem& fang = item(kFang, "Fang", TQelItemItem::kWeapon);
  fang.FHitRate = 100;
  fang.FConditions.Set(kPoison, 1);
  fang.FConditionChance = 100;
  TQelItemItem& mail = item(kMirrorMail, "Mirror Mail", TQelItemItem::kArmor);
  mail.FPreventCritical = 1;
  mail.FRaiseEvasion = 1;
  TQelItemItem& herb = item(kHerb, "Herb", TQelItemItem::kMedicine);
  herb.FHpPoints = 50;
  herb.FConditions.Set(kPoison, 1);
  TQelItemItem& phoenix = item(kPhoenix, "Phoenix", TQelItemItem::kMedicine);
  phoenix.FOnlyDead = 1;
  phoenix.FHpPercent = 50;
  phoenix.FConditions.Set(kDeath, 1);
  TQelItemItem& scroll = item(kScroll, "Scroll", TQelItemItem::kSkillItem);
  scroll.FSkill = kFire;
  scroll.FSkillMessages = 1;
  scroll.FUses = 1;
  TQelItemItem& whistle = item(kWhistle, "Whistle", TQelItemItem::kSwitchItem);
  whistle.FSwitch = 9;
  whistle.FBattleUsable = 1;
}

TQelSkillItem& skill(int32_t id, const char* name, uint8_t scope, int32_t power) {
  TQelSkillItem& made = *DbSkill->GetOrAdd(id);
  made.FName = name;
  made.FMessage1 = std::string(" casts ") + name + "!";
  made.FScope = scope;
  made.FPower = power;
  made.FMagicalRate = 0;
  made.FVariance = 0;
  made.FAnimation = 0;
  made.SetConditionCount(DbStatus->Count());
  return made;
}

void writeSkills() {
  TQelSkillItem& fire = skill(kFire, "Fire", 0, 100);
  fire.FAffectHp = 1;
  fire.FMpCost = 4;
  fire.FMessage2 = "Flames rise!";
  skill(kHeal, "Heal", 3, 40).FAffectHp = 1;
  TQelSkillItem& raise = skill(kRaise, "Raise", 3, 50);
  raise.FConditions.Set(kDeath, 1);
  TQelSkillItem& weaken = skill(kWeaken, "Weaken", 0, 40);
  weaken.FAffectAttack = 1;
  weaken.FFailureMessage = 1;
  TQelSkillItem& leech = skill(kLeech, "Leech", 0, 30);
  leech.FAffectHp = 1;
  leech.FAffectMp = 1;
  leech.FAbsorb = 1;
  skill(kVenom, "Venom", 0, 0).FConditions.Set(kPoison, 1);
  TQelSkillItem& snare = skill(kSnare, "Snare", 0, 0);
  snare.FConditions.Set(kPoison, 1);
  snare.FFailureMessage = 3;
  TQelSkillItem& beacon = skill(kBeacon, "Beacon", 2, 0);
  beacon.FType = TQelSkillItem::kSwitch;
  beacon.FSwitch = 8;
  beacon.FBattleUsable = 1;
  beacon.FSound.FName = "Horn";
  TQelSkillItem& sting = skill(kLeechSting, "Sting", 0, 0);
  sting.FAffectHp = 1;
  sting.FAbsorb = 1;
  sting.FConditions.Set(kPoison, 1);
}

// Every level of the hero's curve of that parameter (0 max HP ... 5 agility).
void setParam(int32_t hero, int32_t param, int32_t value) {
  for (int32_t level = 1; level <= TQelPlayerItem::kMaxLevel; ++level)
    DbPlayer->GetByID(hero).SetParam(param, level, value);
}

class BattleActionTest : public ::testing::Test {
 protected:
  BattleActionTest() {
    world.setHero(kAnn, "Ann", 50);
    world.setHero(kBo, "Bo", 50);
    world.addMonster(kSlime, {"Slime", 900, 50});
    world.setGroup(kGroup, {kSlime, kSlime});
    writeActionTerms();
    writeConditions();
    writeItems();
    writeSkills();
    const char* sounds[] = {"Blow", "Struck", "Hurt", "Evade", "Felled", "Chime"};
    for (int k = 0; k < 6; ++k) DbSystem->FSounds[6 + k]->FName = sounds[k];
    for (int32_t hero : {kAnn, kBo}) {
      setParam(hero, 0, 999);
      setParam(hero, 1, 99);
      setParam(hero, 2, 200);
      setParam(hero, 3, 1);
    }
    DbMonster->GetByID(kSlime).FAttack = 200;
    DbMonster->GetByID(kSlime).FDefense = 1;
    DbMonster->GetByID(kSlime).FMaxMp = 50;
  }

  // The battle up to its first party command, with Shift held from then on so that every
  // wait takes its shortest time.
  void start() {
    world.prepare({kAnn, kBo}, kGroup);
    world.fightUntilAsked();
    world.field.host.backend.press(world.field.host.backend.ticks() + 1, Key::ShiftLeft);
    RandomSeed(5);
  }
  void act(const std::function<void()>& operation) { world.act(operation); }

  std::vector<std::string> lines() const {
    return {scene.FMessageWindow->FLines.begin(), scene.FMessageWindow->FLines.end()};
  }
  static TQelgPlayerItem& hero(int32_t slot) { return *GamePartyInfo->GetMember(slot); }
  static TQelgMonsterItem& monster(int32_t index) { return GameMonster->GetMember(index); }
  static void useSkill(TQelgUnitItem& user, int32_t skillId, uint8_t targetKind, int32_t index) {
    user.FAction.FKind = kActionSkill;
    user.FAction.FSkillId = skillId;
    user.FAction.FTargetKind = targetKind;
    user.FAction.FTargetIndex = index;
  }
  static std::string amount(const std::string& head, int32_t value, const std::string& tail) {
    return head + "\x01" + std::to_string(value) + "\x01" + tail;
  }

  scenetest::BattleWorld world;
  TQelBattleScene& scene = world.scene();
};

// ---- hits ----

TEST_F(BattleActionTest, AttacksHitOrMissByHitRateSpeedAndWhetherTheTargetCanAct) {
  struct Case {
    const char* name;
    int32_t weapon;         // 0: bare hands, hit rate 90
    int32_t targetAgility;  // the attacker's is 50
    bool targetAsleep;
    bool attackerSlowFromOne;  // agility 1 halved to 0
    int32_t minHits, maxHits;  // of eight blows
  };
  const Case cases[] = {
      {"a sure blade never misses a fast target", kSureBlade, 9999, false, false, 8, 8},
      {"bare hands miss a far faster target", 0, 9999, false, false, 0, 0},
      {"a sleeping target is always hit", 0, 9999, true, false, 8, 8},
      {"equal speeds miss one blow in ten", 0, 50, false, false, 5, 8},
      // Its speed counted as 1: the target, of speed 1, is missed one time in ten.
      {"an attacker of speed 0", 0, 1, false, true, 5, 8},
  };
  for (const Case& c : cases) {
    DbMonster->GetByID(kSlime).FAgility = c.targetAgility;
    setParam(kAnn, 5, c.attackerSlowFromOne ? 1 : 50);
    start();
    TQelgPlayerItem& ann = hero(0);
    TQelgMonsterItem& slime = monster(0);
    ann.SetEquipmentRaw(kSlotWeapon, c.weapon);
    if (c.attackerSlowFromOne) ann.AddCondition(kSlow);
    if (c.targetAsleep) slime.AddCondition(kSleep);
    int hits = 0;
    for (int blow = 0; blow < 8; ++blow) {
      const int32_t before = slime.FHp;
      act([&] { scene.AttackHit(ann, slime); });
      if (slime.FHp < before) ++hits;
      // The sleeper woke at the blow; it sleeps again for the next.
      if (c.targetAsleep) slime.AddCondition(kSleep);
    }
    EXPECT_GE(hits, c.minHits) << c.name;
    EXPECT_LE(hits, c.maxHits) << c.name;
    GameSystem->FScene = kSceneField;
  }
}

TEST_F(BattleActionTest, AMissShowsTheDodgeAndKeepsTheChargeForTheNextBlow) {
  DbMonster->GetByID(kSlime).FAgility = 9999;
  start();
  TQelgPlayerItem& ann = hero(0);
  ann.FCharged = 1;
  act([&] { scene.AttackHit(ann, monster(0)); });
  EXPECT_EQ(lines()[1], "Slime dodges!");
  EXPECT_EQ(world.played("SonrelPlaySoundEx").back(), "Evade");
  EXPECT_TRUE(ann.FCharged);
  EXPECT_EQ(monster(0).FHp, 900);
}

// ---- damage ----

TEST_F(BattleActionTest, DamageIsDoubledByTheChargeTripledByACriticalAndCutByDefence) {
  struct Case {
    const char* name;
    bool heroAttacks;  // Ann on the second slime, else the first slime on Bo
    bool charged, critical, defends, strongDefence;
    int32_t low, high;  // HP lost: a base of 100 moved by at most a fifth of the blow
    const char* criticalLine;
  };
  const Case cases[] = {
      {"plain", false, false, false, false, false, 80, 120, ""},
      {"charged", false, true, false, false, false, 160, 240, ""},
      {"critical", false, false, true, false, false, 240, 360, "A painful blow!"},
      {"charged critical", false, true, true, false, false, 240, 360, "A painful blow!"},
      {"defending", false, false, false, true, false, 40, 60, ""},
      {"strong defence", false, false, false, true, true, 20, 30, ""},
      {"critical on a monster", true, false, true, false, false, 240, 360, "Critical hit!"},
  };
  for (const Case& c : cases) {
    DbMonster->GetByID(kSlime).FCritical = c.critical;
    DbMonster->GetByID(kSlime).FCriticalChance = 1;
    DbPlayer->GetByID(kAnn).FCritical = c.critical;
    DbPlayer->GetByID(kAnn).FCriticalChance = 1;
    DbPlayer->GetByID(kBo).FStrongDefense = c.strongDefence;
    start();
    TQelgUnitItem& attacker = c.heroAttacks ? static_cast<TQelgUnitItem&>(hero(0)) : monster(0);
    TQelgUnitItem& target = c.heroAttacks ? static_cast<TQelgUnitItem&>(monster(1)) : hero(1);
    attacker.SetConditionTurns(kSlow, 0);
    target.FAction.FKind = kActionBasic;
    target.FAction.FBasicType = c.defends ? kBasicDefend : kBasicAttack;
    if (c.heroAttacks) hero(0).SetEquipmentRaw(kSlotWeapon, kSureBlade);
    attacker.FCharged = c.charged;
    const int32_t before = target.FHp;
    // A monster misses one blow in twenty at the most; a miss keeps the charge, so try again.
    for (int blow = 0; blow < 5 && target.FHp == before; ++blow)
      act([&] { scene.AttackHit(attacker, target); });
    const int32_t lost = before - target.FHp;
    EXPECT_GE(lost, c.low) << c.name;
    EXPECT_LE(lost, c.high) << c.name;
    EXPECT_FALSE(attacker.FCharged) << c.name;
    const std::string tail = c.heroAttacks ? " dmg" : " hurt";
    const int damageLine = *c.criticalLine ? 2 : 1;
    EXPECT_EQ(lines()[1],
              *c.criticalLine ? c.criticalLine : amount(target.GetName() + " =", lost, tail))
        << c.name;
    EXPECT_EQ(lines()[damageLine], amount(target.GetName() + " =", lost, tail)) << c.name;
    GameSystem->FScene = kSceneField;
  }
}

}  // namespace
