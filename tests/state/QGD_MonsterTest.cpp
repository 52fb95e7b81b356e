/*
 * Checks the enemy troop of a battle: how it is built from a monster group, how its members are
 * drawn, flash, fade and blink, how battle animations are timed, and how a monster picks its
 * action. The tests write database records first and then call SetupTroop on the global
 * GameMonster, mostly through the helper troop. Later steps go through Update, Draw or
 * ChooseAction, and the results are read from the members' fields. The random generator is seeded
 * for each test, so the statistical checks repeat exactly.
 */
#include "state/actors/QGD_Monster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "builder/DatabaseBuilder.h"
#include "builder/ImageWriter.h"
#include "data/QD_Animation.h"
#include "data/QD_MonGroup.h"
#include "data/QD_Monster.h"
#include "data/QD_Skill.h"
#include "data/QD_Status.h"
#include "media/CaldraBoard.h"
#include "state/QGD_System.h"
#include "state/Random.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/actors/QGD_Player.h"
#include "state/world/QGD_Screen.h"
#include "tests/fixtures/GameBuilder.h"
#include "tests/fixtures/GameState.h"
#include "tests/fixtures/RecordBytes.h"
#include "tests/fixtures/RecordingSonrel.h"

namespace {

// One entry of a monster group. Hidden entries join the troop but are not present.
struct Placement {
  int32_t monster;
  int32_t x;
  int32_t y;
  bool hidden = false;
};

// One entry of a monster's action pattern, with defaults that give a basic action without a
// condition. The tests fill it with designated initializers, which must follow the order of the
// fields here.
struct Act {
  uint8_t kind = 0;
  uint8_t basic = 0;
  int32_t skill = 1;
  uint8_t condition = 0;
  int32_t a = 0;
  int32_t b = 0;
  int32_t priority = 50;
};

// Gives each test a fresh database and game state in a battle scene. Condition 1 is the one the
// tests use to take a battler out as dead; 2 to 4 are defined in the constructor.
class MonsterTest : public ::testing::Test {
 protected:
  MonsterTest() {
    DbStatus->GetOrAdd(2);                    // a plain condition that does not stop acting
    DbStatus->GetOrAdd(3)->FRestriction = 2;  // attacks a random enemy
    DbStatus->GetOrAdd(4)->FRestriction = 3;  // attacks a random ally
    DbMonster->GetOrAdd(2);
    DbPlayer->GetOrAdd(2);
    // The state is reset once the records above exist, and the scene is set afterwards so that the
    // reset cannot overwrite it.
    state.resetState();
    GameSystem->FScene = kSceneBattle;
    RandomSeed(7);
  }

  static TQelMonsterItem& monsterData(int32_t id) { return *DbMonster->GetOrAdd(id); }

  static void setActs(int32_t id, const std::vector<Act>& acts) {
    TQelMonsterAct& list = monsterData(id).FActs;
    // Emptying the list first lets a test call this in a loop: each call replaces the pattern
    // instead of adding to it.
    list.Clear();
    for (const Act& act : acts) {
      TQelMonsterActItem& item = *list.AddNew();
      item.FKind = act.kind;
      item.FBasic = act.basic;
      item.FSkill = act.skill;
      item.FCondition = act.condition;
      item.FConditionA = act.a;
      item.FConditionB = act.b;
      item.FPriority = act.priority;
    }
  }

  static void setGroup(int32_t id, const std::vector<Placement>& placements) {
    TQelMonGroupMonster& list = DbMonGroup->GetOrAdd(id)->FMonsters;
    list.Clear();
    for (const Placement& p : placements) {
      TQelMonGroupMonsterItem& item = *list.AddNew();
      item.FMonster = p.monster;
      item.FX = p.x;
      item.FY = p.y;
      item.FHidden = p.hidden;
    }
  }

  // A troop of the given monsters, each at its own place.
  static TQelgMonster& troop(const std::vector<int32_t>& monsters) {
    std::vector<Placement> placements;
    for (size_t i = 0; i < monsters.size(); ++i) {
      placements.push_back({monsters[i], 40 + 60 * static_cast<int32_t>(i), 100});
    }
    setGroup(1, placements);
    // Group 1 is overwritten and the global troop is set up again on each call, so HP and MP start
    // from the database once more. Tests take new member references after calling it and change HP
    // only then.
    GameMonster->SetupTroop(1);
    return *GameMonster;
  }

  // How often each action of the pattern is chosen over many turns.
  static std::vector<int32_t> choices(TQelgMonsterItem& monster, int32_t turns) {
    const TQelMonsterAct& acts = monster.GetData().FActs;
    std::vector<int32_t> counts(acts.Count() + 1, 0);
    for (int32_t turn = 0; turn < turns; ++turn) {
      monster.ChooseAction();
      int32_t chosen = acts.Count();
      for (int32_t i = 0; i < acts.Count(); ++i) {
        const TQelMonsterActItem& act = *acts.ItemAt(i);
        if (monster.FAction.FKind == act.FKind && monster.FAction.FBasicType == act.FBasic) {
          chosen = i;
        }
      }
      ++counts[chosen];
    }
    return counts;
  }

