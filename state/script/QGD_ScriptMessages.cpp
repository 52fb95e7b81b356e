// Handlers of the commands that talk to the player or hand control to another scene: messages,
// choices, number input, the inn, the shop, battles, name entry, the save scene, the menu, game
// over and the return to the title.
#include <string>

#include "data/QD_Ground.h"
#include "data/QD_Vocabulary.h"
#include "media/CaldraDraw.h"
#include "media/SonrelBinding.h"
#include "state/QGD_System.h"
#include "state/SceneServices.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/script/CommandCodes.h"
#include "state/script/QGD_Scripter.h"
#include "state/world/QGD_Party.h"

namespace {

// CmdShowInn passes this to MessageSetChoice in the place where CmdShowChoice passes parameter 0
// of its script line.
constexpr int32_t kInnCancelValue = 2;

// The inn's offer, question and choices; a set the database has none for shows the price alone.
enum TInnTerm { kOfferBefore, kOfferAfter, kQuestion, kStayChoice, kCancelChoice };

// Term indexes FTerms directly, so the order of TInnTerm has to match the order of the strings
// there. The empty fallback is static because the function returns a reference, which must stay
// valid after the call.
const std::string& innTerm(int32_t Set, TInnTerm Term) {
  static const std::string kNone;
  const TQelVocabularyInn* terms = DbVocabulary->GetInnTerms(Set);
  return terms ? terms->FTerms[Term] : kNone;
}

// The backdrop of the ground the party stands on; "Invalid Terrain" for a ground without record.
std::string partyGroundBackdrop() {
  return DbGround->GetByID(GameParty->GetTerrainId()).FBackdropName;
}

// The loops over script lines below take a null result as the end of the script.
const TQelEventScriptLine* lineAt(const TQelgScriptData& Frame, int32_t Index) {
  return Frame.FScript.LineAt(Index);
}

// The case lines that follow a choice at its indent, the cancel case included.
int32_t countChoiceCases(const TQelgScriptData& Frame, int32_t ChoiceIndex) {
  // ChoiceIndex must name an existing line, since the result is used here without a null test.
  const int32_t indent = lineAt(Frame, ChoiceIndex)->FIndent;
  int32_t count = 0;
  for (int32_t k = ChoiceIndex + 1; const TQelEventScriptLine* line = lineAt(Frame, k); ++k) {
    // The commands inside a case have another indent than the choice and are passed over. With a
    // choice at indent 1, cases at indent 1 and their bodies at indent 2, only the cases reach the
    // next test.
    if (line->FIndent != indent) continue;
    // The first other command at the choice's own indent ends its block, so the cases of a later
    // choice are not counted.
    if (line->FCode != kCodeChoiceCase) break;
    ++count;
  }
  return count;
}

// A choice or a number input that did not join a message opens a window of its own.
void openUnlessShowing() {
  // A window that is still visible but already closing counts as not showing and is opened anew.
  // One that stays open is kept, so the choices or the number join the text in it.
  if (GameScenes->MessageIsVisible() && !GameScenes->MessageIsClosing()) return;
  GameSystem->FShowFace = 1;
  GameScenes->MessageOpen();
}

}  // namespace

// Expects Frame.FLineIndex to stand on the line after Line already. From there the command takes
// in the continuation lines and, if it fits, a choice or number input that follows, so that one
// window shows them together.
void TQelgBaseScripter::CmdShowMessage(TQelgScriptData& Frame, const TQelEventScriptLine& Line) {
  GameSystem->FShowFace = 1;
  GameScenes->MessageOpen();
  GameScenes->MessageAddLine(Line.FText);
  // Each continuation is consumed here by moving the index. A message with two continuations makes
  // three MessageAddLine calls and moves FLineIndex by two.
  while (Frame.CurrentLine().FCode == kCodeMessageContinuation) {
    GameScenes->MessageAddLine(Frame.CurrentLine().FText);
    ++Frame.FLineIndex;
  }
  FMessageWait = 1;
  // Bound before FLineIndex moves on, so it still names the choice or number line when that line
  // is handed to its handler below.
  const TQelEventScriptLine& next = Frame.CurrentLine();
  if (next.FCode == kCodeShowChoice) {
    // The choices join the message when the window has room for every case.
    if (countChoiceCases(Frame, Frame.FLineIndex) + GameScenes->MessageLineCount() <=
        kMessageLineLimit) {
      // The index has to move before the call, because CmdShowChoice looks for the cases from
      // FLineIndex onward. It also keeps the choice from running a second time as a command of its
      // own. If the cases do not fit, the index stays and the choice is left as the next command.
      ++Frame.FLineIndex;
      CmdShowChoice(Frame, next);
    }
  } else if (next.FCode == kCodeInputNumber && GameScenes->MessageLineCount() < kMessageLineLimit) {
    ++Frame.FLineIndex;
    CmdInputNumber(Frame, next);
  }
}

