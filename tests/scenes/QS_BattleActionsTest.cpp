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
#include "scenes/battle/QS_Battle.h"
#include "state/QGD_System.h"
#include "state/Random.h"
#include "state/actors/QGD_Monster.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/actors/QGD_Player.h"
#include "tests/scenes/BattleWorld.h"

namespace {

using platform::Key;

// These are database ids, which start at 1. The helpers hero() and monster() take positions from 0
// instead, so Ann is hero(0) and Bo is hero(1). The group holds two slimes, monster(0) and
// monster(1), which share one database record.
constexpr int32_t kAnn = 1;
constexpr int32_t kBo = 2;
constexpr int32_t kSlime = 1;
constexpr int32_t kBat = 2;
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
constexpr int32_t kAmulet = 9;      // resists poison by the chance a case gives it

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

// Builds the messages from the name, so a test can predict them: "asleep" on a slime ends with
// "Slime is free of asleep." The reference returned lets the caller add the effects that set one
// condition apart from the others.
TQelStatusItem& condition(int32_t id, const char* name, int32_t priority) {
  TQelStatusItem& made = *DbStatus->GetOrAdd(id);
  made.FName = name;
  made.FPriority = priority;
  made.FHeroMessage = std::string(" is ") + name + ".";
  made.FMonsterMessage = std::string(" turns ") + name + ".";
  made.FEndMessage = std::string(" is free of ") + name + ".";
  return made;
}

// Must run before writeItems and writeSkills, since both size their condition lists by the number
// of conditions that exist at that moment. Death is filled in by hand because its messages do not
// follow the pattern of the helper.
void writeConditions() {
  TQelStatusItem& death = *DbStatus->GetOrAdd(kDeath);
  death.FHeroMessage = " falls.";
  death.FMonsterMessage = " is defeated.";
  death.FEndMessage = " rises again.";
  TQelStatusItem& poison = condition(kPoison, "poisoned", 50);
  poison.FBattleHpPercent = 10;
  poison.FBattleHpPoints = 2;
  poison.FBattleMpPoints = 3;
  poison.FAlreadyMessage = " is poisoned already.";
  poison.FTurnMessage = " suffers.";
  // Both recovery chances are 100, so no dice are involved: a landed blow wakes the sleeper, and
  // without one the first tick leaves the sleep in place and the second ends it.
  TQelStatusItem& sleep = condition(kSleep, "asleep", 45);
  sleep.FRestriction = 1;
  sleep.FRecoveryTurns = 1;
  sleep.FRecoveryChance = 100;
  sleep.FDamageRecoveryChance = 100;
  condition(kSlow, "slow", 45).FHalveAgility = 1;
  // At 70 against poison's 50, stone keeps poison from being held beside it. Sleep at 45 is close
  // enough to poison to be held together with it, which the tick test relies on.
  condition(kStone, "stone", 70);
}

TQelItemItem& item(int32_t id, const char* name, uint8_t kind) {
  TQelItemItem& made = *DbItem->GetOrAdd(id);
  made.FName = name;
  made.FKind = kind;
  // The list gets its size here, because callers set entries by condition id straight afterwards.
  made.SetConditionCount(DbStatus->Count());
  return made;
}

// The same condition list works differently by kind: Fang's entry is what a blow inflicts, those
// of Herb and Phoenix are what they cure, and the Amulet's is what it resists. FConditionChance
// goes with the list on the weapon and on the accessory, and a test sets the Amulet's for each
// case.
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
  item(kAmulet, "Amulet", TQelItemItem::kAccessory).FConditions.Set(kPoison, 1);
}

// With the magical rate and the variance at 0, neither the caster's spirit nor the dice change an
// effect, so the tests can expect exact numbers: Fire of power 100 takes a slime from 900 HP to
// 800.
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
  // Without FAffectHp the 50 counts as a percentage of the maximum HP on reviving. A test that
  // turns FAffectHp on gets 50 plain HP instead.
  TQelSkillItem& raise = skill(kRaise, "Raise", 3, 50);
  raise.FConditions.Set(kDeath, 1);
  TQelSkillItem& weaken = skill(kWeaken, "Weaken", 0, 40);
  weaken.FAffectAttack = 1;
  // The failure kind picks the line shown when nothing happens: kind 1 gives "is unaffected.",
  // kind 3 gives "dodges!" with the evade sound, and Sting, which sets no kind, gives "resists."
  weaken.FFailureMessage = 1;
  TQelSkillItem& leech = skill(kLeech, "Leech", 0, 30);
  leech.FAffectHp = 1;
  leech.FAffectMp = 1;
  leech.FAbsorb = 1;
  skill(kVenom, "Venom", 0, 0).FConditions.Set(kPoison, 1);
  TQelSkillItem& snare = skill(kSnare, "Snare", 0, 0);
  snare.FConditions.Set(kPoison, 1);
  snare.FFailureMessage = 3;
  snare.FSuccessRate = 90;
  TQelSkillItem& beacon = skill(kBeacon, "Beacon", 2, 0);
  beacon.FType = TQelSkillItem::kSwitch;
  beacon.FSwitch = 8;
  beacon.FBattleUsable = 1;
  beacon.FSound.FName = "Horn";
  // A drain of power 0 takes nothing and so fails. The poison entry is there to show that a failed
  // HP effect stops the conditions from being tried, even on a target that would always take them.
  TQelSkillItem& sting = skill(kLeechSting, "Sting", 0, 0);
  sting.FAffectHp = 1;
  sting.FAbsorb = 1;
  sting.FConditions.Set(kPoison, 1);
}

