// Whole battles through the real scene on the headless device, fought with keys: a victory,
// an escape, defeats, a battle event at its condition, and the pictures of a skill choice and
// of an action's message over the monsters.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "builder/ScriptBuilder.h"
#include "data/QD_Item.h"
#include "data/QD_MonGroup.h"
#include "data/QD_Monster.h"
#include "data/QD_Player.h"
#include "data/QD_Skill.h"
#include "media/CaldraDraw.h"
#include "scenes/battle/QS_Battle.h"
#include "state/QGD_System.h"
#include "state/Random.h"
#include "state/actors/QGD_Monster.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/actors/QGD_Player.h"
#include "tests/fixtures/GoldenPicture.h"
#include "tests/scenes/BattleWorld.h"

namespace {

using platform::Key;

constexpr int32_t kAnn = 1;
constexpr int32_t kSlime = 1;
constexpr int32_t kGroup = 1;
constexpr int32_t kHerb = 1;
constexpr int32_t kBlade = 2;  // never misses

// Fight, attack, the first monster.
const std::vector<Key> kAttackFirstMonster = {Key::Return, Key::Return, Key::Return};

class BattleEndToEndTest : public ::testing::Test {
 protected:
  BattleEndToEndTest() {
    world.setHero(kAnn, "Ann", 50);
    // Blows of a known size: no critical hits.
    DbPlayer->GetByID(kAnn).FCritical = 0;
    for (int32_t level = 1; level <= TQelPlayerItem::kMaxLevel; ++level)
      DbPlayer->GetByID(kAnn).SetParam(2, level, 64);
    world.addMonster(kSlime, {"Slime", 100, 10, 40, 25});
    DbMonster->GetByID(kSlime).FDefense = 1;
    world.setGroup(kGroup, {kSlime});
    TQelItemItem& blade = *DbItem->GetOrAdd(kBlade);
    blade.FKind = TQelItemItem::kWeapon;
    blade.FHitRate = 100;
    RandomSeed(5);
  }
  // The battle set up with Ann alone, her blade in hand.
  void prepare() {
    world.prepare({kAnn}, kGroup);
    GamePlayer->GetHero(kAnn).SetEquipmentRaw(kSlotWeapon, kBlade);
  }
  // The battle's result cell, read after the battle.
  void watchResult() { scene.FResultCell = anchor.CellAt(0); }

  scenetest::BattleWorld world;
  TQelBattleScene& scene = world.scene();
  std::vector<uint8_t> branch = std::vector<uint8_t>(1, 0xEE);
  TResultCellAnchor anchor{branch};
};

TEST_F(BattleEndToEndTest, AVictoryWonWithBlowsLevelsTheHeroUpAndGivesGoldAndADrop) {
  DbMonster->GetByID(kSlime).FMaxHp = 20;
  DbMonster->GetByID(kSlime).FDropItem = kHerb;
  DbItem->GetByID(kHerb).FName = "Herb";
  prepare();
  watchResult();
  world.press(kAttackFirstMonster);
  // The pages of the rewards and of the level.
  world.press({Key::Return, Key::Return, Key::Return});
  world.fight();
  EXPECT_EQ(branch[0], ResultByte(TBattleResult::kVictory));
  EXPECT_EQ(GameSystem->FScene, kSceneField);
  TQelgPlayerItem& ann = GamePlayer->GetHero(kAnn);
  EXPECT_EQ(ann.GetExp(), 40);
  EXPECT_EQ(ann.GetLevel(), 2);
  EXPECT_EQ(GamePartyInfo->FGold, 25);
  EXPECT_EQ(GamePartyInfo->GetItemCount(kHerb), 1);
  EXPECT_EQ(GamePartyInfo->FVictories, 1);
  const std::vector<std::string> sounds = world.played("SonrelPlaySoundEx");
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "Felled"), sounds.end());
}

TEST_F(BattleEndToEndTest, AnEscapeFailsOnceWhileTheMonsterActsThenSucceeds) {
  // Equal speeds: a chance of one in two, then 60 % after the failure.
  DbMonster->GetByID(kSlime).FAgility = 50;
  prepare();
  watchResult();
  world.fightUntilAsked();
  EXPECT_EQ(scene.FEscapeChance, 50);
  int failures = 0;
  while (GameSystem->FScene == kSceneBattle && failures < 5) {
    world.press({Key::Up, Key::Return});
    world.fightUntilAsked();
    if (GameSystem->FScene == kSceneBattle) {
      ++failures;
      EXPECT_EQ(scene.FEscapeChance, 50 + 10 * failures);
    }
  }
  // With this seed the first try fails and the second gets away.
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(GamePartyInfo->FTurns, 1);
  EXPECT_EQ(branch[0], ResultByte(TBattleResult::kEscape));
  EXPECT_EQ(GamePartyInfo->FEscapes, 1);
  const std::vector<std::string> sounds = world.played("SonrelPlaySoundEx");
  // The slime's turn after the failure: its blow, then the flight.
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "Blow"), sounds.end());
  EXPECT_EQ(sounds.back(), "Escape");
}

