// The battle scene's course on the headless device: its start, the party and hero commands
// with their target choices, the turn order, battle events, escape, victory, defeat and the
// end of the battle, the battle timer, and the pictures of its windows.
#include "scenes/battle/QS_Battle.h"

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
#include "platform/Platform.h"
#include "scenes/windows/QS_ItemWindow.h"
#include "scenes/windows/QS_MessageWindow.h"
#include "state/QGD_System.h"
#include "state/Random.h"
#include "state/RunFlags.h"
#include "state/actors/QGD_Monster.h"
#include "state/script/CommandCodes.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/actors/QGD_Player.h"
#include "tests/fixtures/GoldenPicture.h"
#include "tests/scenes/BattleWorld.h"

namespace {

using builder::Script;
using platform::Key;

// Heroes, monsters and groups are numbered apart, so the same 1 is Ann, the slime and the group in
// their own tables.
constexpr int32_t kAnn = 1;
constexpr int32_t kBo = 2;
constexpr int32_t kSlime = 1;
constexpr int32_t kBat = 2;
constexpr int32_t kGroup = 1;

// Each test fills the database, calls world.prepare, adjusts the scene or the party, queues keys
// and then runs frames. fightUntilAsked stops where the battle waits for a command, so values can
// be checked or overwritten in between; fight runs on to the battle's end. The members depend on
// their order: scene refers into world, and anchor is built over branch, so each must be declared
// after what it uses.
class BattleTest : public ::testing::Test {
 protected:
  // The last number of a hero and the third of a monster is the agility, on which the turn order
  // and the escape chance rest. The fixed seed makes the random draws the same on each run.
  BattleTest() {
    world.setHero(kAnn, "Ann", 50);
    world.setHero(kBo, "Bo", 50);
    world.addMonster(kSlime, {"Slime", 20, 10});
    world.addMonster(kBat, {"Bat", 12, 100});
    RandomSeed(11);
  }
  // BattleTestMode is a global that one test turns on. Clearing it here covers a test that an
  // ASSERT leaves early, so the mode can't leak into the next one.
  ~BattleTest() override { BattleTestMode = false; }

  // A battle page of the group that starts on that turn.
  static void addTurnPage(int32_t page, int32_t turn, const TQelEventScriptList& script) {
    // The tests call setGroup before this. With FTurnA at 0 the page is tied to the one turn in
    // FTurnB; turn 0 is the start of the battle, before the first commands.
    TQelBattleEventPageItem& item = *DbMonGroup->GetOrAdd(kGroup)->FPages.GetOrAdd(page);
    item.FTrigger.FFlags = TQelBattleEventTrigger::kTurn;
    item.FTrigger.FTurnA = 0;
    item.FTrigger.FTurnB = turn;
    item.FScript.Assign(script);
  }
  // The battle's result cell, read after the battle.
  void watchResult() { scene.FResultCell = anchor.CellAt(0); }