// Every level of the hero's curve of that parameter (0 max HP ... 5 agility).
void setParam(int32_t hero, int32_t param, int32_t value) {
  // Filling the whole curve makes the value independent of the level a hero happens to have.
  for (int32_t level = 1; level <= TQelPlayerItem::kMaxLevel; ++level)
    DbPlayer->GetByID(hero).SetParam(param, level, value);
}

// Each test writes its database changes first, then calls start(), then sets HP, equipment,
// conditions or actions on the live units, and finally runs one operation of the scene through
// act(). Changes to the live units have to follow start(), since it prepares a new battle, and so
// must be made again for each case in a loop.
class BattleActionTest : public ::testing::Test {
 protected:
  BattleActionTest() {
    world.setHero(kAnn, "Ann", 50);
    world.setHero(kBo, "Bo", 50);
    world.addMonster(kSlime, {"Slime", 900, 50});
    world.addMonster(kBat, {"Bat", 40, 50});
    world.setGroup(kGroup, {kSlime, kSlime});
    // Conditions come first because the item and skill records size their lists by them.
    writeConditions();
    writeItems();
    writeSkills();
    // Both heroes have 999 HP, 99 MP, attack 200 and defence 1. Against an equal defence of 1, an
    // attack of 200 gives the base damage of 100 that the damage cases count on, and two unhurt
    // heroes add up to the 1998 HP checked further down.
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
    // The press is set for the next tick and has no release, so it lasts through the whole case.
    world.field.host.backend.press(world.field.host.backend.ticks() + 1, Key::ShiftLeft);
    // Seeded after the opening, so that the random numbers used up to the first command cannot
    // shift those the tested action draws.
    RandomSeed(5);
  }
  // Effects are written from that line on, as after the action's own line.
  void act(const std::function<void()>& operation, int32_t messageLine = -1) {
    // The default of -1 leaves the scene's own message line alone. Tests that call ApplySkill
    // directly pass 1, as no announcing line has moved the position, and then look for the effect
    // in lines()[1].
    if (messageLine >= 0) scene.FMessageLine = messageLine;
    world.act(operation);
  }
  // The slime's rank against a condition: 0 always takes it, 4 never.
  static void setSlimeRank(int32_t conditionId, uint8_t rank) {
    // The rank sits in the database record, so it holds for both slimes and stays in force for
    // later cases of the same test until it is set again.
    TQelIdBytes& ranks = DbMonster->GetByID(kSlime).FConditionRanks;
    ranks.SetCount(DbStatus->Count());
    ranks.Set(conditionId, rank);
  }

  std::vector<std::string> lines() const {
    return {scene.FMessageWindow->FLines.begin(), scene.FMessageWindow->FLines.end()};
  }
  static TQelgPlayerItem& hero(int32_t slot) { return *GamePartyInfo->GetMember(slot); }
  static TQelgMonsterItem& monster(int32_t index) { return GameMonster->GetMember(index); }
  // Fills in the action record without carrying it out. The test then picks the depth: UseSkill
  // shows the skill's lines and pays its cost, ApplySkill goes straight to the effect, and
  // ExecuteAction first checks whether the turn can be taken.
  static void useSkill(TQelgUnitItem& user, int32_t skillId, uint8_t targetKind, int32_t index) {
    user.FAction.FKind = kActionSkill;
    user.FAction.FSkillId = skillId;
    user.FAction.FTargetKind = targetKind;
    user.FAction.FTargetIndex = index;
  }
  // A blow that lands: a monster misses one blow in twenty at the most, and a miss keeps the
  // charge, so it tries again.
  void land(TQelgUnitItem& attacker, TQelgUnitItem& target) {
    // A hit is recognised by a change in HP, so this does not suit blows expected to do no damage:
    // all five would be struck. At one miss in twenty, five misses in a row come up once in
    // 3,200,000 tries.
    const int32_t before = target.FHp;
    for (int blow = 0; blow < 5 && target.FHp == before; ++blow)
      act([&] { scene.AttackHit(attacker, target); });
  }
  // Battle lines carry their number between two \x01 characters, so an expected line needs them as
  // well to compare equal.
  static std::string amount(const std::string& head, int32_t value, const std::string& tail) {
    return head + "\x01" + std::to_string(value) + "\x01" + tail;
  }