TEST_F(BattleEndToEndTest, ADefeatEndsInTheGameOverOrWhereItIsAllowedBackOnTheField) {
  struct Case {
    bool allowed;
    uint8_t scene;
    int32_t defeats;
  };
  DbMonster->GetByID(kSlime).FMaxHp = 900;
  DbMonster->GetByID(kSlime).FAttack = 400;
  for (const Case c : {Case{false, kSceneGameOver, 0}, Case{true, kSceneField, 1}}) {
    world.prepare({kAnn}, kGroup);
    scene.FDefeatAllowed = c.allowed;
    GameSystem->FMusicBeforeBattle.FName = "Village";
    watchResult();
    // Ann strikes and is felled in the same turn, or in the next should the slime miss; the
    // last key closes the defeat's page.
    for (int turn = 0; turn < 4; ++turn) world.press(kAttackFirstMonster);
    world.fight();
    EXPECT_EQ(GameSystem->FScene, c.scene) << c.allowed;
    EXPECT_EQ(branch[0], ResultByte(TBattleResult::kDefeat)) << c.allowed;
    EXPECT_EQ(GamePartyInfo->FDefeats, c.defeats) << c.allowed;
    EXPECT_TRUE(GamePlayer->GetHero(kAnn).HasCondition(1)) << c.allowed;
    EXPECT_EQ(world.played("SonrelPlayMusic").back(), c.allowed ? "Village" : "Lament")
        << c.allowed;
    branch[0] = 0xEE;
  }
}

TEST_F(BattleEndToEndTest, ABattleEventStartsOnceTheMonsterIsDownToHalfItsHp) {
  TQelBattleEventPageItem& page = *DbMonGroup->GetByID(kGroup).FPages.GetOrAdd(1);
  page.FTrigger.FFlags = TQelBattleEventTrigger::kMonsterHp;
  page.FTrigger.FMonster = 0;
  page.FTrigger.FMonsterHpMin = 0;
  page.FTrigger.FMonsterHpMax = 50;
  page.FScript.Assign(builder::Script({{10220, 0, {0, 5, 0, 0, 0, 7}}}));
  prepare();
  world.fightUntilAsked();
  TQelgMonsterItem& slime = GameMonster->GetMember(0);
  // A blow of 32, give or take 6: the first leaves more than half, the second less.
  int turns = 0;
  while (slime.FHp * 2 > slime.GetMaxHp() && turns < 6) {
    EXPECT_EQ(GameSystem->GetVariable(5), 0) << slime.FHp;
    world.press(kAttackFirstMonster);
    world.fightUntilAsked();
    ++turns;
  }
  ASSERT_GT(slime.FHp, 0);
  EXPECT_GE(turns, 2);
  EXPECT_EQ(GameSystem->GetVariable(5), 7) << slime.FHp;
}

// ---- pictures ----

class BattleEndToEndPictureTest : public BattleEndToEndTest {
 protected:
  BattleEndToEndPictureTest() {
    world.addMonster(2, {"Bat", 40, 30});
    world.setGroup(kGroup, {kSlime, 2, kSlime});
    TQelSkillItem& fire = *DbSkill->GetOrAdd(1);
    fire.FName = "Fire";
    fire.FDescription = "Burns one foe.";
    fire.FMpCost = 4;
    TQelSkillItem& heal = *DbSkill->GetOrAdd(2);
    heal.FName = "Heal";
    heal.FMpCost = 3;
    heal.FScope = 3;
    prepare();
    GamePlayer->GetHero(kAnn).LearnSkill(1);
    GamePlayer->GetHero(kAnn).LearnSkill(2);
  }
  static std::string golden(const std::string& name) {
    return fixtures::compareWithGolden(*GameDraw->FBoard, name,
                                       "tests/scenes/golden/" + name + ".png");
  }
};

TEST_F(BattleEndToEndPictureTest, ChoosingASkill) {
  // Fight, then the skill command: the list over the monsters.
  world.press({Key::Return, Key::Down, Key::Return});
  world.fightUntilAsked();
  EXPECT_EQ(golden("battle-skill-choice"), "");
}

TEST_F(BattleEndToEndPictureTest, AnAttacksMessageOverTheMonsters) {
  world.fightUntilAsked();
  // The turn starts as the last command starts it; Ann's blow on the bat is shown whole.
  TQelgPlayerItem& ann = *GamePartyInfo->GetMember(0);
  ann.FAction = {
      .FKind = kActionBasic, .FTargetKind = TQelgUnitItem::kTargetMonster, .FTargetIndex = 1};
  scene.StartTurn();
  world.act([&] { scene.ExecuteAction(ann); });
  EXPECT_EQ(scene.FMessageWindow->FLines[0], "Ann attacks!");
  EXPECT_EQ(golden("battle-action-message"), "");
}

}  // namespace