  // Members are constructed in this order before the fixture's constructor body runs, and
  // destroyed in the reverse order, so the state goes before the game data.
  fixtures::GameBuilder game;
  fixtures::GameState state;
};

// A sheet of one colour, as a loaded battler image would be.
void paint(TCaldraSheet& sheet, int32_t size, uint8_t red) {
  sheet.SetSize(size, size);
  sheet.SetPaletteEntry(1, red, 0, 0);
  sheet.UpdatePalette();
  sheet.FillRect(sheet.GetBounds(), 1);
}

// Members keep the order of the group, not of the monster ids, and FID is the index plus 1. The
// hidden second monster gets its HP and MP like the other but counts neither as alive nor in
// GetLivingCount.
TEST_F(MonsterTest, TroopTakesPlacementsInOrderWithHiddenMonstersAbsent) {
  monsterData(1).FMaxHp = 120;
  monsterData(1).FMaxMp = 30;
  monsterData(2).FMaxHp = 50;
  setGroup(3, {{2, 60, 90}, {1, 200, 110, true}});
  GameMonster->SetupTroop(3);

  ASSERT_EQ(GameMonster->Count(), 2);
  EXPECT_EQ(GameMonster->FGroupId, 3);
  TQelgMonsterItem& first = GameMonster->GetMember(0);
  TQelgMonsterItem& second = GameMonster->GetMember(1);
  EXPECT_EQ(first.FID, 1);
  EXPECT_EQ(first.FMonsterId, 2);
  EXPECT_EQ(first.FHp, 50);
  EXPECT_EQ(first.FScreenX, 60);
  EXPECT_EQ(first.FScreenY, 90);
  EXPECT_TRUE(first.FPresent);
  EXPECT_EQ(second.FHp, 120);
  EXPECT_EQ(second.FMp, 30);
  EXPECT_FALSE(second.FPresent);
  EXPECT_FALSE(second.IsAlive());
  EXPECT_EQ(GameMonster->GetLivingCount(), 1);
}

TEST_F(MonsterTest, BattlerImageIsLoadedHueTurnedOrLeftEmptyWhenMissing) {
  game.writeFile("Monster\\Slime.png",
                 builder::encodePng(builder::makeIndexed(24, 16, {{0, 0, 0}, {200, 40, 40}},
                                                         [](int x, int) { return x % 2; })));
  monsterData(1).FGraphicName = "Slime";
  monsterData(2).FGraphicName = "Slime";
  monsterData(2).FHue = 120;
  setGroup(1, {{1, 50, 50}, {2, 100, 50}, {3, 150, 50}});
  // No file of this name was written. Such a monster must still join the troop, with a sheet of
  // width 0.
  DbMonster->GetOrAdd(3)->FGraphicName = "Missing";
  GameMonster->SetupTroop(1);

  const TCaldraSheet& plain = GameMonster->GetMember(0).FSheet;
  const TCaldraSheet& turned = GameMonster->GetMember(1).FSheet;
  EXPECT_EQ(plain.FWidth, 24);
  EXPECT_EQ(plain.FHeight, 16);
  EXPECT_TRUE(plain.FTransparent);
  EXPECT_EQ(plain.FPalette[1].Red, 200);
  EXPECT_NE(turned.FColors[1], plain.FColors[1]);
  EXPECT_EQ(GameMonster->GetMember(2).FSheet.FWidth, 0);
  // The key is the bottom edge: y plus half the height, 50 + 16 / 2 = 58.
  EXPECT_EQ(GameMonster->GetMember(0).GetDrawOrderKey(), 50 + 8);
}

TEST_F(MonsterTest, TroopDrawsEqualBottomsWithTheLowerIndexOnTop) {
  TQelgMonster& monsters = troop({1, 1});
  // Both sheets now cover the same place, and both bottoms lie at 100 + 4, so only the tie rule
  // decides which one shows.
  monsters.GetMember(1).FScreenX = monsters.GetMember(0).FScreenX;
  paint(monsters.GetMember(0).FSheet, 8, 255);
  paint(monsters.GetMember(1).FSheet, 8, 128);
  TCaldraBoard board;
  board.SetSize(320, 240);
  monsters.Draw(board);
  const uint16_t pixel = board.ScanLine(100)[monsters.GetMember(0).FScreenX];
  // The top five bits of the 16-bit pixel are red. The lower index was painted with 255 and gives
  // the full 31; the other one's 128 stays well below it.
  EXPECT_EQ(pixel >> 11, 31);

  // Vanishing moves member 1 behind every standing monster in the drawing order, so it is painted
  // last and covers member 0.
  monsters.GetMember(1).StartVanish();
  board.Clear();
  monsters.Draw(board);
  EXPECT_LT(board.ScanLine(100)[monsters.GetMember(0).FScreenX] >> 11, 31);
}

TEST_F(MonsterTest, AnimationFlashesItsTargetAndTheScreen) {
  TQelAnimationItem& animation = *DbAnimation->GetOrAdd(1);
  animation.FPatterns.Clear();
  for (int i = 0; i < 4; ++i) animation.FPatterns.AddNew();
  animation.FTimings.Clear();
  TQelAnimationTimingItem& hit = *animation.FTimings.AddNew();
  // Timing frames count from 1 and a frame lasts two updates: frame 1 starts with the first
  // update, frame 2 with the third.
  hit.FFrame = 1;
  hit.FFlash = TQelAnimationTimingItem::kTargetFlash;
  hit.FRed = 31;
  hit.FGreen = hit.FBlue = 0;
  hit.FStrength = 30;
  TQelAnimationTimingItem& screen = *animation.FTimings.AddNew();
  screen.FFrame = 2;
  screen.FFlash = TQelAnimationTimingItem::kScreenFlash;
  screen.FStrength = 12;
  TQelgMonster& monsters = troop({1, 1});

  monsters.StartAnimation(1, 1);
  monsters.Update();
  EXPECT_EQ(monsters.GetMember(1).FFlashRed, 31);
  EXPECT_EQ(monsters.GetMember(1).FFlashStrength, 31);  // 7/6 of 30, capped
  EXPECT_EQ(monsters.GetMember(0).FFlashStrength, 0);
  monsters.Update();  // frame 1
  monsters.Update();
  EXPECT_EQ(monsters.GetMember(1).FFlashStrength, 30);
  // The screen flash also starts at 7/6 of its strength, 12 * 7 / 6 = 14, while the target's flash
  // has come down from the cap to its plain 30.
  EXPECT_EQ(GameScreen->FFlashLevel, 14);

  // Aimed at nothing drawn, the animation lasts only as long as its flashes.
  monsters.StartAnimation(1, -2);
  int32_t updates = 0;
  // The limit of 100 turns an animation that never ends into a failed count instead of a hanging
  // test.
  while (monsters.FAnimationPlaying && updates < 100) {
    monsters.Update();
    ++updates;
  }
  // Four patterns would take 8 updates. Without a target only the flashes count, and the last one
  // is on frame 2, so 2 * 2 = 4 updates are enough.
  EXPECT_EQ(updates, 4);
}

// Indices are checked against the current number of members, so after Clear even index 0 is
// refused.
TEST_F(MonsterTest, MemberOutsideTroopIsRefused) {
  troop({1});
  EXPECT_EQ(fixtures::raisedMessage([] { GameMonster->GetMember(1); }), "Invalid Monster Chara");
  EXPECT_EQ(fixtures::raisedMessage([] { GameMonster->GetMember(-1); }), "Invalid Monster Chara");
  GameMonster->Clear();
  EXPECT_EQ(fixtures::raisedMessage([] { GameMonster->GetMember(0); }), "Invalid Monster Chara");
  EXPECT_EQ(GameMonster->FGroupId, 0);
}

TEST_F(MonsterTest, BattlerAnswersComeFromTheDatabaseMonster) {
  TQelMonsterItem& data = monsterData(1);
  data.FName = "Slime";
  data.FAttack = 33;
  data.FCritical = 1;
  data.FCriticalChance = 8;
  data.FMiss = 1;
  data.SetAttributeCount(2);
  data.FAttributeRanks.Set(2, 4);
  TQelgMonsterItem& monster = troop({1}).GetMember(0);

  EXPECT_EQ(monster.GetName(), "Slime");
  EXPECT_EQ(monster.GetBaseAttack(), 33);
  // The chance value means one hit in so many: 100 / 8 = 12.5 percent.
  EXPECT_DOUBLE_EQ(monster.GetCriticalRate(), 12.5);
  EXPECT_EQ(monster.GetHitRate(), 70);
  // Attribute ids count from 1. Only the rank of attribute 2 was set; attribute 1 answers 2, and
  // condition 5, for which nothing was set, answers 1.
  EXPECT_EQ(monster.GetAttributeRank(2), 4);
  EXPECT_EQ(monster.GetAttributeRank(1), 2);
  EXPECT_EQ(monster.GetConditionRank(5), 1);
  EXPECT_TRUE(monster.IsMonster());
  EXPECT_TRUE(monster.IsSameSide(monster));
  EXPECT_FALSE(monster.IsSameSide(GamePlayer->GetHero(1)));

  // The record is changed after the troop was set up and the answers follow, so they are read from
  // the database at each call and not copied into the member. With FCritical off, the chance of 8
  // no longer matters.
  data.FMiss = 0;
  data.FCritical = 0;
  EXPECT_EQ(monster.GetHitRate(), 90);
  EXPECT_EQ(monster.GetCriticalRate(), 0);
}

// A chance value of 0 would divide by zero: the monster lands no critical hits.
TEST_F(MonsterTest, CriticalChanceOfZeroGivesNoCriticals) {
  monsterData(1).FCritical = 1;
  monsterData(1).FCriticalChance = 0;
  EXPECT_EQ(troop({1}).GetMember(0).GetCriticalRate(), 0);
}

TEST_F(MonsterTest, TransformKeepsLowerHpRaisesMpAndFlashesWhite) {
  monsterData(1).FMaxHp = 100;
  monsterData(1).FMaxMp = 10;
  monsterData(2).FMaxHp = 40;
  monsterData(2).FMaxMp = 60;
  TQelgMonsterItem& monster = troop({1}).GetMember(0);
  monster.FHp = 70;
  monster.FMp = 5;
  monster.AddCondition(2);

  // HP becomes the smaller of the current value and the new maximum, 70 and 40 giving 40; MP
  // becomes the larger of the two, 5 and 60 giving 60. Conditions stay.
  monster.Transform(2);
  EXPECT_EQ(monster.FMonsterId, 2);
  EXPECT_EQ(monster.FHp, 40);
  EXPECT_EQ(monster.FMp, 60);
  EXPECT_TRUE(monster.HasCondition(2));
  EXPECT_EQ(monster.FFlashRed, 31);
  EXPECT_EQ(monster.FFlashStrength, 31);
  EXPECT_EQ(monster.FFlashFrames, 20);

  // The way back shows the other side of both rules: HP of 10 is not raised to 100, and MP of 80
  // is kept although the new maximum is only 10.
  monster.FHp = 10;
  monster.FMp = 80;
  monster.Transform(1);
  EXPECT_EQ(monster.FHp, 10);
  EXPECT_EQ(monster.FMp, 80);
}

TEST_F(MonsterTest, FlashFadesToZeroOnItsLastFrame) {
  TQelgMonsterItem& monster = troop({1}).GetMember(0);
  monster.SetFlash(31, 0, 0, 31, 4);
  std::vector<double> strengths;
  for (int i = 0; i < 5; ++i) {
    GameMonster->Update();
    strengths.push_back(monster.FFlashStrength);
  }
  // Each update takes off the same share, 31 / 4 = 7.75, so the fourth reaches 0 and the fifth
  // stays there. These values are exact in binary, which allows comparing the doubles for
  // equality.
  EXPECT_EQ(strengths, (std::vector<double>{23.25, 15.5, 7.75, 0, 0}));
}

TEST_F(MonsterTest, DeathFadeAndVanishSetOpacityAndZoomOrder) {
  TQelgMonsterItem& monster = troop({1}).GetMember(0);
  monster.FSheet.SetSize(8, 8);
  TCaldraBoard board;
  board.SetSize(320, 240);

  monster.FHp = 0;
  monster.StartDeathFade();
  EXPECT_TRUE(monster.IsDrawn());
  std::vector<int32_t> fade;
  // The loop updates before it draws, so the first opacity belongs to 35 frames left: 35 * 7 =
  // 245. With one frame left it is 7, and the 36th update ends the fade and the loop.
  while (monster.IsDrawn()) {
    GameMonster->Update();
    monster.Draw(board);
    fade.push_back(monster.FSheet.FOpacity);
  }
  ASSERT_EQ(fade.size(), 36u);
  EXPECT_EQ(fade[0], 245);
  EXPECT_EQ(fade[34], 7);

  monster.FHp = 5;
  monster.StartVanish();
  // Bottom edge 100 + 8 / 2, plus 1000 for a vanishing monster, which puts it after the standing
  // ones in the drawing order.
  EXPECT_EQ(monster.GetDrawOrderKey(), 100 + 4 + 1000);
  monster.Draw(board);
  EXPECT_EQ(monster.FSheet.FOpacity, 240);
  // The flag is read while drawing, so it works on a troop already set up. It scales the vanishing
  // opacity: 240 * 160 / 255 is 150 in whole numbers.
  monsterData(1).FTransparent = 1;
  monster.Draw(board);
  EXPECT_EQ(monster.FSheet.FOpacity, 240 * 160 / 255);
}

TEST_F(MonsterTest, BlinkingShowsFiveFramesOutOfTen) {
  TQelgMonsterItem& monster = troop({1}).GetMember(0);
  monster.FSheet.SetSize(4, 4);
  monster.FSheet.SetPaletteEntry(1, 255, 255, 255);
  monster.FSheet.UpdatePalette();
  monster.FSheet.FillRect(monster.FSheet.GetBounds(), 1);
  TCaldraBoard board;
  board.SetSize(320, 240);

  monster.SetBlink(20);
  std::vector<bool> shown;
  for (int frame = 0; frame < 10; ++frame) {
    // Without clearing, the pixel of a shown frame would remain on the board and hidden frames
    // would look shown. Drawing comes before Update, so the first entry is taken at blink frame
    // 20.
    board.Clear();
    monster.Draw(board);
    shown.push_back(board.ScanLine(100)[40] != 0);
    GameMonster->Update();
  }
  // Blink frames 20, 19 ... 11: mod 10 is 0, 9, 8 ... 1.
  EXPECT_EQ(shown,
            (std::vector<bool>{true, false, false, false, false, false, true, true, true, true}));
}

// Smaller keys are painted first and therefore lie lowest. std::sort does not keep the order of
// equal elements, so the comparison itself must put index 2 before index 0 for them to tie at 150
// in a fixed order.
TEST_F(MonsterTest, DrawOrderByBottomEdgeWithTiesPuttingTheLowerIndexOnTop) {
  std::vector<TMonsterOrder> order{{0, 150}, {1, 120}, {2, 150}, {3, 1120}};
  std::sort(order.begin(), order.end(), CompareMonsterOrder);
  std::vector<int32_t> indices;
  for (const TMonsterOrder& entry : order) indices.push_back(entry.FIndex);
  EXPECT_EQ(indices, (std::vector<int32_t>{1, 2, 0, 3}));
}

TEST_F(MonsterTest, AnimationOfTenFramesEndsAtCounterTwenty) {
  TQelAnimationItem& animation = *DbAnimation->GetOrAdd(1);
  animation.FPatterns.Clear();
  for (int i = 0; i < 10; ++i) animation.FPatterns.AddNew();
  troop({1, 1});
  fixtures::RecordingSonrel sonrel;

  GameMonster->StartAnimation(1, 0);
  int32_t updates = 0;
  while (GameMonster->FAnimationPlaying && updates < 100) {
    GameMonster->Update();
    ++updates;
  }
  // Two updates for each of the 10 patterns. The counter stays at 20 after the end.
  EXPECT_EQ(updates, 20);
  EXPECT_EQ(GameMonster->FAnimationCounter, 20);
}

TEST_F(MonsterTest, PauseWithoutAnimationPlaysTheEnemyAttackSoundOnce) {
  troop({1});
  TQelSound sound;
  sound.FName = "bite";
  GameSystem->SetEnemyAttackSound(sound);
  fixtures::RecordingSonrel sonrel;

  // Animation 0 stands for no animation: the troop still waits 20 updates, so the pause keeps its
  // length, and the enemy attack sound is played in its place.
  GameMonster->StartAnimation(0, 0);
  int32_t updates = 0;
  while (GameMonster->FAnimationPlaying && updates < 100) {
    GameMonster->Update();
    ++updates;
  }
  EXPECT_EQ(updates, 20);
  const std::vector<std::string> calls = sonrel.commands();
  // Other commands may be recorded as well, so only those that begin with the play command and
  // name this sound are counted.
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& call) {
                            return call.find("SonrelPlaySoundEx") == 0 &&
                                   call.find("bite") != std::string::npos;
                          }),
            1);
}