  scenetest::BattleWorld world;
  // Bound to the scene inside world, so it has to stay declared after world: members are
  // initialized in the order of their declaration.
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
  // Cases that depend on the dice get a wide range. With one miss in ten, about seven of eight
  // blows land, and a lower bound of 5 allows three misses. Cases settled by the rules alone
  // demand exactly 8 or 0.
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
    // Id 0 leaves the slot empty, which gives the bare-handed hit rate of 90.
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
    // Leaves the battle by way of the scene number, so that the start() of the next case can open
    // a new one. The other loops over cases end in the same way.
    GameSystem->FScene = kSceneField;
  }
}

TEST_F(BattleActionTest, AMissShowsTheDodgeAndKeepsTheChargeForTheNextBlow) {
  // Against this agility a bare-handed blow from a hero of agility 50 misses each time, as the
  // case above shows over eight blows, so a single blow is enough here.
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
  // The ranges follow from a base of 100 and a variation of a fifth. A charge makes it 200, so 160
  // to 240; a critical makes it 300, so 240 to 360. The two do not multiply: a charged critical
  // stays at 300, not 600. Defending halves the 100 to 50, so 40 to 60, and strong defence halves
  // it again to 25, so 20 to 30.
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
    // A chance of one in 1 makes a blow critical without fail when the flag is on. With the flag
    // off the number has no effect, so it can be set for all cases.
    DbMonster->GetByID(kSlime).FCriticalChance = 1;
    DbPlayer->GetByID(kAnn).FCritical = c.critical;
    DbPlayer->GetByID(kAnn).FCriticalChance = 1;
    DbPlayer->GetByID(kBo).FStrongDefense = c.strongDefence;
    start();
    // The cast gives both branches the common base type. Without it the conditional would have to
    // reconcile a hero with a monster, and neither type converts to the other.
    TQelgUnitItem& attacker = c.heroAttacks ? static_cast<TQelgUnitItem&>(hero(0)) : monster(0);
    TQelgUnitItem& target = c.heroAttacks ? static_cast<TQelgUnitItem&>(monster(1)) : hero(1);
    attacker.SetConditionTurns(kSlow, 0);
    target.FAction.FKind = kActionBasic;
    // Defending is read from the target's current action, so both the kind and the basic type must
    // be set. The plain attack in the other cases keeps an action left from the opening from
    // halving the blow.
    target.FAction.FBasicType = c.defends ? kBasicDefend : kBasicAttack;
    if (c.heroAttacks) hero(0).SetEquipmentRaw(kSlotWeapon, kSureBlade);
    attacker.FCharged = c.charged;
    const int32_t before = target.FHp;
    land(attacker, target);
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

TEST_F(BattleActionTest, ABlowIsCappedAt999AndTheDeathItBringsShowsOnTheLineBelow) {
  // Half of 9999 is still far above 999 after the largest downward variation, so the cap always
  // decides. As 999 is also Bo's full HP, the capped blow takes him to exactly 0 and brings death
  // with it.
  DbMonster->GetByID(kSlime).FAttack = 9999;
  start();
  land(monster(0), hero(1));
  EXPECT_EQ(hero(1).FHp, 0);
  EXPECT_TRUE(hero(1).HasCondition(kDeath));
  EXPECT_EQ(lines()[1], amount("Bo =", 999, " hurt"));
  EXPECT_EQ(lines()[2], "Bo falls.");
}

TEST_F(BattleActionTest, AWeaponConditionLandsEvenWithABlowThatDoesNoDamage) {
  // This defence swallows the whole blow, and rank 0 makes sure that the poison takes, so what is
  // left to test is whether a blow without damage still passes on the weapon's condition.
  DbMonster->GetByID(kSlime).FDefense = 9999;
  setSlimeRank(kPoison, 0);
  start();
  hero(0).SetEquipmentRaw(kSlotWeapon, kFang);
  // A blow of 0 or 1 before the defence halves it.
  monster(0).FAction = {.FKind = kActionBasic, .FBasicType = kBasicDefend};
  act([&] { scene.AttackHit(hero(0), monster(0)); });
  EXPECT_EQ(monster(0).FHp, 900);
  EXPECT_TRUE(monster(0).HasCondition(kPoison));
  EXPECT_EQ(lines()[1], "Slime turns poisoned.");
}

TEST_F(BattleActionTest, ABlowWakesASleeperAndSaysSoBelowTheDamage) {
  start();
  hero(0).SetEquipmentRaw(kSlotWeapon, kSureBlade);
  monster(0).AddCondition(kSleep);
  act([&] { scene.AttackHit(hero(0), monster(0)); });
  EXPECT_FALSE(monster(0).HasCondition(kSleep));
  // The damage varies with the dice, so the expected number is worked out from the HP the slime
  // has left.
  EXPECT_EQ(lines()[1], amount("Slime =", 900 - monster(0).FHp, " dmg"));
  EXPECT_EQ(lines()[2], "Slime is free of asleep.");
}

// ---- conditions ----

TEST_F(BattleActionTest, ConditionsTakeByRankAndArmourAndAHeldOneCountsAsTaken) {
  struct Case {
    const char* name;
    bool onHero;  // Bo, of rank 2 (60 %); else the slime of the rank below
    uint8_t slimeRank;
    int32_t amuletResist;  // -1: no amulet
    int32_t held;          // condition held before, 0 none
    int32_t conditionId, chance;
    bool result, holds;
    const char* line;  // line 1 afterwards
  };
  // Chances above 100 take the dice out of the result. Bo's rank lets 60 % through: of 200 that
  // leaves 120, which is certain. An amulet resisting 100 % brings this to 0, and one resisting 50
  // % turns 400 into 240 and then 120, certain again. A condition already held counts as taken
  // even at rank 4 and chance 0.
  const Case cases[] = {
      {"rank 0 always", false, 0, -1, 0, kPoison, 100, true, true, "Slime turns poisoned."},
      {"rank 4 never", false, 4, -1, 0, kPoison, 100, false, false, ""},
      {"60 % of 200", true, 0, -1, 0, kPoison, 200, true, true, "Bo is poisoned."},
      {"armour resists all", true, 0, 100, 0, kPoison, 200, false, false, ""},
      {"half resisted of 400", true, 0, 50, 0, kPoison, 400, true, true, "Bo is poisoned."},
      {"already held", false, 4, -1, kPoison, kPoison, 0, true, true, "Slime is poisoned already."},
      {"pushed out by a stronger one", false, 0, -1, kStone, kPoison, 100, false, false, ""},
      {"death", false, 0, -1, 0, kDeath, 100, true, true, "Slime is defeated."},
  };
  for (const Case& c : cases) {
    setSlimeRank(c.conditionId, c.slimeRank);
    // In the cases marked -1 this value is stored too, but nobody wears the amulet, so it plays no
    // part.
    DbItem->GetByID(kAmulet).FConditionChance = c.amuletResist;
    start();
    TQelgUnitItem& target = c.onHero ? static_cast<TQelgUnitItem&>(hero(1)) : monster(0);
    if (c.amuletResist >= 0) hero(1).SetEquipmentRaw(kSlotAccessory, kAmulet);
    if (c.held) target.AddCondition(c.held);
    scene.FMessageLine = 1;
    bool result = false;
    act([&] { result = scene.InflictCondition(target, c.conditionId, c.chance); });
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(target.HasCondition(c.conditionId), c.holds) << c.name;
    EXPECT_EQ(lines()[1], c.line) << c.name;
    GameSystem->FScene = kSceneField;
  }
}

TEST_F(BattleActionTest, EachTurnAConditionHurtsNeverToDeathAndEndsWhenItsTurnsArePast) {
  struct Case {
    const char* name;
    std::vector<int32_t> held;
    int32_t hp;
    int ticks;
    int32_t hpAfter, mpAfter;
    bool poisoned, asleep;
    const char* line;
  };
  // Poison counts from the maximum HP, so it would also take 92 from a slime with 50 HP left, but
  // the loss stops at 1 HP. With sleep and poison held for two ticks, 900 less 184 gives 716 HP
  // and 50 less 6 gives 44 MP. The sleep ends on the second tick, yet the line shown is the
  // poison's.
  const Case cases[] = {
      // 10 % of 900 and 2 more; 3 MP.
      {"poison", {kPoison}, 900, 1, 808, 47, true, false, "Slime suffers."},
      {"poison never kills", {kPoison}, 50, 1, 1, 47, true, false, "Slime suffers."},
      {"sleep holds while its turn lasts", {kSleep}, 900, 1, 900, 50, false, true, ""},
      {"then ends", {kSleep}, 900, 2, 900, 50, false, false, "Slime is free of asleep."},
      // Only the top condition says that it ends.
      {"under a stronger one", {kSleep, kPoison}, 900, 2, 716, 44, true, false, "Slime suffers."},
  };
  for (const Case& c : cases) {
    start();
    TQelgMonsterItem& slime = monster(0);
    slime.FHp = c.hp;
    for (int32_t id : c.held) slime.AddCondition(id);
    for (int tick = 0; tick < c.ticks; ++tick) act([&] { scene.ConditionTick(slime); });
    EXPECT_EQ(slime.FHp, c.hpAfter) << c.name;
    EXPECT_EQ(slime.FMp, c.mpAfter) << c.name;
    EXPECT_EQ(slime.HasCondition(kPoison), c.poisoned) << c.name;
    EXPECT_EQ(slime.HasCondition(kSleep), c.asleep) << c.name;
    // An empty expectation means that the line is not checked, unlike in the test above, where it
    // must really be empty.
    if (*c.line) {
      EXPECT_EQ(lines()[0], c.line) << c.name;
    }
    GameSystem->FScene = kSceneField;
  }
}

// ---- skills ----

TEST_F(BattleActionTest, ASkillShowsItsTwoLinesPaysItsCostAndWritesItsEffectBelowThem) {
  start();
  // Aims at the second slime, so that the checks can tell the chosen target from the first one in
  // the group. The cost of 4 leaves 95 of 99 MP.
  useSkill(hero(0), kFire, TQelgUnitItem::kTargetMonster, 1);
  act([&] { scene.UseSkill(hero(0)); });
  EXPECT_EQ(lines()[0], "Ann casts Fire!");
  EXPECT_EQ(lines()[1], "Flames rise!");
  EXPECT_EQ(lines()[2], amount("Slime =", 100, " dmg"));
  EXPECT_EQ(hero(0).FMp, 95);
  EXPECT_EQ(monster(1).FHp, 800);
  EXPECT_EQ(monster(0).FHp, 900);
}

TEST_F(BattleActionTest, HelpingSkillsHealRaiseTheFallenAndMoveOffAFallenAlly) {
  struct Case {
    const char* name;
    int32_t skillId;
    bool boFallen;
    bool raiseHeals;  // Raise also affects HP
    int32_t annHp, boHp;
    const char* line;
  };
  // Half of 999 is rounded down to 499. The strings are split after \x01 because a hex escape
  // takes in all the hex digits that follow it: "\x010" would be a single character instead of
  // \x01 and a zero.
  const Case cases[] = {
      {"full health heals none and says so", kHeal, false, false, 999, 999,
       "Bo  HP- \x01"
       "0\x01 restored"},
      {"a heal meant for the fallen goes to the first living", kHeal, true, false, 999, 0,
       "Ann  HP- \x01"
       "0\x01 restored"},
      {"raised to half", kRaise, true, false, 999, 499, "Bo rises again."},
      {"raised to the skill's effect", kRaise, true, true, 999, 50, "Bo rises again."},
  };
  for (const Case& c : cases) {
    // Written for every case, false as well as true, because the database record outlives the
    // battle.
    DbSkill->GetByID(kRaise).FAffectHp = c.raiseHeals;
    start();
    if (c.boFallen) hero(1).AddCondition(kDeath);
    // Slot 1 is Bo in all cases. When he has fallen, Heal looks for the first living hero, which
    // is Ann, while Raise stays with him.
    useSkill(hero(0), c.skillId, TQelgUnitItem::kTargetHero, 1);
    act([&] { scene.UseSkill(hero(0)); });
    EXPECT_EQ(hero(0).FHp, c.annHp) << c.name;
    EXPECT_EQ(hero(1).FHp, c.boHp) << c.name;
    EXPECT_EQ(lines()[1], c.line) << c.name;
    GameSystem->FScene = kSceneField;
  }
}

TEST_F(BattleActionTest, SkillsThatDoNothingShowTheirFailureAndAnHpSkillThatFailsTriesNoMore) {
  struct Case {
    const char* name;
    int32_t skillId;
    int casts;
    int32_t attackMod;
    bool poisoned;
    const char* line;
  };
  // Weaken takes 40 a cast down to a floor of -100, half of the slime's attack of 200. Four casts
  // give -40, -80, -100 with just 20 of the third counting, and the fourth changes nothing, so it
  // shows the failure line.
  const Case cases[] = {
      {"lowered", kWeaken, 1, -40, false,
       "Slime  Attack- \x01"
       "40\x01 down"},
      {"at the floor", kWeaken, 4, -100, false, "Slime is unaffected."},
      {"a condition alone", kVenom, 1, 0, true, "Slime turns poisoned."},
      {"a drain of nothing poisons no one", kLeechSting, 1, 0, false, "Slime resists."},
  };
  for (const Case& c : cases) {
    setSlimeRank(kPoison, 0);
    start();
    useSkill(hero(0), c.skillId, TQelgUnitItem::kTargetMonster, 0);
    for (int cast = 0; cast < c.casts; ++cast) act([&] { scene.ApplySkill(hero(0)); }, 1);
    EXPECT_EQ(monster(0).FAttackMod, c.attackMod) << c.name;
    EXPECT_EQ(monster(0).HasCondition(kPoison), c.poisoned) << c.name;
    EXPECT_EQ(lines()[1], c.line) << c.name;
    GameSystem->FScene = kSceneField;
  }
}

TEST_F(BattleActionTest, DrainsTakeWhatTheyShowAndADefenderHalvesOnlyTheHp) {
  struct Case {
    const char* name;
    bool heroDrains;  // Ann from the slime, else the slime from Bo
    bool mp, defends;
    int32_t hpTaken, mpTaken;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"HP from a monster", true, false, false, 30, 0, amount("Slime  HP ?", 30, " drained")},
      {"HP from a defender", true, false, true, 15, 0, amount("Slime  HP ?", 15, " drained")},
      {"MP from a defender", true, true, true, 15, 30, amount("Slime  MP ?", 30, " drained")},
      {"HP from a hero", false, false, false, 30, 0, amount("Bo= HP ?", 30, " lost")},
      {"MP from a hero", false, true, false, 30, 30, amount("Bo =MP ?", 30, " lost")},
  };
  for (const Case& c : cases) {
    DbSkill->GetByID(kLeech).FAffectMp = c.mp;
    start();
    TQelgUnitItem& user = c.heroDrains ? static_cast<TQelgUnitItem&>(hero(0)) : monster(0);
    TQelgUnitItem& target = c.heroDrains ? static_cast<TQelgUnitItem&>(monster(0)) : hero(1);
    // The drainer starts well below its maximum HP and with no MP, so the whole gain fits and can
    // be compared with what the target lost.
    user.FHp = 100;
    user.FMp = 0;
    target.FAction.FKind = kActionBasic;
    target.FAction.FBasicType = c.defends ? kBasicDefend : kBasicAttack;
    const int32_t hp = target.FHp;
    const int32_t mp = target.FMp;
    useSkill(user, kLeech,
             c.heroDrains ? TQelgUnitItem::kTargetMonster : TQelgUnitItem::kTargetHero,
             c.heroDrains ? 0 : 1);
    act([&] { scene.ApplySkill(user); }, 1);
    EXPECT_EQ(hp - target.FHp, c.hpTaken) << c.name;
    EXPECT_EQ(user.FHp, 100 + c.hpTaken) << c.name;
    EXPECT_EQ(mp - target.FMp, c.mpTaken) << c.name;
    EXPECT_EQ(user.FMp, c.mpTaken) << c.name;
    EXPECT_EQ(lines()[1], c.line) << c.name;
    GameSystem->FScene = kSceneField;
  }
}