  scenetest::BattleWorld world;
  TQelBattleScene& scene = world.scene();
  // 0xEE is a filler that marks the cell as not yet written, so a test can tell a battle still
  // going on from one that has stored its result.
  std::vector<uint8_t> branch = std::vector<uint8_t>(1, 0xEE);
  TResultCellAnchor anchor{branch};
};

// Reads the order as StartTurn has just built it, before any unit has acted. Names are compared
// rather than pointers, so a failure prints readably.
std::vector<std::string> actingOrder(const TQelBattleScene& scene) {
  std::vector<std::string> names;
  for (TQelgUnitItem* unit : scene.FActionOrder) names.push_back(unit->GetName());
  return names;
}

// A negative id in group puts that monster in hidden: -kBat is a bat that stands in the group but
// doesn't show.
struct OrderCase {
  const char* name;
  std::vector<int32_t> group;
  bool firstStrike;
  std::vector<std::string> order;
};

TEST_F(BattleTest, TheTurnOrderFollowsAgilityAndLeavesOutHiddenMonsters) {
  // Agility 10 rolls 10 to 14, 50 rolls 50 to 64 and 100 rolls 100 to 126: the bands never
  // meet, so the order is the same whatever the draws.
  const std::vector<OrderCase> cases = {
      {"mixed", {kSlime, kBat}, false, {"Bat", "Ann", "Slime"}},
      {"hidden bat", {kSlime, -kBat}, false, {"Ann", "Slime"}},
      {"first strike", {kBat, kSlime}, true, {"Bat", "Ann", "Slime"}},
  };
  for (const OrderCase& c : cases) {
    world.setGroup(kGroup, c.group);
    world.prepare({kAnn}, kGroup);
    // Set between prepare and the first frames, so the battle already starts as a first strike.
    scene.FFirstStrike = c.firstStrike;
    world.fightUntilAsked();
    ASSERT_EQ(scene.FState, TQelBattleScene::kStatePartyCommand) << c.name;
    // Called directly instead of through keys, so that the order can be read while the turn is
    // still at its beginning.
    scene.StartTurn();
    EXPECT_EQ(actingOrder(scene), c.order) << c.name;
    EXPECT_EQ(scene.FState, TQelBattleScene::kStateTurn) << c.name;
    // A first strike doesn't take the monsters out of the order: they keep their places but have
    // no action for this turn. In the other cases each monster has one, and the hidden bat, which
    // is missing from the order, is checked here too.
    for (int32_t i = 0; i < GameMonster->Count(); ++i) {
      const uint8_t kind = GameMonster->GetMember(i).FAction.FKind;
      EXPECT_EQ(kind == kActionNone, c.firstStrike) << c.name << " monster " << i;
    }
    // The battle was left in the middle of a turn. Going back to the field lets the next case
    // start its own battle afresh.
    GameSystem->FScene = kSceneField;
  }
}

// The cases fit 150 less the monsters' agility in percent of the party's. 12 against 10 is 120 %,
// which leaves 30; 5 against 8 is 62.5 %, taken as 62, which leaves 88. 20 against 10 would give
// -50 and is held at 0.
TEST_F(BattleTest, TheEscapeChanceComesFromTheAverageAgilities) {
  struct Case {
    int32_t monster, party, chance;
  };
  // 62.5 rounds to 62, the even neighbour.
  const Case cases[] = {{10, 10, 50}, {20, 10, 0}, {5, 10, 100}, {12, 10, 30}, {5, 8, 88}};
  for (const Case& c : cases) {
    world.addMonster(kSlime, {"Slime", 20, c.monster});
    world.setHero(kAnn, "Ann", c.party);
    world.setGroup(kGroup, {kSlime});
    world.prepare({kAnn}, kGroup);
    world.fightUntilAsked();
    EXPECT_EQ(scene.FEscapeChance, c.chance) << c.monster << " against " << c.party;
    GameSystem->FScene = kSceneField;
  }
}

TEST_F(BattleTest, EachCommandingHeroChoosesThenTheTurnRunsAndTheCommandsComeBack) {
  world.setGroup(kGroup, {kSlime, kBat});
  world.prepare({kAnn, kBo}, kGroup);
  // Fight; Ann attacks the second monster; Bo defends.
  world.press(
      {Key::Return, Key::Return, Key::Down, Key::Return, Key::Down, Key::Down, Key::Return});
  world.fightUntilAsked();
  // No key left over means that each one found the window it was meant for; a missed step would
  // leave the later keys to the wrong question.
  EXPECT_EQ(world.keysLeft(), 0u);
  const TQelgUnitActItem& ann = GamePartyInfo->GetMember(0)->FAction;
  EXPECT_EQ(ann.FKind, kActionBasic);
  EXPECT_EQ(ann.FBasicType, kBasicAttack);
  // The target is kept as an index into the monster group, counted from 0, so the second monster
  // is 1. The choice can still be read after the turn has been fought.
  EXPECT_EQ(ann.FTargetKind, TQelgUnitItem::kTargetMonster);
  EXPECT_EQ(ann.FTargetIndex, 1);
  const TQelgUnitActItem& bo = GamePartyInfo->GetMember(1)->FAction;
  EXPECT_EQ(bo.FKind, kActionBasic);
  EXPECT_EQ(bo.FBasicType, kBasicDefend);
  EXPECT_EQ(GamePartyInfo->FTurns, 1);
  EXPECT_EQ(scene.FState, TQelBattleScene::kStatePartyCommand);
  EXPECT_EQ(scene.FPartyCommandWindow->FX, 0);
  EXPECT_EQ(scene.FStatusWindow->FX, 76);
}

TEST_F(BattleTest, CancelOnTheFirstHeroGoesBackToThePartyCommand) {
  world.setGroup(kGroup, {kSlime});
  world.prepare({kAnn, kBo}, kGroup);
  // Fight, Ann chooses, Bo cancels back to Ann, Ann cancels back to the party.
  world.press({Key::Return, Key::Down, Key::Down, Key::Return, Key::Escape, Key::Escape});
  world.fightUntilAsked();
  EXPECT_EQ(scene.FState, TQelBattleScene::kStatePartyCommand);
  // -1 means that no hero is choosing: the second Escape went back past the first hero.
  EXPECT_EQ(scene.FCurrentHeroIndex, -1);
  EXPECT_EQ(GamePartyInfo->FTurns, 0);
  // The choice made stays until it is made again.
  EXPECT_EQ(GamePartyInfo->GetMember(0)->FAction.FBasicType, kBasicDefend);
  EXPECT_EQ(scene.FHeroCommandWindow->FX, 320);
}

TEST_F(BattleTest, ASkillAndAnItemAreChosenWithTheirTargetsAndAnUnusableSkillIsRefused) {
  TQelSkillItem& fire = *DbSkill->GetOrAdd(1);
  fire.FName = "Fire";
  // The cost decides which skill is refused: Ann can pay 5 for Fire but not 99 for Nova.
  fire.FMpCost = 5;
  // With this scope Fire asks for one monster, which is why the keys include a choice from the
  // target list. The herb's FTargetAll of 0 does the same for a hero.
  fire.FScope = 0;
  TQelSkillItem& nova = *DbSkill->GetOrAdd(2);
  nova.FName = "Nova";
  nova.FMpCost = 99;
  TQelItemItem& herb = DbItem->GetByID(1);
  herb.FName = "Herb";
  herb.FKind = TQelItemItem::kMedicine;
  herb.FTargetAll = 0;
  world.setGroup(kGroup, {kSlime, kBat});
  world.prepare({kAnn, kBo}, kGroup);
  // Only after prepare is Ann member 0 of the party, so the skills can't be taught earlier.
  GamePartyInfo->GetMember(0)->LearnSkill(1);
  GamePartyInfo->GetMember(0)->LearnSkill(2);
  GamePartyInfo->AddItem(1, 3);
  // Fight; Ann: skill, Nova (refused), Fire on the bat; Bo: item, Herb on Bo.
  world.press({Key::Return, Key::Down, Key::Return, Key::Right, Key::Return, Key::Left, Key::Return,
               Key::Down, Key::Return, Key::Down, Key::Down, Key::Down, Key::Return, Key::Return,
               Key::Down, Key::Return});
  // The skill list has its entries side by side: Right goes from Fire to Nova and, after the
  // refusal, Left goes back. The list stays open after a refusal, so Ann needn't choose the skill
  // command again.
  world.fightUntilAsked();
  EXPECT_EQ(world.keysLeft(), 0u);
  const TQelgUnitActItem& ann = GamePartyInfo->GetMember(0)->FAction;
  EXPECT_EQ(ann.FKind, kActionSkill);
  EXPECT_EQ(ann.FSkillId, 1);
  EXPECT_EQ(ann.FTargetKind, TQelgUnitItem::kTargetMonster);
  EXPECT_EQ(ann.FTargetIndex, 1);
  const TQelgUnitActItem& bo = GamePartyInfo->GetMember(1)->FAction;
  EXPECT_EQ(bo.FKind, kActionItem);
  EXPECT_EQ(bo.FItemId, 1);
  EXPECT_EQ(bo.FTargetKind, TQelgUnitItem::kTargetHero);
  EXPECT_EQ(bo.FTargetIndex, 1);
  const std::vector<std::string> sounds = world.played("SonrelPlaySoundEx");
  // Exactly one buzzer: Nova was refused, and no other key of the sequence was.
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Buzzer"), 1);
  EXPECT_EQ(GamePartyInfo->FTurns, 1);
}

TEST_F(BattleTest, TheTargetListHoldsEveryLivingMonsterOfALargeGroup) {
  // Twelve living monsters and a hidden one between them.
  std::vector<int32_t> group(13, kSlime);
  // The hidden slime sits at index 2, so from there on a row of the target list and an index in
  // the group differ by one.
  group[2] = -kSlime;
  world.setGroup(kGroup, group);
  world.prepare({kAnn}, kGroup);
  std::vector<Key> keys = {Key::Return, Key::Return};
  // Eleven steps down from the first row reach the twelfth and last. Its monster has group index
  // 12, not 11, since the list skips the hidden one; the action must store the group index.
  keys.insert(keys.end(), 11, Key::Down);
  keys.push_back(Key::Return);
  world.press(keys);
  world.fightUntilAsked();
  EXPECT_EQ(scene.FMonsterTargetWindow->FMonsterIndices.size(), 12u);
  const TQelgUnitActItem& ann = GamePartyInfo->GetMember(0)->FAction;
  EXPECT_EQ(ann.FTargetKind, TQelgUnitItem::kTargetMonster);
  EXPECT_EQ(ann.FTargetIndex, 12);
}

TEST_F(BattleTest, AnEscapeThatFailsLetsTheMonstersActAndTheNextOneEndsTheBattle) {
  world.setGroup(kGroup, {kSlime});
  world.prepare({kAnn}, kGroup);
  watchResult();
  world.fightUntilAsked();
  // The chance is worked out as the battle starts, so it is overwritten only after the first stop.
  // 0 makes the failure certain whatever the seed.
  scene.FEscapeChance = 0;
  // Up from the first party command wraps round to the last, which is the escape.
  world.press({Key::Up, Key::Return});
  world.fightUntilAsked();
  // A failed try raises the chance by 10 and costs the turn: the heroes get no action while the
  // monsters act.
  EXPECT_EQ(scene.FEscapeChance, 10);
  EXPECT_EQ(GamePartyInfo->FTurns, 1);
  EXPECT_EQ(GamePartyInfo->GetMember(0)->FAction.FKind, kActionNone);
  EXPECT_EQ(branch[0], 0xEE);

  scene.FEscapeChance = 100;
  // The music to go back to is read when the battle ends, so it may be named this late.
  GameSystem->FMusicBeforeBattle.FName = "Village";
  world.press({Key::Up, Key::Return});
  world.fight();
  EXPECT_EQ(GameSystem->FScene, kSceneField);
  EXPECT_EQ(branch[0], ResultByte(TBattleResult::kEscape));
  EXPECT_EQ(GamePartyInfo->FBattles, 1);
  EXPECT_EQ(GamePartyInfo->FEscapes, 1);
  EXPECT_EQ(world.played("SonrelPlaySoundEx").back(), "Escape");
  EXPECT_EQ(world.played("SonrelPlayMusic").back(), "Village");
  EXPECT_TRUE(FieldScene->FEntered);
  EXPECT_FALSE(scene.FStarted);
}

TEST_F(BattleTest, AFirstStrikeEscapesWhateverTheChance) {
  world.setGroup(kGroup, {kSlime});
  world.prepare({kAnn}, kGroup);
  scene.FFirstStrike = true;
  world.fightUntilAsked();
  // With a chance of 0 only the first strike can let the party get away.
  scene.FEscapeChance = 0;
  world.press({Key::Up, Key::Return});
  world.fight();
  EXPECT_EQ(GamePartyInfo->FEscapes, 1);
}

TEST_F(BattleTest, EscapeIsRefusedWhereTheBattleForbidsIt) {
  world.setGroup(kGroup, {kSlime});
  world.prepare({kAnn}, kGroup);
  scene.FEscapeAllowed = false;
  world.press({Key::Up, Key::Return});
  world.fightUntilAsked();
  // The refusal costs nothing: the party command stays open and no turn is counted.
  EXPECT_EQ(world.played("SonrelPlaySoundEx").back(), "Buzzer");
  EXPECT_EQ(scene.FState, TQelBattleScene::kStatePartyCommand);
  EXPECT_EQ(GamePartyInfo->FTurns, 0);
}

TEST_F(BattleTest, AVictoryGivesEveryLivingHeroTheExperienceAndThePartyGoldAndDrops) {
  world.addMonster(kSlime, {"Slime", 20, 10, 300, 25});
  DbMonster->GetByID(kSlime).FDropItem = 1;
  DbMonster->GetByID(kSlime).FDropChance = 100;
  DbItem->GetByID(1).FName = "Herb";
  world.setGroup(kGroup, {kSlime, kSlime});
  world.prepare({kAnn, kBo}, kGroup);
  watchResult();
  world.fightUntilAsked();
  GamePartyInfo->GetMember(1)->FHp = 0;
  // The monsters are felled by hand while the commands wait. The battle notices it only once Auto
  // sets it going again, and then goes to the victory.
  for (int32_t i = 0; i < GameMonster->Count(); ++i) GameMonster->GetMember(i).FHp = 0;
  // Auto, then the reward pages.
  world.press({Key::Down, Key::Return, Key::Return, Key::Return, Key::Return, Key::Return});
  world.fight();
  EXPECT_EQ(branch[0], ResultByte(TBattleResult::kVictory));
  // Two slimes of 300 give 600, and Ann gets the whole sum, not a share. Bo, at 0 HP, gets none.
  // The gold adds up to 2 times 25, and each slime drops its own herb.
  EXPECT_EQ(GamePartyInfo->GetMember(0)->GetExp(), 600);
  EXPECT_GT(GamePartyInfo->GetMember(0)->GetLevel(), 1);
  EXPECT_EQ(GamePartyInfo->GetMember(1)->GetExp(), 0);
  EXPECT_EQ(GamePartyInfo->FGold, 50);
  EXPECT_EQ(GamePartyInfo->GetItemCount(1), 2);
  EXPECT_EQ(GamePartyInfo->FVictories, 1);
  EXPECT_EQ(world.played("SonrelPlayMusic").front(), "Fanfare");
  EXPECT_FALSE(MessageWindow->IsVisible());
}

TEST_F(BattleTest, ADefeatEndsInTheGameOverUnlessTheBattleAllowsIt) {
  struct Case {
    bool allowed;
    uint8_t scene;
    int32_t defeats;
  };
  for (const Case c : {Case{false, kSceneGameOver, 0}, Case{true, kSceneField, 1}}) {
    world.setGroup(kGroup, {kSlime});
    // Nobody left standing: the party is beaten at the first check.
    world.prepare({}, kGroup);
    scene.FDefeatAllowed = c.allowed;
    GameSystem->FMusicBeforeBattle.FName = "Village";
    watchResult();
    // The one key closes the page of the defeat.
    world.press({Key::Return});
    world.fight();
    EXPECT_EQ(GameSystem->FScene, c.scene) << c.allowed;
    EXPECT_EQ(branch[0], ResultByte(TBattleResult::kDefeat)) << c.allowed;
    // The defeat is counted only where the battle allows it and the game goes on; the result cell
    // is written in both cases.
    EXPECT_EQ(GamePartyInfo->FDefeats, c.defeats) << c.allowed;
    EXPECT_EQ(world.played("SonrelPlayMusic").back(), c.allowed ? "Village" : "Lament")
        << c.allowed;
    // Puts the filler back, so the second case can't pass on the result left by the first.
    branch[0] = 0xEE;
  }
}

TEST_F(BattleTest, ABattleEventStartsOnItsTurnAndCanEndTheBattle) {
  world.setGroup(kGroup, {kSlime});
  addTurnPage(1, 1, Script({{kCodeControlVariables, 0, {0, 5, 0, 0, 0, 7}}}));
  addTurnPage(2, 2, Script({{kCodeEndBattle, 0}}));
  world.prepare({kAnn}, kGroup);
  watchResult();
  world.fightUntilAsked();
  // The battle stands before its first turn here, so the page for turn 1 hasn't run yet.
  EXPECT_EQ(GameSystem->GetVariable(5), 0);
  // Auto: the first turn runs its page.
  world.press({Key::Down, Key::Return});
  world.fightUntilAsked();
  EXPECT_EQ(GameSystem->GetVariable(5), 7);
  EXPECT_EQ(GameSystem->FScene, kSceneBattle);
  world.press({Key::Down, Key::Return});
  world.fight();
  EXPECT_EQ(branch[0], ResultByte(TBattleResult::kEndedByCommand));
  EXPECT_EQ(GamePartyInfo->FBattles, 1);
  // A battle ended by a command counts as fought, but as neither won, escaped nor lost.
  EXPECT_EQ(GamePartyInfo->FVictories + GamePartyInfo->FEscapes + GamePartyInfo->FDefeats, 0);
}

TEST_F(BattleTest, APartyThatTakesNoCommandsFightsTurnAfterTurnOnItsOwn) {
  // With her on auto battle nobody in the party takes commands, so the battle never stops to ask
  // and needs no keys. The page of turn 3 is what ends it.
  DbPlayer->GetByID(kAnn).FAutoBattle = 1;
  world.setGroup(kGroup, {kSlime});
  addTurnPage(1, 3, Script({{kCodeEndBattle, 0}}));
  world.prepare({kAnn}, kGroup);
  watchResult();
  world.fight();
  EXPECT_EQ(GamePartyInfo->FTurns, 3);
  EXPECT_EQ(branch[0], ResultByte(TBattleResult::kEndedByCommand));
  EXPECT_EQ(scene.FPartyCommandWindow->IsVisible(), false);
}

// ---- the battle timer ----

TEST_F(BattleTest, TheTimerRunningOutAbortsTheBattleAndClosesAnOpenEventMessage) {
  world.setGroup(kGroup, {kSlime});
  // A page for turn 0 opens its message before the first commands. No key is queued to close it,
  // so the battle can only go on by the timer.
  addTurnPage(1, 0, Script({{kCodeShowMessage, 0, {}, "Who goes there?"}}));
  world.prepare({kAnn}, kGroup);
  watchResult();
  GamePartyInfo->SetTimer(2);
  GamePartyInfo->StartTimer(true, true);
  world.fight();
  // Running out ends the battle as a command would, not as a defeat.
  EXPECT_EQ(branch[0], ResultByte(TBattleResult::kEndedByCommand));
  EXPECT_EQ(GameSystem->FScene, kSceneField);
  EXPECT_FALSE(MessageWindow->IsVisible());
  EXPECT_EQ(GamePartyInfo->FBattles, 1);
}

TEST_F(BattleTest, TheTimerRunningOutDuringTheVictoryKeepsTheRewards) {
  world.addMonster(kSlime, {"Slime", 20, 10, 5, 40});
  world.setGroup(kGroup, {kSlime});
  world.prepare({kAnn}, kGroup);
  watchResult();
  world.fightUntilAsked();
  GameMonster->GetMember(0).FHp = 0;
  // A second left: it runs out while the victory is shown.
  GamePartyInfo->SetTimer(1);
  // Started only now, with the slime already down, so that the victory comes before the timer's
  // end and has to hold against it.
  GamePartyInfo->StartTimer(true, true);
  world.press({Key::Down, Key::Return, Key::Return, Key::Return, Key::Return});
  world.fight();
  // The timer ran out while the rewards were shown.
  EXPECT_EQ(GamePartyInfo->GetTimerSeconds(), 0);
  EXPECT_FALSE(GamePartyInfo->FTimerRunning);
  EXPECT_EQ(branch[0], ResultByte(TBattleResult::kVictory));
  EXPECT_EQ(GamePartyInfo->FGold, 40);
  EXPECT_EQ(GamePartyInfo->GetMember(0)->GetExp(), 5);
}

TEST_F(BattleTest, ATimerStartedButNeverSetNeitherAbortsABattleNorABattleTest) {
  world.setGroup(kGroup, {kSlime});
  world.prepare({kAnn}, kGroup);
  // The timer runs with no time ever set, so it stands at 0 from the start. That mustn't be taken
  // for a timer that has just run out.
  GamePartyInfo->StartTimer(false, true);
  world.fightUntilAsked();
  EXPECT_EQ(GameSystem->FScene, kSceneBattle);
  EXPECT_EQ(scene.FState, TQelBattleScene::kStatePartyCommand);

  // A battle test's last wait runs battle frames too.
  BattleTestMode = true;
  // An empty party is beaten at the first check, which leads straight to the defeat and its wait
  // for a key.
  world.prepare({}, kGroup);
  GamePartyInfo->StartTimer(false, true);
  watchResult();
  world.press({Key::Return});
  world.fight();
  EXPECT_EQ(branch[0], ResultByte(TBattleResult::kDefeat));
  EXPECT_EQ(GameSystem->FScene, kSceneGameOver);
}

// ---- pictures ----

class BattlePictureTest : public BattleTest {
 protected:
  // Two kinds of monster and a hero low on HP give the pictures more to show. Changing anything
  // here changes the golden pictures of the tests below.
  BattlePictureTest() {
    world.setGroup(kGroup, {kSlime, kBat, kSlime});
    world.prepare({kAnn, kBo}, kGroup);
    GamePartyInfo->GetMember(1)->FHp = 9;
  }
  // Gives an empty string where the picture matches, so the tests compare with "" and a failure
  // prints what was returned.
  static std::string golden(const TCaldraBoard& board, const std::string& name) {
    return fixtures::compareWithGolden(board, name, "tests/scenes/golden/" + name + ".png");
  }
  // The screen board of a frame presented earlier.
  static std::unique_ptr<TCaldraBoard> screenOf(const platform::HeadlessBackend::Presented& shot) {
    auto board = std::make_unique<TCaldraBoard>();
    // The size comes first, since the pixels are copied straight into the board's own memory,
    // which must already hold a whole screen.
    board->SetSize(platform::kBoardWidth, platform::kBoardHeight);
    std::copy(shot.board.begin(), shot.board.end(), board->Bits());
    return board;
  }
};

TEST_F(BattlePictureTest, ThePartyCommandAndTheBattleMessageOverTheMonsters) {
  world.fightUntilAsked();
  EXPECT_EQ(golden(*GameDraw->FBoard, "battle-party-command"), "");
  // The last frame before the commands: the names of the monsters that appeared.
  const auto& shots = world.field.host.backend.presents();
  // The last frame shown is the one with the commands, so the message is in the one before it. The
  // check must stop the test here, since with fewer than two frames the index below would wrap
  // round.
  ASSERT_GE(shots.size(), 2u);
  EXPECT_EQ(golden(*screenOf(shots[shots.size() - 2]), "battle-message"), "");
}

TEST_F(BattlePictureTest, ChoosingTheMonsterToAttack) {
  // Fight, attack, then down to the second monster. No Return follows, so the target list is still
  // open when the picture is taken.
  world.press({Key::Return, Key::Return, Key::Down});
  world.fightUntilAsked();
  EXPECT_EQ(golden(*GameDraw->FBoard, "battle-target"), "");
}

}  // namespace