TEST_F(MonsterTest, AverageAgilityCountsEveryMonster) {
  monsterData(1).FAgility = 10;
  monsterData(2).FAgility = 21;
  TQelgMonster& monsters = troop({1, 2});
  monsters.GetMember(1).FHp = 0;
  // The monster without HP is included: (10 + 21) / 2 is 15 in whole numbers. An empty troop
  // answers 1 rather than dividing by zero.
  EXPECT_EQ(monsters.GetAverageAgility(), 15);
  GameMonster->Clear();
  EXPECT_EQ(GameMonster->GetAverageAgility(), 1);
}

// Adds two party members, since an attack on the heroes needs a living target to be chosen at all.
// The base constructor has run by then, so its reset does not remove them.
class MonsterActionTest : public MonsterTest {
 protected:
  MonsterActionTest() {
    GamePartyInfo->AddMember(1);
    GamePartyInfo->AddMember(2);
  }
};

// An entry's weight is its distance above the best priority minus 10. With a best of 50, 50 weighs
// 10 and 45 weighs 5, which splits 3000 turns into about 2000 and 1000.
TEST_F(MonsterActionTest, PrioritiesWithinTenOfTheBestShareTheChoiceByDistance) {
  setActs(1, {{.basic = kBasicAttack, .priority = 50}, {.basic = kBasicDefend, .priority = 45}});
  const std::vector<int32_t> counts = choices(troop({1}).GetMember(0), 3000);
  EXPECT_NEAR(counts[0], 2000, 100);
  EXPECT_NEAR(counts[1], 1000, 100);
  EXPECT_EQ(counts[2], 0);
}