TEST_F(BattleActionTest, AnEvasiveSkillMissesAFarFasterTargetButNeverOneAsleep) {
  for (bool asleep : {false, true}) {
    DbMonster->GetByID(kSlime).FAgility = 9999;
    setSlimeRank(kPoison, 0);
    start();
    if (asleep) monster(0).AddCondition(kSleep);
    useSkill(hero(0), kSnare, TQelgUnitItem::kTargetMonster, 0);
    act([&] { scene.ApplySkill(hero(0)); }, 1);
    // The loop variable doubles as the expected result: the skill takes hold exactly when the
    // target sleeps, although its agility is 9999 in both rounds.
    EXPECT_EQ(monster(0).HasCondition(kPoison), asleep) << asleep;
    EXPECT_EQ(lines()[1], asleep ? "Slime turns poisoned." : "Slime dodges!") << asleep;
    EXPECT_EQ(world.played("SonrelPlaySoundEx").back() == "Evade", !asleep) << asleep;
    GameSystem->FScene = kSceneField;
  }
}

TEST_F(BattleActionTest, ASwitchSkillTurnsItsSwitchOnWithItsOwnSound) {
  start();
  useSkill(hero(0), kBeacon, TQelgUnitItem::kTargetNone, 0);
  act([&] { scene.ApplySkill(hero(0)); }, 1);
  EXPECT_TRUE(GameSystem->GetSwitch(8));
  EXPECT_EQ(world.played("SonrelPlaySoundEx").back(), "Horn");
}