// Runs either as a command of its own or straight from CmdShowMessage. In both cases FLineIndex
// must already be past the choice line.
void TQelgBaseScripter::CmdShowChoice(TQelgScriptData& Frame, const TQelEventScriptLine& Line) {
  openUnlessShowing();
  for (int32_t k = Frame.FLineIndex; const TQelEventScriptLine* line = lineAt(Frame, k); ++k) {
    if (line->FIndent != Line.FIndent) continue;
    // Cases with parameter 0 from 0 to 3 are offered. One above 3 ends the list without being
    // shown, although countChoiceCases includes it in its count.
    if (line->FCode != kCodeChoiceCase || line->GetParam(0) > 3) break;
    GameScenes->MessageAddChoice(line->FText);
  }
  FMessageWait = 1;
  // The cell is chosen by the indent of the choice, the same indent its case lines have. The
  // choices have to be added before this call.
  GameScenes->MessageSetChoice(Line.GetParam(0), Frame.ResultCell(Line.FIndent));
}

// Takes no result cell, unlike a choice: the two parameters go to the message window and the frame
// is not used.
void TQelgBaseScripter::CmdInputNumber(TQelgScriptData&, const TQelEventScriptLine& Line) {
  openUnlessShowing();
  GameScenes->MessageSetNumberInput(Line.GetParam(0), Line.GetParam(1));
  FMessageWait = 1;
}

// Opens no window; the four settings are kept in GameSystem. The last two are cut to a byte, so
// 256 would be stored as 0.
void TQelgBaseScripter::CmdMessageOptions(TQelgScriptData&, const TQelEventScriptLine& Line) {
  GameSystem->FMessageTransparent = Line.GetParam(0);
  GameSystem->FMessagePosition = Line.GetParam(1);
  GameSystem->FMessageAvoidHero = static_cast<uint8_t>(Line.GetParam(2));
  GameSystem->FMessageEventsMove = static_cast<uint8_t>(Line.GetParam(3));
}

// The graphic is loaded last, once the new name is in place. FShowFace is left alone here; the
// commands that open a window set it.
void TQelgBaseScripter::CmdChangeFace(TQelgScriptData&, const TQelEventScriptLine& Line) {
  GameSystem->FFaceName = Line.FText;
  GameSystem->FFaceIndex = Line.GetParam(0);
  GameSystem->FFaceRight = Line.GetParam(1);
  GameSystem->FFaceFlip = static_cast<uint8_t>(Line.GetParam(2));
  GameSystem->LoadFaceGraphic();
}

void TQelgBaseScripter::CmdStartBattle(TQelgScriptData& Frame, const TQelEventScriptLine& Line) {
  TBattleRequest request;
  request.FMonsterGroupId = OperandValue(Line.GetParam(0), Line.GetParam(1));
  // The backdrop comes from the first source that applies: the line's own text if parameter 2 is
  // 1, then the backdrop set in GameSystem if it is not empty, then that of the ground under the
  // party.
  if (Line.GetParam(2) == 1) {
    request.FBackdropName = Line.FText;
  } else if (!GameSystem->FBattleBackdrop.empty()) {
    request.FBackdropName = GameSystem->FBattleBackdrop;
  } else {
    request.FBackdropName = partyGroundBackdrop();
  }
  // Parameter 3 is used twice. With 0 there is no escape, with 1 escape is allowed and also sets
  // FEndOnEscape, and with 2 it is allowed while FEndOnEscape is cleared.
  request.FEscapeAllowed = Line.GetParam(3) > 0;
  request.FDefeatAllowed = Line.GetParam(4) > 0;
  request.FFirstStrike = static_cast<uint8_t>(Line.GetParam(5));
  request.FResultCell = Frame.ResultCell(Line.FIndent);
  GameScenes->StartBattle(request);
  // An escape then ends the frame without running a case.
  FEndOnEscape = Line.GetParam(3) == 1;
}

void TQelgBaseScripter::CmdOpenShop(TQelgScriptData& Frame, const TQelEventScriptLine& Line) {
  GameSystem->FShowFace = 1;
  TShopRequest request;
  request.FShopType = Line.GetParam(0);
  request.FMessageSet = Line.GetParam(1);
  request.FResultFlag = Frame.ResultCell(Line.FIndent);
  // The goods fill the rest of the line from parameter 4. A line with 7 parameters gives three
  // goods, one with 4 or fewer an empty list.
  for (int32_t k = 4; k < Line.ParamCount(); ++k) request.FGoods.push_back(Line.GetParam(k));
  GameScenes->OpenShop(request);
}