// 40 - (50 - 10) leaves a weight of exactly 0, so the lower end of the range is excluded.
TEST_F(MonsterActionTest, PriorityTenBelowTheBestIsNeverChosen) {
  setActs(1, {{.basic = kBasicAttack, .priority = 50}, {.basic = kBasicDefend, .priority = 40}});
  const std::vector<int32_t> counts = choices(troop({1}).GetMember(0), 200);
  EXPECT_EQ(counts[0], 200);
  EXPECT_EQ(counts[1], 0);
}

TEST_F(MonsterActionTest, NegativePrioritiesAreNeverChosenAndLeaveTheOthersTheirShare) {
  struct Case {
    const char* name;
    std::vector<int32_t> priorities;  // attack, defend, observe
    std::vector<int32_t> expected;    // of 3000 turns; the last entry counts no action
  };
  // Taken as they stand, the weights below would sum to -90 (no entry matches the draw), to 0
  // (no action while two entries weigh 10) and to 15 (the two best chosen 1 : 2).
  const Case cases[] = {
      {"below the best", {-100, 50, 0}, {0, 3000, 0, 0}},
      {"sum of zero", {-20, 50, 50}, {0, 1500, 1500, 0}},
      {"small negative", {-5, 50, 50}, {0, 1500, 1500, 0}},
      {"all negative", {-5, -1, 0}, {0, 0, 0, 3000}},
  };
  for (const Case& c : cases) {
    setActs(1, {{.basic = kBasicAttack, .priority = c.priorities[0]},
                {.basic = kBasicDefend, .priority = c.priorities[1]},
                {.basic = kBasicObserve, .priority = c.priorities[2]}});
    const std::vector<int32_t> counts = choices(troop({1}).GetMember(0), 3000);
    // Three pattern entries give four counts. Stopping on a different size keeps the loop below
    // from indexing past the expected values.
    ASSERT_EQ(counts.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < counts.size(); ++i)
      EXPECT_NEAR(counts[i], c.expected[i], 120) << c.name << " entry " << i;
  }
}