// ---- items ----

TEST_F(BattleActionTest, ItemsShowTheirLineAndDoWhatTheirKindDoes) {
  struct Case {
    const char* name;
    int32_t itemId;
    uint8_t targetKind;
    bool boFallen;
    int32_t boHpBefore, boHpAfter, slimeHpAfter, annMpAfter, herbsAfter;
    const char* line0;
  };
  // Herb takes Bo from 100 to 150 HP and the stock of herbs from 3 to 2. Phoenix does nothing for
  // a living hero and brings a fallen one to 499, half of 999 rounded down. The scroll casts Fire
  // for its 100 damage, yet Ann keeps all 99 MP, so the skill's cost of 4 is not charged.
  const Case cases[] = {
      {"medicine heals and cures", kHerb, TQelgUnitItem::kTargetHero, false, 100, 150, 900, 99, 2,
       "Ann- Herb used"},
      {"medicine for the fallen leaves the living", kPhoenix, TQelgUnitItem::kTargetHero, false,
       100, 100, 900, 99, 3, "Ann- Phoenix used"},
      {"medicine for the fallen", kPhoenix, TQelgUnitItem::kTargetHero, true, 0, 499, 900, 99, 3,
       "Ann- Phoenix used"},
      {"a skill item with the skill's lines costs no MP", kScroll, TQelgUnitItem::kTargetMonster,
       false, 999, 999, 800, 99, 3, "Ann casts Fire!"},
      {"a switch item", kWhistle, TQelgUnitItem::kTargetNone, false, 999, 999, 900, 99, 3,
       "Ann- Whistle used"},
  };
  for (const Case& c : cases) {
    start();
    for (int32_t id : {kHerb, kPhoenix, kScroll, kWhistle}) GamePartyInfo->AddItem(id, 3);
    // The HP is set before the fall, and poison is added last, so that Herb has something to cure
    // and the cases without a cure can show that the poison stays.
    hero(1).FHp = c.boHpBefore;
    if (c.boFallen) hero(1).AddCondition(kDeath);
    hero(1).AddCondition(kPoison);
    // This local name hides the fixture's act(), which is why the call below goes through
    // world.act.
    TQelgUnitActItem& act = hero(0).FAction;
    act.FKind = kActionItem;
    act.FItemId = c.itemId;
    act.FTargetKind = c.targetKind;
    // Position 0 is the first slime and 1 is Bo. The whistle has no target, so the index does not
    // matter for it.
    act.FTargetIndex = c.targetKind == TQelgUnitItem::kTargetMonster ? 0 : 1;
    world.act([&] { scene.UseItem(hero(0)); });
    EXPECT_EQ(lines()[0], c.line0) << c.name;
    EXPECT_EQ(hero(1).FHp, c.boHpAfter) << c.name;
    EXPECT_EQ(monster(0).FHp, c.slimeHpAfter) << c.name;
    EXPECT_EQ(hero(0).FMp, c.annMpAfter) << c.name;
    EXPECT_EQ(GamePartyInfo->GetItemCount(kHerb), c.herbsAfter) << c.name;
    // A fallen hero holds no other condition.
    EXPECT_EQ(hero(1).HasCondition(kPoison), c.itemId != kHerb && !c.boFallen) << c.name;
    EXPECT_EQ(GameSystem->GetSwitch(9), c.itemId == kWhistle) << c.name;
    GameSystem->FScene = kSceneField;
  }
  // One use: the scroll is spent.
  EXPECT_EQ(GamePartyInfo->GetItemCount(kScroll), 3);
}