void TQelgBaseScripter::CmdShowInn(TQelgScriptData& Frame, const TQelEventScriptLine& Line) {
  const int32_t set = Line.GetParam(0);
  const int32_t price = Line.GetParam(1);
  const TResultCell cell = Frame.ResultCell(Line.FIndent);
  if (price == 0) {
    // Free: no window; the next step finds it hidden and rests.
    GameScenes->OfferInn(0, cell);
    // No choice is shown to fill the cell, so the stay is recorded directly.
    cell.Set(TInnResult::kStay);
    return;
  }
  GameSystem->FShowFace = 1;
  GameScenes->MessageOpen();
  // "\$" opens the gold window; byte 1 is a narrow space.
  GameScenes->MessageAddLine("\\$" + innTerm(set, kOfferBefore) + "\x01" + std::to_string(price) +
                             DbVocabulary->Term(TQelVocabulary::kCurrencyTerm) +
                             innTerm(set, kOfferAfter));
  // The question is optional: without one the window holds the offer line followed at once by the
  // two choices.
  if (!innTerm(set, kQuestion).empty()) GameScenes->MessageAddLine(innTerm(set, kQuestion));
  // Too little gold only changes the code in front of the stay choice, which is offered all the
  // same. At a price of 60, 59 gold gives \C[3] and 60 gold gives \C[0].
  const bool goldShort = GamePartyInfo->FGold < price;
  GameScenes->MessageAddChoice((goldShort ? "\\C[3]" : "\\C[0]") + innTerm(set, kStayChoice));
  GameScenes->MessageAddChoice("\\C[0]" + innTerm(set, kCancelChoice));
  GameScenes->MessageSetChoice(kInnCancelValue, cell);
  // The price is only handed over with the cell; no gold is taken in this command.
  GameScenes->OfferInn(price, cell);
  FMessageWait = 1;
}

void TQelgBaseScripter::CmdEnterHeroName(TQelgScriptData&, const TQelEventScriptLine& Line) {
  TNameRequest request;
  request.FActorId = Line.GetParam(0);
  request.FCharPage = Line.GetParam(1);
  request.FShowCurrentName = Line.GetParam(2) != 0;
  GameScenes->EnterHeroName(request);
}

void TQelgBaseScripter::CmdOpenSaveMenu(TQelgScriptData&, const TQelEventScriptLine&) {
  GameScenes->OpenSaveScene();
}

void TQelgBaseScripter::CmdOpenMainMenu(TQelgScriptData&, const TQelEventScriptLine&) {
  GameScenes->OpenMenu();
}

void TQelgBaseScripter::CmdGameOver(TQelgScriptData&, const TQelEventScriptLine&) {
  GameSystem->PlayMusic(GameSystem->GetGameOverMusic(), false);
  GameScenes->OpenGameOver();
}

// Music and sound are stopped directly through the Sonrel calls before the reset, with no request
// to GameScenes.
void TQelgBaseScripter::CmdReturnToTitle(TQelgScriptData&, const TQelEventScriptLine&) {
  SonrelStopMusic();
  SonrelStopSound();
  GameDraw->Reset();
}

// Called once while ScriptCommandTable builds its table. A new handler in this file needs a line
// here, and its code must not be registered elsewhere. The continuation code has no entry because
// CmdShowMessage consumes those lines itself.
void RegisterMessageCommands(TQelgCommandTable& Table) {
  using S = TQelgBaseScripter;
  Table.Register(kCodeShowMessage, &S::CmdShowMessage);
  Table.Register(kCodeMessageOptions, &S::CmdMessageOptions);
  Table.Register(kCodeChangeFace, &S::CmdChangeFace);
  Table.Register(kCodeShowChoice, &S::CmdShowChoice);
  Table.Register(kCodeInputNumber, &S::CmdInputNumber);
  Table.Register(kCodeStartBattle, &S::CmdStartBattle);
  Table.Register(kCodeOpenShop, &S::CmdOpenShop);
  Table.Register(kCodeShowInn, &S::CmdShowInn);
  Table.Register(kCodeEnterHeroName, &S::CmdEnterHeroName);
  Table.Register(kCodeOpenSaveMenu, &S::CmdOpenSaveMenu);
  Table.Register(kCodeOpenMainMenu, &S::CmdOpenMainMenu);
  Table.Register(kCodeGameOver, &S::CmdGameOver);
  Table.Register(kCodeReturnToTitle, &S::CmdReturnToTitle);
}