TEST_F(MonsterActionTest, ConditionsDecideWhichActionsAreConsidered) {
  struct Case {
    Act act;
    bool considered;
  };
  // Three turns are counted, so condition 2 sees turn 3. It holds for .a = 0, .b = 3 as exactly
  // that turn, and for .a = 2, .b = 1 as one of 1, 3, 5 and so on, but not for .b = 2 alone.
  GamePartyInfo->ResetTurns();
  GamePartyInfo->CountTurn();
  GamePartyInfo->CountTurn();
  GamePartyInfo->CountTurn();
  GameSystem->SetSwitch(4, 1);
  const Case cases[] = {
      {{.condition = 1}, false},  // switch 1 is off
      {{.condition = 2, .a = 0, .b = 3}, true},
      {{.condition = 2, .a = 2, .b = 1}, true},
      {{.condition = 2, .a = 0, .b = 2}, false},
      {{.condition = 3, .a = 2, .b = 2}, true},
      {{.condition = 3, .a = 3, .b = 9}, false},
      {{.condition = 4, .a = 40, .b = 50}, true},
      {{.condition = 4, .a = 51, .b = 100}, false},
      {{.condition = 5, .a = 100, .b = 100}, true},
      {{.condition = 6, .a = 1, .b = 1}, true},
      {{.condition = 6, .a = 2, .b = 99}, false},
      {{.condition = 7, .a = 0, .b = 0}, true},
      {{.condition = 7, .a = 1, .b = 100}, false},
      {{.condition = 9, .a = 5, .b = 1}, true},
  };
  monsterData(1).FMaxHp = 200;
  for (const Case& c : cases) {
    setActs(1, {c.act});
    TQelgMonster& monsters = troop({1, 1});
    // Set after the troop is built, because the set-up fills HP to the maximum. 90 of 200 is 45
    // percent, inside 40..50 and below 51. Condition 3 counts the living monsters, two here.
    monsters.GetMember(0).FHp = 90;
    monsters.GetMember(0).ChooseAction();
    EXPECT_EQ(monsters.GetMember(0).FAction.FKind == kActionBasic, c.considered)
        << "condition " << int{c.act.condition} << " with " << c.act.a << ".." << c.act.b;
  }
  setActs(1, {{.condition = 1}});
  // The switch of condition 1 has no field in Act, so it is written into the record after setActs.
  // Switch 4 was turned on above.
  monsterData(1).FActs.ItemAt(0)->FConditionSwitch = 4;
  TQelgMonsterItem& monster = troop({1}).GetMember(0);
  monster.ChooseAction();
  EXPECT_EQ(monster.FAction.FKind, kActionBasic);
}