// ---- the turn ----

TEST_F(BattleActionTest, ATurnThatCanNoLongerBeTakenShowsNothingAndChangesNothing) {
  struct Case {
    const char* name;
    // Called after start(), because these functions change live units. They capture nothing and
    // reach the battle through globals and the fixture's static helpers, and they return the unit
    // whose turn is to be tried.
    std::function<TQelgUnitItem&()> prepare;
  };
  const std::vector<Case> cases = {
      {"a monster in the first strike",
       []() -> TQelgUnitItem& {
         BattleScene->FFirstStrike = true;
         monster(0).FAction = {.FKind = kActionBasic, .FTargetKind = 1, .FTargetIndex = 1};
         return monster(0);
       }},
      {"a hero who left the party",
       []() -> TQelgUnitItem& {
         hero(0).FAction = {.FKind = kActionBasic, .FTargetKind = 3, .FTargetIndex = 0};
         // The reference is taken before Ann is removed, since hero(0) would no longer name her
         // once she has left the party.
         TQelgUnitItem& ann = hero(0);
         GamePartyInfo->RemoveMember(kAnn);
         return ann;
       }},
      {"a skill it cannot pay for",
       []() -> TQelgUnitItem& {
         useSkill(hero(0), kFire, TQelgUnitItem::kTargetMonster, 0);
         // One less than Fire's cost of 4.
         hero(0).FMp = 3;
         return hero(0);
       }},
      {"an item the party no longer has",
       []() -> TQelgUnitItem& {
         hero(0).FAction = {.FKind = kActionItem, .FItemId = kHerb, .FTargetKind = 1};
         return hero(0);
       }},
      {"a slot past the party",
       []() -> TQelgUnitItem& {
         // The party of two fills positions 0 and 1, so 2 is the first one past its end.
         monster(0).FAction = {.FKind = kActionBasic, .FTargetKind = 1, .FTargetIndex = 2};
         return monster(0);
       }},
      {"a monster's skill that would not touch its ally",
       []() -> TQelgUnitItem& {
         // Raise cures death and has no HP effect, so on a living slime it would change nothing
         // and the turn is dropped.
         useSkill(monster(0), kRaise, TQelgUnitItem::kTargetMonster, 1);
         return monster(0);
       }},
  };
  for (const Case& c : cases) {
    start();
    // Taken before the case changes anything, so the comparison shows that the cancelled turn
    // wrote no line at all.
    const std::vector<std::string> before = lines();
    TQelgUnitItem& unit = c.prepare();
    act([&] { scene.ExecuteAction(unit); });
    EXPECT_EQ(lines(), before) << c.name;
    EXPECT_EQ(monster(0).FHp + monster(1).FHp, 1800) << c.name;
    // Looked up by hero id and not by party position, because one case removes Ann from the party
    // and her HP must still be counted.
    EXPECT_EQ(GamePlayer->GetHero(kAnn).FHp + GamePlayer->GetHero(kBo).FHp, 1998) << c.name;
    // The flag belongs to the scene and would hold back the monsters' turns in the cases that
    // follow.
    scene.FFirstStrike = false;
    GameSystem->FScene = kSceneField;
  }
}

