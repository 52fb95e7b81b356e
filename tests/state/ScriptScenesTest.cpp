// The commands that hand control to a window or another scene, through the interpreter, with
// stand-ins for the scenes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/ScriptBuilder.h"
#include "data/QD_ChipSet.h"
#include "data/QD_Ground.h"
#include "data/QD_Vocabulary.h"
#include "media/CaldraDraw.h"
#include "state/QGD_System.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/script/CommandCodes.h"
#include "state/script/QGD_Scripter.h"
#include "tests/fixtures/HeadlessHost.h"
#include "tests/fixtures/RecordBytes.h"
#include "tests/fixtures/ScriptRun.h"
#include "tests/state/MapWorld.h"

namespace {

using builder::Script;
using builder::ScriptLine;
using testing::ElementsAre;
using testing::HasSubstr;

class ScriptScenesTest : public testing::Test {
 protected:
  ScriptScenesTest() { world.enter(0, 0); }

  // Runs one command line in the foreground; answers the frame it ran in.
  TQelgScriptData& run(const ScriptLine& line) {
    GameScripter->StartScript(1, Script({line}));
    // Taken before the step, so callers hold the frame the line started in; they read its
    // FBranchPath after the scene has answered.
    TQelgScriptData& frame = GameScripter->TopFrame();
    GameScripter->Step();
    return frame;
  }
  std::vector<std::string>& calls() { return world.scenes.calls; }