// A maximum HP or MP of 0 gives no percentage: such a condition never holds.
TEST_F(MonsterActionTest, PercentConditionsWithMaximumZeroNeverHold) {
  monsterData(1).FMaxHp = 0;
  monsterData(1).FMaxMp = 0;
  for (uint8_t condition : {4, 5}) {
    // The range 0..100 would take in any percentage, so only the missing maximum can make the
    // condition fail.
    setActs(1, {{.condition = condition, .a = 0, .b = 100}});
    TQelgMonsterItem& monster = troop({1}).GetMember(0);
    monster.ChooseAction();
    EXPECT_EQ(monster.FAction.FKind, kActionNone) << int{condition};
  }
}

TEST_F(MonsterActionTest, OnlyFailingConditionLeavesNoAction) {
  // Between 5 and 9 monsters are asked for and the troop has one. The pattern has no other entry
  // to fall back on.
  setActs(1, {{.condition = 3, .a = 5, .b = 9}});
  TQelgMonsterItem& monster = troop({1}).GetMember(0);
  monster.ChooseAction();
  EXPECT_EQ(monster.FAction.FKind, kActionNone);
}

TEST_F(MonsterActionTest, ChargedMonsterAttacksALivingMemberWhateverItsPattern) {
  setActs(1, {{.basic = kBasicDefend}});
  // With the first member dead, index 1 is the only valid target. The target is drawn at random,
  // hence the 20 repetitions.
  GamePartyInfo->GetMember(0)->AddCondition(1);
  TQelgMonsterItem& monster = troop({1}).GetMember(0);
  for (int turn = 0; turn < 20; ++turn) {
    monster.FCharged = 1;
    monster.ChooseAction();
    EXPECT_EQ(monster.FAction.FKind, kActionBasic);
    EXPECT_EQ(monster.FAction.FBasicType, kBasicAttack);
    EXPECT_EQ(monster.FAction.FTargetKind, TQelgUnitItem::kTargetHero);
    EXPECT_EQ(monster.FAction.FTargetIndex, 1);
  }
}