TEST_F(BattleActionTest, AnActionTurnsItsSwitchesAndAnAutomaticHeroChoosesWhenItsTurnComes) {
  start();
  // Switch 4 starts on and 3 off, so each of the two changes could be seen if it took place.
  GameSystem->SetSwitch(4, 1);
  hero(0).FAction = {.FKind = kActionAuto, .FSwitchOnId = 3, .FSwitchOffId = 4};
  hero(0).SetEquipmentRaw(kSlotWeapon, kSureBlade);
  act([&] { scene.ExecuteAction(hero(0)); });
  EXPECT_EQ(lines()[0], "Ann attacks!");
  EXPECT_LT(monster(0).FHp + monster(1).FHp, 1800);
  // The automatic choice made its own record: the switches went with the old one.
  EXPECT_FALSE(GameSystem->GetSwitch(3));
  EXPECT_TRUE(GameSystem->GetSwitch(4));

  // The same pair of switches in an ordinary action, whose record is not replaced, so both are
  // turned this time.
  monster(0).FAction = {
      .FKind = kActionBasic, .FBasicType = kBasicDefend, .FSwitchOnId = 3, .FSwitchOffId = 4};
  act([&] { scene.ExecuteAction(monster(0)); });
  EXPECT_EQ(lines()[0], "Slime defends.");
  EXPECT_TRUE(GameSystem->GetSwitch(3));
  EXPECT_FALSE(GameSystem->GetSwitch(4));
}