  fixtures::HeadlessHost host;
  maptest::MapWorld world;
};

TEST_F(ScriptScenesTest, MessageOptionsAndFaceGoToTheSystem) {
  run({kCodeMessageOptions, 0, {1, 0, 0, 1}});
  EXPECT_EQ(GameSystem->FMessageTransparent, 1);
  EXPECT_EQ(GameSystem->FMessagePosition, 0);
  EXPECT_EQ(GameSystem->FMessageAvoidHero, 0);
  EXPECT_EQ(GameSystem->FMessageEventsMove, 1);
  // An empty name leaves no face, while index, side and flip are still taken from the parameters.
  run({kCodeChangeFace, 0, {3, 1, 1}, ""});
  EXPECT_EQ(GameSystem->FFaceIndex, 3);
  EXPECT_EQ(GameSystem->FFaceRight, 1);
  EXPECT_EQ(GameSystem->FFaceFlip, 1);
  EXPECT_TRUE(GameSystem->FFaceName.empty());
}

TEST_F(ScriptScenesTest, BattleTakesItsGroupBackdropAndOptions) {
  DbGround->GetOrAdd(1)->FBackdropName = "Plain";
  GameSystem->SetVariable(9, 12);
  struct Case {
    const char* name;
    std::vector<int32_t> params;
    std::string text, systemBackdrop;
    int32_t group;
    std::string backdrop;
    bool escape, defeat, endOnEscape;
  };
  // The first parameter picks the source of the group: 0 takes the second parameter itself (4), 1
  // reads variable 9 (12), and 2 gives group 0. With the third at 1 the line's text is the
  // backdrop; at 0 the system's backdrop is used, and if that is empty too, the ground's "Plain".
  // The fourth is the escape rule: 0 forbids it, 1 allows it and ends the script, 2 allows it and
  // lets the script go on.
  const Case cases[] = {
      {"constant group, own backdrop",
       {0, 4, 1, 0, 0, 1},
       "Cave",
       "",
       4,
       "Cave",
       false,
       false,
       false},
      {"variable group, the map's backdrop",
       {1, 9, 0, 1, 1},
       "",
       "Sea",
       12,
       "Sea",
       true,
       true,
       true},
      {"the ground's backdrop", {2, 9, 0, 2}, "", "", 0, "Plain", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameSystem->FBattleBackdrop = c.systemBackdrop;
    TQelgScriptData& frame = run({kCodeStartBattle, 2, c.params, c.text});
    const TBattleRequest& battle = world.scenes.battle;
    EXPECT_EQ(battle.FMonsterGroupId, c.group);
    EXPECT_EQ(battle.FBackdropName, c.backdrop);
    EXPECT_EQ(battle.FEscapeAllowed, c.escape);
    EXPECT_EQ(battle.FDefeatAllowed, c.defeat);
    EXPECT_EQ(GameScripter->FEndOnEscape, c.endOnEscape);
    // Setting the cell acts as the end of the battle. The command stood at indent 2, so its result
    // must arrive in entry 2 of the branch path, where the case lines that follow would look for
    // it.
    battle.FResultCell.Set(TBattleResult::kDefeat);
    EXPECT_EQ(frame.FBranchPath.at(2), ResultByte(TBattleResult::kDefeat));
  }
  // With the ground table empty and no backdrop in the line or the system, the last fallback has
  // no record to read and raises.
  DbGround->Clear();
  EXPECT_THAT(fixtures::raisedMessage([&] {
                run({kCodeStartBattle, 0, {0, 1}});
              }),
              HasSubstr("Invalid Terrain"));
}

TEST_F(ScriptScenesTest, ShopTakesTheGoodsAfterItsFourSettings) {
  // Type 1, message set 2 and two more settings come first, so the goods start at the fifth
  // parameter: 7, 8, 9.
  TQelgScriptData& frame = run({kCodeOpenShop, 1, {1, 2, 0, 0, 7, 8, 9}});
  world.scenes.shop.FResultFlag.Set(TShopResult::kNothingTraded);
  EXPECT_EQ(frame.FBranchPath.at(1), ResultByte(TShopResult::kNothingTraded));
  EXPECT_EQ(world.scenes.shop.FShopType, 1);
  EXPECT_EQ(world.scenes.shop.FMessageSet, 2);
  EXPECT_THAT(world.scenes.shop.FGoods, ElementsAre(7, 8, 9));
  // Four settings and no goods must replace the earlier list with an empty one.
  run({kCodeOpenShop, 0, {0, 0, 0, 0}});
  EXPECT_TRUE(world.scenes.shop.FGoods.empty());
}

TEST_F(ScriptScenesTest, InnOffersItsPriceAndMarksTheStayChoiceWhenGoldIsShort) {
  TQelVocabularyInn& terms = *DbVocabulary->GetInnTerms(1);
  terms.FTerms = {"Rest for ", " a night.", "Stay?", "Yes", "No"};
  DbVocabulary->FTerms[95] = "G";
  // 10 gold does not cover the price of 20, which turns the colour of "Yes" from 0 to 3.
  GamePartyInfo->FGold = 10;
  run({kCodeShowInn, 0, {1, 20}});
  // The price and the currency term go between the first two terms. The literal is split after
  // \x01 because a hex escape takes in all hex digits that follow, so "20" would become part of
  // it.
  EXPECT_THAT(world.scenes.lines, ElementsAre("\\$Rest for \x01"
                                              "20G a night.",
                                              "Stay?"));
  EXPECT_THAT(world.scenes.choices, ElementsAre("\\C[3]Yes", "\\C[0]No"));
  EXPECT_EQ(world.scenes.cancelValue, 2);
  ASSERT_TRUE(world.scenes.inn);
  EXPECT_EQ(world.scenes.inn->FInnPrice, 20);
  EXPECT_TRUE(GameScripter->FMessageWait);

  // The first offer still holds the message window and its request, so both are let go before the
  // next inn command.
  world.scenes.finishClosing();
  world.scenes.inn.reset();
  GamePartyInfo->FGold = 30;
  run({kCodeShowInn, 0, {5, 20}});  // a set without terms shows the price alone
  EXPECT_THAT(world.scenes.lines, ElementsAre("\\$\x01"
                                              "20G"));
  EXPECT_THAT(world.scenes.choices, ElementsAre("\\C[0]", "\\C[0]"));
}

TEST_F(ScriptScenesTest, AFreeInnRestsAtOnceWithoutAWindow) {
  GamePartyInfo->FGold = 10;
  // The price is 0, so the stay block runs without a choice: the mark at indent 1 is reached and
  // the gold stays at 10.
  GameScripter->StartScript(0, Script({{kCodeShowInn, 0, {0, 0}},
                                       {kCodeInnStayCase, 0},
                                       fixtures::Mark(1, 1),
                                       {fixtures::kBlockEndCode, 1}}));
  EXPECT_THAT(fixtures::runMarks(*GameScripter), ElementsAre(1));
  EXPECT_THAT(calls(), ElementsAre("OfferInn(0)", "TakeInnOffer", "RestAtInn"));
  EXPECT_EQ(GamePartyInfo->FGold, 10);
}

// The interpreter leaves hiding the window and the scene number to the hand-over.
TEST_F(ScriptScenesTest, SceneCommandsHandOverWithOneCallAndTheirRequest) {
  struct Case {
    ScriptLine line;
    const char* call;
  };
  const Case cases[] = {
      {{kCodeOpenShop, 0, {1, 2, 0, 0, 7}}, "OpenShop(1)"},
      {{kCodeEnterHeroName, 0, {3, 1, 1}}, "EnterHeroName(3)"},
      {{kCodeOpenSaveMenu, 0}, "OpenSaveScene"},
      {{kCodeOpenMainMenu, 0}, "OpenMenu"},
      {{kCodeGameOver, 0}, "OpenGameOver"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.code);
    // Scene and call log are put back for each case, so the single expected call can come from
    // this line alone.
    GameSystem->FScene = kSceneField;
    calls().clear();
    run(c.line);
    EXPECT_THAT(calls(), ElementsAre(c.call));
  }
  // The later cases leave the name request alone, so it still holds the parameters 3, 1, 1 of the
  // second case.
  EXPECT_EQ(world.scenes.name.FActorId, 3);
  EXPECT_EQ(world.scenes.name.FCharPage, 1);
  EXPECT_TRUE(world.scenes.name.FShowCurrentName);
}

TEST_F(ScriptScenesTest, ReturnToTitleStopsTheSoundThenResetsTheGame) {
  world.sound.clear();
  // The command leaves by an exception, so the sound has to be stopped before the throw; nothing
  // after it in the command would run.
  EXPECT_THROW(run({kCodeReturnToTitle, 0}), ECaldraDrawReset);
  EXPECT_THAT(world.sound.commands(), ElementsAre("SonrelStopMusic()", "SonrelStopSound()"));
}

}  // namespace