// The draw of a living member would repeat for ever: with nobody alive there is no action.
TEST_F(MonsterActionTest, NoLivingMemberLeavesNoAttack) {
  GamePartyInfo->GetMember(0)->AddCondition(1);
  GamePartyInfo->GetMember(1)->AddCondition(1);
  setActs(1, {{.basic = kBasicAttack}});
  TQelgMonsterItem& monster = troop({1}).GetMember(0);
  monster.ChooseAction();
  EXPECT_EQ(monster.FAction.FKind, kActionNone);
  // The charged attack bypasses the pattern and chooses its target on its own, so it is checked
  // separately for an empty choice.
  monster.FCharged = 1;
  monster.ChooseAction();
  EXPECT_EQ(monster.FAction.FKind, kActionNone);
}

TEST_F(MonsterActionTest, ConfusedMonstersAttackAtRandom) {
  TQelgMonster& monsters = troop({1, 1, 1});
  TQelgMonsterItem& monster = monsters.GetMember(0);
  GameSystem->FScene = kSceneField;  // no re-planning while the conditions are added
  monster.AddCondition(4);
  std::array<int32_t, 3> hits{};
  for (int turn = 0; turn < 300; ++turn) {
    monster.ChooseAction();
    ASSERT_EQ(monster.FAction.FTargetKind, TQelgUnitItem::kTargetMonster);
    ++hits.at(monster.FAction.FTargetIndex);
  }
  // The confused monster itself is among the three targets. An even draw gives each about 100 of
  // the 300 hits, so more than 50 leaves room for chance.
  EXPECT_GT(*std::min_element(hits.begin(), hits.end()), 50);

  monster.RemoveCondition(4);
  monster.AddCondition(3);
  monster.ChooseAction();
  EXPECT_EQ(monster.FAction.FTargetKind, TQelgUnitItem::kTargetHero);
}

TEST_F(MonsterActionTest, HelpingSkillsThatWouldDoNothingAreDropped) {
  TQelSkillItem& cure = *DbSkill->GetOrAdd(2);
  cure.FScope = 2;
  // The list must be large enough before entry 2 can be set; condition ids count from 1. Scope 2
  // aims at the user itself.
  cure.SetConditionCount(2);
  cure.FConditions.Set(2, 1);
  TQelSkillItem& heal = *DbSkill->GetOrAdd(3);
  heal.FScope = 2;
  heal.FAffectHp = 1;
  setActs(1, {{.kind = kActionSkill, .skill = 2}});
  TQelgMonsterItem& monster = troop({1}).GetMember(0);

  monster.ChooseAction();
  EXPECT_EQ(monster.FAction.FKind, kActionNone);
  monster.AddCondition(2);
  monster.ChooseAction();
  EXPECT_EQ(monster.FAction.FKind, kActionSkill);
  EXPECT_EQ(monster.FAction.FTargetKind, TQelgUnitItem::kTargetMonster);
  EXPECT_EQ(monster.FAction.FTargetIndex, 0);

  // A skill that restores HP is not tested for need: it is kept although the monster's HP is full.
  setActs(1, {{.kind = kActionSkill, .skill = 3}});
  TQelgMonsterItem& healer = troop({1}).GetMember(0);
  ASSERT_EQ(healer.FHp, healer.GetMaxHp());
  healer.ChooseAction();
  EXPECT_EQ(healer.FAction.FKind, kActionSkill);
  EXPECT_EQ(healer.FAction.FSkillId, 3);
}