TEST_F(BattleActionTest, TheBasicActionsOfAMonster) {
  struct Case {
    const char* name;
    uint8_t basic;
    const char* line0;
    bool present;
    const char* sound;  // the last played, "" for none expected
  };
  // Fleeing and exploding both take the slime off the field, and the last sound tells them apart:
  // the escape sound for one, a hero being hurt for the other. Charging is the one case that
  // leaves the charge flag set.
  const Case cases[] = {
      {"observe", kBasicObserve, "Slime watches.", true, ""},
      {"charge", kBasicCharge, "Slime charges up.", true, ""},
      {"flee", kBasicEscape, "Slime runs away.", false, "Escape"},
      {"self-destruct", kBasicSelfDestruct, "Slime explodes!", false, "Hurt"},
  };
  for (const Case& c : cases) {
    start();
    monster(0).FAction = {.FKind = kActionBasic, .FBasicType = c.basic, .FTargetKind = 2};
    act([&] { scene.ExecuteAction(monster(0)); });
    EXPECT_EQ(lines()[0], c.line0) << c.name;
    EXPECT_EQ(monster(0).FPresent != 0, c.present) << c.name;
    EXPECT_EQ(monster(0).FCharged != 0, c.basic == kBasicCharge) << c.name;
    if (*c.sound) {
      EXPECT_EQ(world.played("SonrelPlaySoundEx").back(), c.sound) << c.name;
    }
    // The blast hurts every living hero: 200 less half of a defence of 1.
    const int32_t lost = 1998 - hero(0).FHp - hero(1).FHp;
    // Each hero loses about 200 moved by at most a fifth, so 160 to 240, and two of them are hit.
    // The blast uses the whole attack, where an ordinary blow starts from half of it.
    if (c.basic == kBasicSelfDestruct) {
      EXPECT_GE(lost, 2 * 160) << c.name;
      EXPECT_LE(lost, 2 * 240) << c.name;
    } else {
      EXPECT_EQ(lost, 0) << c.name;
    }
    GameSystem->FScene = kSceneField;
  }
}

TEST_F(BattleActionTest, AMonsterTransformsUnderItsOldName) {
  start();
  // The bat's maximum of 40 HP is far below the slime's 900, so the HP checked at the end shows
  // that the new record's limit applies, while the message still carries the name from before the
  // change.
  monster(0).FAction = {.FKind = kActionTransform, .FTransformId = kBat};
  act([&] { scene.ExecuteAction(monster(0)); });
  EXPECT_EQ(lines()[0], "Slime changes!");
  EXPECT_EQ(monster(0).GetName(), "Bat");
  EXPECT_EQ(monster(0).FHp, 40);
}

}  // namespace