TEST_F(MonsterActionTest, AllySkillTargetsAMonsterItWouldAffect) {
  TQelSkillItem& cure = *DbSkill->GetOrAdd(2);
  cure.FScope = 3;
  cure.SetConditionCount(2);
  cure.FConditions.Set(2, 1);
  setActs(1, {{.kind = kActionSkill, .skill = 2}});
  TQelgMonster& monsters = troop({1, 1, 1});
  // Only this monster has the condition the skill cures, so each of the 20 draws must end at index
  // 2 and never at the user or the healthy neighbour.
  monsters.GetMember(2).AddCondition(2);
  for (int turn = 0; turn < 20; ++turn) {
    monsters.GetMember(0).ChooseAction();
    EXPECT_EQ(monsters.GetMember(0).FAction.FTargetKind, TQelgUnitItem::kTargetMonster);
    EXPECT_EQ(monsters.GetMember(0).FAction.FTargetIndex, 2);
  }
}

TEST_F(MonsterActionTest, ChosenEntryFillsTheActionRecord) {
  struct Case {
    Act act;
    uint8_t targetKind;
  };
  DbSkill->GetOrAdd(2)->FScope = 1;
  DbSkill->GetOrAdd(3)->FScope = 4;
  // Helping skills without effect are dropped, so this one must restore HP to remain in the
  // pattern.
  DbSkill->GetOrAdd(3)->FAffectHp = 1;
  const Case cases[] = {
      {{.basic = kBasicDoubleAttack}, TQelgUnitItem::kTargetHero},
      {{.basic = kBasicSelfDestruct}, TQelgUnitItem::kTargetParty},
      {{.basic = kBasicDefend}, TQelgUnitItem::kTargetNone},
      {{.kind = kActionSkill, .skill = 2}, TQelgUnitItem::kTargetParty},
      {{.kind = kActionSkill, .skill = 3}, TQelgUnitItem::kTargetTroop},
      {{.kind = kActionTransform}, TQelgUnitItem::kTargetNone},
  };
  for (const Case& c : cases) {
    setActs(1, {c.act});
    TQelMonsterActItem& act = *monsterData(1).FActs.ItemAt(0);
    // The same extra fields are written for all cases. The transform id may reach the action only
    // for a transform entry, and the switch to turn off must stay 0 because only the flag for
    // turning on is set.
    act.FTransform = 2;
    act.FSwitchOnFlag = 1;
    act.FSwitchOn = 7;
    act.FSwitchOff = 8;
    TQelgMonsterItem& monster = troop({1}).GetMember(0);
    monster.ChooseAction();
    const TQelgUnitActItem& action = monster.FAction;
    EXPECT_EQ(action.FKind, c.act.kind);
    // The kinds are converted to int for the message, since a uint8_t would be printed as a
    // character.
    EXPECT_EQ(action.FTargetKind, c.targetKind) << int{c.act.kind} << "/" << int{c.act.basic};
    EXPECT_EQ(action.FSwitchOnId, 7);
    EXPECT_EQ(action.FSwitchOffId, 0);
    EXPECT_EQ(action.FSkillId, c.act.kind == kActionSkill ? c.act.skill : 0);
    EXPECT_EQ(action.FTransformId, c.act.kind == kActionTransform ? 2 : 0);
    EXPECT_EQ(action.FBasicType, c.act.kind == kActionBasic ? c.act.basic : 0);
  }
}

TEST_F(MonsterActionTest, MonsterThatCannotActGetsNoAction) {
  TQelgMonster& monsters = troop({1, 1});
  monsters.GetMember(1).AddCondition(1);
  // Plans the whole troop in one call. The dead monster is passed over and ends with no action,
  // while the other one still gets its own.
  monsters.ChooseActions();
  EXPECT_EQ(monsters.GetMember(0).FAction.FKind, kActionBasic);
  EXPECT_EQ(monsters.GetMember(1).FAction.FKind, kActionNone);
}

TEST_F(MonsterActionTest, SameSeedChoosesTheSameActions) {
  setActs(1, {{.basic = kBasicAttack, .priority = 50},
              {.basic = kBasicDefend, .priority = 48},
              {.basic = kBasicCharge, .priority = 45}});
  auto run = [] {
    // Seeding inside the run replaces the fixture's seed and makes the two runs independent of
    // what was drawn before them, including by each other.
    RandomSeed(1234);
    return choices(troop({1}).GetMember(0), 50);
  };
  EXPECT_EQ(run(), run());
}

}  // namespace
