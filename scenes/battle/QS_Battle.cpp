/*
 * Runs a battle as a small state machine: party commands, hero commands, then the turn, round
 * after round. The first Update plays the opening; each Update then steps the frame and handles
 * the current state. Choices, messages and waits run frame loops of their own inside it, so one
 * Update can last many frames. Commands are written into each hero's FAction, StartTurn sorts the
 * combatants into FActionOrder, and UpdateTurn takes them off one by one. The end is thrown as
 * EQelBattleEnd, which unwinds whatever loops are running back to Update.
 */
#include "scenes/battle/QS_Battle.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/GR_System.h"
#include "data/QD_Item.h"
#include "data/QD_Skill.h"
#include "data/QD_Vocabulary.h"
#include "data/ResourceFile.h"
#include "media/CaldraDraw.h"
#include "media/MultiInput.h"
#include "scenes/QS_Debug.h"
#include "scenes/QS_Field.h"
#include "scenes/windows/QS_ItemWindow.h"
#include "scenes/windows/QS_MessageWindow.h"
#include "scenes/windows/QS_SkillWindow.h"
#include "state/QGD_System.h"
#include "state/Random.h"
#include "state/RunFlags.h"
#include "state/actors/QGD_Monster.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/actors/QGD_Player.h"
#include "state/script/QGD_Scripter.h"
#include "state/world/QGD_Map.h"
#include "state/world/QGD_Screen.h"

namespace {

constexpr int kBackdropWidth = 320;
constexpr int kBackdropHeight = 160;
constexpr int kSlideSteps = 9;
constexpr int kTimerX = 4;
constexpr int kTimerY = 140;

// The debug scene over the battle, in frames of its own until it is left; the battle then goes
// on where it stood.
void RunDebugScene() {
  GameSystem->FScene = kSceneDebug;
  for (;;) {
    GameInput->Update();
    DebugScene->Update();
    // Checked before drawing, so the debug scene is not drawn again once its own Update has
    // changed the scene number.
    if (GameSystem->FScene != kSceneDebug) return;
    if (GameDraw->LagAllowsDrawing()) {
      DebugScene->Draw();
      GameDraw->Present();
    }
    GameDraw->WaitFrame();
  }
}

// Vocabulary terms of the battle's course.
enum : int32_t {
  kTermAppears = 1,
  kTermFirstStrike = 2,
  kTermEscaped = 3,
  kTermEscapeFailed = 4,
  kTermVictory = 5,
  kTermDefeat = 6,
  kTermExperience = 7,
  kTermGoldBefore = 8,
  kTermGoldAfter = 9,
  kTermItemFound = 10,
  kTermCurrency = 95,
  kTermFight = 101,
  kTermAuto = 102,
  kTermEscape = 103,
  kTermAttack = 104,
  kTermDefend = 105,
  kTermItem = 106,
};

// The message window's long and short waits and the narrow space.
constexpr char kLongWait[] = "\\|";
constexpr char kShortWait[] = "\\.";
constexpr char kNarrowSpace[] = "\x01";

const std::string& term(int32_t Id) {
  return DbVocabulary->Term(Id);
}

bool pressed(InputButtons Buttons) {
  return (GameInput->FPressed & Buttons) != 0;
}

bool held(InputButtons Buttons) {
  return (GameInput->FHeld & Buttons) != 0;
}

void playSound(TQelSound& (TQelgSystem::*Sound)()) {
  GameSystem->PlaySound((GameSystem->*Sound)());
}

// 150 less the monsters' speed as a percentage of the party's, within 0 to 100.
int32_t escapeChance(int32_t MonsterAgility, int32_t PartyAgility) {
  // Equal speeds give 150 - 100 = 50; monsters at 120 against a party at 100 give 30; monsters at
  // half the party's speed reach the upper limit of 100.
  const double ratio = std::nearbyint(100.0 * MonsterAgility / PartyAgility);
  return static_cast<int32_t>(std::clamp(150.0 - ratio, 0.0, 100.0));
}

template <class Action>
void forEachMember(Action action) {
  for (int32_t slot = 0; slot < GamePartyInfo->GetMemberCount(); ++slot)
    action(*GamePartyInfo->GetMember(slot));
}

template <class Action>
void forEachMonster(Action action) {
  for (int32_t i = 0; i < GameMonster->Count(); ++i) action(GameMonster->GetMember(i));
}

// A troop's rewards are summed wide: a group may place any number of monsters.
int32_t toInt32(int64_t Value) {
  return static_cast<int32_t>(std::min<int64_t>(Value, std::numeric_limits<int32_t>::max()));
}

}  // namespace

TQelBattleScene* BattleScene = nullptr;

TQelBattleScene::TQelBattleScene()
    : FBackdrop(std::make_unique<TCaldraSheet>()),
      FStatusWindow(std::make_unique<TQelBattleStatusWindow>()),
      FPartyCommandWindow(std::make_unique<TQelWindow>()),
      FHeroCommandWindow(std::make_unique<TQelWindow>()),
      FSkillWindow(std::make_unique<TQelSkillWindow>()),
      FItemWindow(std::make_unique<TQelItemWindow>()),
      FHeroTargetWindow(std::make_unique<TQelBattleStatusWindow>()),
      FMonsterTargetWindow(std::make_unique<TQelBattleMonsterWindow>()),
      FMessageWindow(std::make_unique<TQelBattleMessageWindow>()) {
  Reset();
}

TQelBattleScene::~TQelBattleScene() = default;

// The order is also the drawing order: the status window lies lowest and the battle message window
// on top.
std::vector<TQelWindow*> TQelBattleScene::Windows() const {
  return {FStatusWindow.get(),        FPartyCommandWindow.get(), FHeroCommandWindow.get(),
          FSkillWindow.get(),         FItemWindow.get(),         FHeroTargetWindow.get(),
          FMonsterTargetWindow.get(), FMessageWindow.get()};
}

// Leaves the request fields, FResultCell and FEnding alone. BeginBattle resets and then reads the
// request, and EndBattle still needs FDefeatAllowed after its own call.
void TQelBattleScene::Reset() {
  TQelScene::Reset();
  FStarted = false;
  FState = kStatePartyCommand;
  FBackdrop->FreeImage();
  for (TQelWindow* window : Windows()) window->Hide();
  FCurrentHeroIndex = 0;
  FCurrentHero = nullptr;
  FItemTopRow = 0;
  FItemCursor = 0;
  FEscapeChance = 0;
  FActionOrder.clear();
  GameMonster->Clear();
  GameBattleScripter->Clear();
}

// Only stores the request. The battle itself begins at the next Update that finds FStarted false.
void TQelBattleScene::SetUp(const TBattleRequest& Request) {
  FMonsterGroupId = Request.FMonsterGroupId;
  FBackdropName = Request.FBackdropName;
  FEscapeAllowed = Request.FEscapeAllowed;
  FDefeatAllowed = Request.FDefeatAllowed;
  FFirstStrike = Request.FFirstStrike != 0;
  FResultCell = Request.FResultCell;
}

// ---- the frame ----

void TQelBattleScene::Update() {
  // Victory, defeat, escape, the timer and the end-battle command all finish by throwing from deep
  // inside nested loops. Catching here drops the rest of the frame, so nothing goes on working
  // with a battle that has been reset.
  try {
    if (!FStarted) BeginBattle();
    StepFrame();
    switch (FState) {
      case kStatePartyCommand:
        UpdatePartyCommand();
        break;
      case kStateHeroCommand:
        UpdateHeroCommand();
        break;
      case kStateTurn:
        UpdateTurn();
        break;
    }
  } catch (const EQelBattleEnd&) {
    // The battle is over; the scene number says what follows.
  }
}

void TQelBattleScene::UpdatePartyCommand() {
  if (!pressed(kButtonDecision)) return;
  switch (FPartyCommandWindow->FCursorIndex) {
    case 0:
      playSound(&TQelgSystem::GetDecisionSound);
      // One before the first slot, since NextHero steps forward before it looks.
      FCurrentHeroIndex = -1;
      NextHero();
      SlideToHeroCommand();
      return;
    case 1:
      playSound(&TQelgSystem::GetDecisionSound);
      AutoBattle();
      return;
    case 2:
      if (!FEscapeAllowed) {
        playSound(&TQelgSystem::GetBuzzerSound);
        return;
      }
      playSound(&TQelgSystem::GetDecisionSound);
      TryEscape();
      return;
  }
}

void TQelBattleScene::UpdateHeroCommand() {
  if (pressed(kButtonDecision)) {
    playSound(&TQelgSystem::GetDecisionSound);
    // The list or target window opened next reads the same buttons, so this cursor rests until the
    // choice is made or cancelled.
    FHeroCommandWindow->SetCursorActive(false);
    if (ChooseHeroCommand()) {
      NextHero();
    } else {
      FHeroCommandWindow->SetCursorActive(true);
    }
  } else if (pressed(kButtonCancel)) {
    playSound(&TQelgSystem::GetCancelSound);
    PreviousHero();
  }
}

// Fills the hero's action in place and returns true once it is complete. False means the choice
// was cancelled; the half-written action does no harm because the hero stays in command and the
// next choice overwrites it.
bool TQelBattleScene::ChooseHeroCommand() {
  TQelgUnitActItem& act = FCurrentHero->FAction;
  switch (FHeroCommandWindow->FCursorIndex) {
    case 0:
      act.FKind = kActionBasic;
      act.FBasicType = kBasicAttack;
      // A hero whose attack hits the whole troop has no target to pick.
      if (!FCurrentHero->AttacksAll()) return SelectMonsterTarget();
      act.FTargetKind = TQelgUnitItem::kTargetTroop;
      return true;
    case 1:
      act.FKind = kActionSkill;
      return SelectSkill();
    case 2:
      act.FKind = kActionBasic;
      act.FBasicType = kBasicDefend;
      return true;
    case 3:
      act.FKind = kActionItem;
      return SelectItem();
  }
  return false;
}

// Carries out one action a call. Battle events run before each action and once more after the
// last, so the end of the battle is noticed between any two of them.
void TQelBattleScene::UpdateTurn() {
  RunBattleEvents();
  if (FActionOrder.empty()) {
    FFirstStrike = false;
    OpenPartyCommand();
    return;
  }
  TQelgUnitItem& unit = *FActionOrder.front();
  // Taken off before it acts; the reference is to the combatant itself, not to the list's entry,
  // so it stays good.
  FActionOrder.erase(FActionOrder.begin());
  ExecuteAction(unit);
}

// One frame of everything that moves, without reading input or drawing. The nested loops call it
// too, so animations, scripts and the timer go on while a menu waits. It can throw, as the timer
// or a script may end the battle here.
void TQelBattleScene::StepFrame() {
  GameScreen->Update();
  GameMonster->Update();
  for (TQelWindow* window : Windows()) window->Update();
  MessageWindow->Update();
  GameBattleScripter->Update();
  // Once the battle is being won, lost or ended, the timer no longer cuts it short.
  if (GamePartyInfo->FTimerInBattle && TimerRanOut() && !FEnding)
    EndBattle(TBattleResult::kEndedByCommand);
  if (::TestPlayMode && GameInput->AsyncKeyDown(platform::Key::F9)) RunDebugScene();
}

bool TQelBattleScene::TimerRanOut() {
  // A timer that was started but never set holds no time and runs out at no tick.
  const int32_t before = GamePartyInfo->FTimerFrames;
  // The condition in StepFrame asks for this before it looks at FEnding, so the timer keeps
  // counting during the closing messages although it can no longer end the battle.
  GamePartyInfo->TickTimer();
  return before > 0 && GamePartyInfo->GetTimerSeconds() == 0;
}

// For loops nested inside Update, which must read input themselves. The caller presents the frame,
// often after first checking whether to stop.
void TQelBattleScene::PumpFrame() {
  GameInput->Update();
  StepFrame();
}

// WaitFrames(30, 90) lasts 90 frames, or ends from the 31st on while decision or shift is held.
// With equal numbers, as in WaitFrames(4, 4), the early exit is never reached and the wait is
// exact. Holding cancel keeps the message standing until it is released. The flush stops these
// keys from acting on the next menu.
void TQelBattleScene::WaitFrames(int32_t Min, int32_t Max) {
  GameDraw->ResetTiming();
  for (int32_t i = 0; i < Max; ++i) {
    PumpFrame();
    PresentFrame();
    if (i >= Min && held(kButtonDecision | kButtonShift)) break;
  }
  while (held(kButtonCancel)) {
    PumpFrame();
    PresentFrame();
  }
  GameInput->Flush();
}

void TQelBattleScene::Draw() {
  TCaldraBoard& board = *GameDraw->FBoard;
  board.Clear();
  ApplyScreenColour(FBackdrop.get());
  // The screen's shake moves the backdrop sideways here; the windows are drawn afterwards at their
  // own places and stay still.
  board.Draw(GameScreen->FShakeX, 0, *FBackdrop, Bounds(0, 0, kBackdropWidth, kBackdropHeight));
  GameMonster->Draw(board);
  GameScreen->DrawWeather(board);
  for (TQelWindow* window : Windows()) window->Draw();
  MessageWindow->Draw();
  if (GamePartyInfo->FTimerInBattle && GamePartyInfo->FTimerVisible)
    GameSystem->FSystemGraphic->DrawTimer(board, kTimerX, kTimerY, GamePartyInfo->FTimerFrames);
}

void TQelBattleScene::LoadBackdrop() {
  // Sized before the name is checked, so a battle without a backdrop still has a sheet of the size
  // Draw copies from.
  FBackdrop->SetSize(kBackdropWidth, kBackdropHeight);
  if (FBackdropName.empty()) return;
  FBackdrop->LoadFromFile(FindResourceFile(FBackdropName, "Backdrop", ImageExtensions), true);
}

// ---- the course of the battle ----

void TQelBattleScene::BeginBattle() {
  Reset();
  FStarted = true;
  // EndBattle leaves this true and Reset does not touch it, so each battle has to clear it here.
  FEnding = false;
  LoadBackdrop();
  // The troop has to be in place before the escape chance below, which needs its average agility.
  GameMonster->SetupTroop(FMonsterGroupId);
  GamePartyInfo->ResetTurns();
  GameScreen->Flash(0, 0, 0, 0, 0);
  FEscapeChance =
      escapeChance(GameMonster->GetAverageAgility(), GamePartyInfo->GetAverageAgility());
  FMessageWindow->Clear();
  ShowScreen(GameSystem->GetBattleStartShowTransition());
  MessagePool->Clear();
  forEachMonster([](TQelgMonsterItem& monster) {
    if (monster.FPresent) MessagePool->Push(monster.GetName() + term(kTermAppears));
  });
  FMessageLine = 0;
  // Monsters are announced a page at a time. FMessageLine returns to 0 when the page is full, and
  // the next line then clears it for 4 frames. A line with more to follow on its page stands 8
  // frames; a full page or the last line stands 30 to 90.
  while (MessagePool->Count() > 0) {
    if (FMessageLine == 0) {
      FMessageWindow->Clear();
      WaitFrames(4, 4);
    }
    FMessageWindow->SetLine(FMessageLine, MessagePool->Pop());
    FMessageLine = (FMessageLine + 1) % TQelBattleMessageWindow::kLines;
    if (FMessageLine != 0 && MessagePool->Count() > 0) {
      WaitFrames(8, 8);
    } else {
      WaitFrames(30, 90);
    }
  }
  if (FFirstStrike) {
    FMessageWindow->Clear();
    FMessageWindow->SetLine(0, term(kTermFirstStrike));
    WaitFrames(30, 90);
  }
  FMessageWindow->Hide();
  OpenPartyCommand();
}

void TQelBattleScene::OpenCommandWindow(TQelWindow& Window, int X,
                                        const std::vector<TCommandEntry>& Entries) {
  Window.OpenAt(X, 160, 76, 80, false);
  Window.FItemCount = static_cast<int32_t>(Entries.size());
  // Rows are 16 pixels apart from 8 down, so the third entry is drawn at 40.
  for (size_t k = 0; k < Entries.size(); ++k)
    Window.DrawText(8, 8 + 16 * static_cast<int>(k), Entries[k].Text, Entries[k].Colour, true);
  Window.SetCursorActive(true);
}

void TQelBattleScene::OpenPartyCommand() {
  RunBattleEvents();
  FMessageWindow->Hide();
  // With nobody to command, NextHero runs past all the members, giving each an automatic action or
  // none, and starts the turn at once.
  if (!GamePartyInfo->AnyMemberTakesCommands()) {
    FCurrentHeroIndex = -1;
    NextHero();
    return;
  }
  FHeroCommandWindow->SetCursorShown(false);
  FStatusWindow->Fill();
  FStatusWindow->FX = 76;
  FStatusWindow->SetCursorShown(false);
  OpenCommandWindow(
      *FPartyCommandWindow, 0,
      {{term(kTermFight), 0}, {term(kTermAuto), 0}, {term(kTermEscape), FEscapeAllowed ? 0 : 3}});
  FState = kStatePartyCommand;
}

void TQelBattleScene::OpenHeroCommand() {
  FPartyCommandWindow->SetCursorActive(false);
  FCurrentHero = GamePartyInfo->GetMember(FCurrentHeroIndex);
  // The status window's cursor marks the hero whose command is being asked for.
  FStatusWindow->SetCursorIndex(FCurrentHeroIndex);
  FStatusWindow->SetCursorShown(true);
  OpenCommandWindow(*FHeroCommandWindow, 244,
                    {{term(kTermAttack), 0},
                     {FCurrentHero->GetSkillCommandName(), 0},
                     {term(kTermDefend), 0},
                     {term(kTermItem), 0}});
  FState = kStateHeroCommand;
}

void TQelBattleScene::NextHero() {
  for (;;) {
    ++FCurrentHeroIndex;
    if (FCurrentHeroIndex >= GamePartyInfo->GetMemberCount()) {
      StartTurn();
      return;
    }
    TQelgPlayerItem& hero = *GamePartyInfo->GetMember(FCurrentHeroIndex);
    if (hero.TakesCommands()) {
      OpenHeroCommand();
      return;
    }
    // Written each round, so a member who cannot be commanded does not repeat the action of an
    // earlier turn.
    hero.FAction.FKind = hero.IsAutoBattle() ? kActionAuto : kActionNone;
  }
}

// Steps back over members who take no commands. Going back from the first who does reopens the
// party's commands.
void TQelBattleScene::PreviousHero() {
  do {
    --FCurrentHeroIndex;
    if (FCurrentHeroIndex < 0) {
      OpenPartyCommand();
      SlideToPartyCommand();
      return;
    }
  } while (!GamePartyInfo->GetMember(FCurrentHeroIndex)->TakesCommands());
  OpenHeroCommand();
}

// Moves the three windows together by Step a frame for nine frames. Input is not read meanwhile,
// and the flush drops what was pressed before.
void TQelBattleScene::Slide(int PartyX, int StatusX, int HeroX, int Step) {
  GameDraw->ResetTiming();
  for (int i = 1; i <= kSlideSteps; ++i) {
    FPartyCommandWindow->FX = PartyX + Step * i;
    FStatusWindow->FX = StatusX + Step * i;
    FHeroCommandWindow->FX = HeroX + Step * i;
    StepFrame();
    PresentFrame();
  }
  GameInput->Flush();
}

void TQelBattleScene::SlideToHeroCommand() {
  // Nine steps of -8 make -72: the party's commands end at -76, just off the screen, the status
  // window at 0 and the hero's commands at 244.
  Slide(-4, 72, 316, -8);
}

void TQelBattleScene::SlideToPartyCommand() {
  // The way back: after 72 pixels the party's commands stand at 0, the status window at 76 and the
  // hero's commands at 320, off the right edge.
  Slide(-72, 4, 248, 8);
}

// Waits in frames of its own until the window's cursor is confirmed or cancelled, and hides the
// window either way. The flush keeps the same press from being taken again by the list or command
// window beneath.
bool TQelBattleScene::ChooseTarget(TQelWindow& Window) {
  for (;;) {
    PumpFrame();
    if (pressed(kButtonDecision)) break;
    if (pressed(kButtonCancel)) {
      playSound(&TQelgSystem::GetCancelSound);
      GameInput->Flush();
      Window.Hide();
      return false;
    }
    PresentFrame();
  }
  playSound(&TQelgSystem::GetDecisionSound);
  GameInput->Flush();
  Window.Hide();
  return true;
}

bool TQelBattleScene::SelectMonsterTarget() {
  FMonsterTargetWindow->Fill();
  GameDraw->ResetTiming();
  if (!ChooseTarget(*FMonsterTargetWindow)) return false;
  FCurrentHero->FAction.FTargetKind = TQelgUnitItem::kTargetMonster;
  // Read after ChooseTarget has hidden the window, so hiding must leave the cursor where it was.
  FCurrentHero->FAction.FTargetIndex = FMonsterTargetWindow->SelectedMonster();
  return true;
}

bool TQelBattleScene::SelectHeroTarget() {
  GameDraw->ResetTiming();
  FHeroTargetWindow->Fill();
  FHeroTargetWindow->FX = 0;
  FHeroTargetWindow->SetCursorActive(true);
  if (!ChooseTarget(*FHeroTargetWindow)) return false;
  FCurrentHero->FAction.FTargetKind = TQelgUnitItem::kTargetHero;
  FCurrentHero->FAction.FTargetIndex = FHeroTargetWindow->FCursorIndex;
  return true;
}

bool TQelBattleScene::ChooseSkillTarget(int32_t SkillId) {
  const TQelSkillItem& skill = DbSkill->GetByID(SkillId);
  TQelgUnitActItem& act = FCurrentHero->FAction;
  // Skills of another type than the normal one are aimed at nobody, so their scope is not looked
  // at.
  if (skill.FType != TQelSkillItem::kNormal) {
    act.FTargetKind = TQelgUnitItem::kTargetNone;
    return true;
  }
  switch (skill.FScope) {
    case 0:
      return SelectMonsterTarget();
    case 1:
      act.FTargetKind = TQelgUnitItem::kTargetTroop;
      return true;
    case 2:
      act.FTargetKind = TQelgUnitItem::kTargetHero;
      act.FTargetIndex = FCurrentHeroIndex;
      return true;
    case 3:
      return SelectHeroTarget();
    case 4:
      act.FTargetKind = TQelgUnitItem::kTargetParty;
      return true;
  }
  // A scope outside 0 to 4 counts as a cancelled choice, and the list stays open.
  return false;
}

bool TQelBattleScene::ChooseItemTarget(int32_t ItemId) {
  const TQelItemItem& item = DbItem->GetByID(ItemId);
  switch (item.FKind) {
    case TQelItemItem::kMedicine:
      if (item.FTargetAll == 0) return SelectHeroTarget();
      FCurrentHero->FAction.FTargetKind = TQelgUnitItem::kTargetParty;
      return true;
    case TQelItemItem::kSkillItem:
      return ChooseSkillTarget(item.FSkill);
  }
  return true;
}

// Keeps the list open until TakeEntry accepts an entry or cancel is pressed. A false from
// TakeEntry, for an unusable entry or a cancelled target, simply lets the loop go on.
bool TQelBattleScene::ChooseFromList(TQelWindow& List, const std::function<bool()>& TakeEntry) {
  for (;;) {
    PumpFrame();
    if (pressed(kButtonDecision)) {
      if (TakeEntry()) {
        GameInput->Flush();
        List.Hide();
        return true;
      }
    } else if (pressed(kButtonCancel)) {
      break;
    }
    PresentFrame();
  }
  playSound(&TQelgSystem::GetCancelSound);
  GameInput->Flush();
  List.Hide();
  return false;
}

bool TQelBattleScene::TakeListEntry(TQelWindow& List, bool Usable,
                                    const std::function<bool()>& ChooseTargetOf) {
  if (!Usable) {
    playSound(&TQelgSystem::GetBuzzerSound);
    return false;
  }
  playSound(&TQelgSystem::GetDecisionSound);
  // The list goes on being updated while the target is chosen, so its cursor is switched off to
  // keep it from moving along.
  List.SetCursorActive(false);
  if (ChooseTargetOf()) return true;
  List.SetCursorActive(true);
  return false;
}

bool TQelBattleScene::SelectSkill() {
  TQelgUnitActItem& act = FCurrentHero->FAction;
  FSkillWindow->Open(FCurrentHero->FID);
  GameDraw->ResetTiming();
  // The last skill is remembered in the hero's own action, so each hero's list reopens where that
  // hero left it.
  if (act.FSkillId > 0) {
    FSkillWindow->SetTopRow(act.FSkillTopRow);
    FSkillWindow->SelectSkill(act.FSkillId);
  }
  return ChooseFromList(*FSkillWindow, [this, &act] {
    act.FSkillTopRow = FSkillWindow->FTopRow;
    act.FSkillId = FSkillWindow->SelectedSkillId();
    return TakeListEntry(*FSkillWindow, FCurrentHero->CanUseSkill(act.FSkillId),
                         [this, &act] { return ChooseSkillTarget(act.FSkillId); });
  });
}

bool TQelBattleScene::SelectItem() {
  TQelgUnitActItem& act = FCurrentHero->FAction;
  FItemWindow->Open(FCurrentHero->FID);
  GameDraw->ResetTiming();
  // Unlike skills, the place in the item list is kept by the scene and shared by all heroes until
  // Reset. A cursor of 0 is the top, with nothing to restore.
  if (FItemCursor > 0) {
    FItemWindow->SetTopRow(FItemTopRow);
    FItemWindow->SetCursorIndex(FItemCursor);
  }
  return ChooseFromList(*FItemWindow, [this, &act] {
    FItemTopRow = FItemWindow->FTopRow;
    FItemCursor = FItemWindow->FCursorIndex;
    act.FItemId = FItemWindow->SelectedItemId();
    return TakeListEntry(*FItemWindow, FCurrentHero->CanUseItem(act.FItemId),
                         [this, &act] { return ChooseItemTarget(act.FItemId); });
  });
}

void TQelBattleScene::AutoBattle() {
  // Just marks the heroes; StartTurn has each of them choose an action.
  forEachMember([](TQelgPlayerItem& hero) { hero.FAction.FKind = kActionAuto; });
  StartTurn();
}

void TQelBattleScene::TryEscape() {
  // A failed escape costs the party its turn, as the heroes go into it without actions.
  forEachMember([](TQelgPlayerItem& hero) { hero.FAction.FKind = kActionNone; });
  FMessageWindow->Clear();
  if (Random(100) < FEscapeChance || FFirstStrike) {
    FMessageWindow->SetLine(0, term(kTermEscaped));
    WaitFrames(10, 40);
    playSound(&TQelgSystem::GetEscapeSound);
    // Throws, so the lines below are reached only when the escape failed.
    EndBattle(TBattleResult::kEscape);
  }
  FMessageWindow->SetLine(0, term(kTermEscapeFailed));
  WaitFrames(10, 40);
  // Each failure makes the next try easier: a chance of 50 becomes 60, then 70.
  FEscapeChance += 10;
  StartTurn();
}

int32_t TQelBattleScene::CompareActionOrder(const TQelgUnitItem& A, const TQelgUnitItem& B) {
  // Negative when A goes first, so the higher value acts earlier: 120 against 100 gives -20.
  return B.FOrderValue - A.FOrderValue;
}

void TQelBattleScene::StartTurn() {
  GamePartyInfo->CountTurn();
  if (FFirstStrike) {
    // After a first strike the monsters stand idle for this turn; UpdateTurn clears the flag when
    // the turn is over.
    forEachMonster([](TQelgMonsterItem& monster) { monster.FAction.FKind = kActionNone; });
  } else {
    GameMonster->ChooseActions();
  }
  FStatusWindow->Hide();
  FPartyCommandWindow->Hide();
  FHeroCommandWindow->Hide();
  FMessageWindow->Clear();
  FActionOrder.clear();
  forEachMember([this](TQelgPlayerItem& hero) { FActionOrder.push_back(&hero); });
  forEachMonster([this](TQelgMonsterItem& monster) {
    if (monster.FPresent) FActionOrder.push_back(&monster);
  });
  for (TQelgUnitItem* unit : FActionOrder)
    if (unit->FAction.FKind == kActionAuto) unit->ChooseAction();
  // Rolled once for each combatant before sorting, so the values stay fixed while they are
  // compared. The sort is stable: on a tie heroes go before monsters, and lower slots before
  // higher ones.
  for (TQelgUnitItem* unit : FActionOrder) unit->RollActionOrder();
  std::stable_sort(FActionOrder.begin(), FActionOrder.end(),
                   [](const TQelgUnitItem* A, const TQelgUnitItem* B) {
                     return CompareActionOrder(*A, *B) < 0;
                   });
  GameBattleScripter->ResetPageFlags();
  FState = kStateTurn;
}

// Returns only if the battle goes on, since Defeat and Victory both end in a throw. Defeat is
// checked first, so when both sides are down the party has lost.
void TQelBattleScene::CheckBattleEnd() {
  bool partyDown = true;
  forEachMember([&partyDown](TQelgPlayerItem& hero) {
    if (!hero.HasLastingNoActionCondition()) partyDown = false;
  });
  if (partyDown) Defeat();
  bool troopAlive = false;
  forEachMonster([&troopAlive](TQelgMonsterItem& monster) {
    if (monster.IsAlive()) troopAlive = true;
  });
  if (!troopAlive) Victory();
}

void TQelBattleScene::RunBattleEvents() {
  CheckBattleEnd();
  FMessageWindow->Clear();
  // Runs the current script to its end, checks for a winner, then lets the troop's pages start
  // another, until none starts. A script's damage can therefore end the battle before the next
  // page is considered.
  do {
    while (GameBattleScripter->IsRunning()) {
      PumpFrame();
      // Asked again after the step, so a script that has just finished does not cost an extra
      // frame.
      if (GameBattleScripter->IsRunning()) PresentFrame();
    }
    // A game-over command ends the battle without a result.
    if (GameSystem->FScene == kSceneGameOver) throw EQelBattleEnd();
    CheckBattleEnd();
    GameBattleScripter->CheckBattlePages(FMonsterGroupId);
  } while (GameBattleScripter->IsRunning());
}

// Blanks the lines from FMessageLine down and leaves those above it standing.
void TQelBattleScene::ClearMessageLines() {
  for (int32_t line = FMessageLine; line < TQelBattleMessageWindow::kLines; ++line)
    FMessageWindow->SetLine(line, std::string());
}

// ---- the end ----

void TQelBattleScene::WaitForMessagePage() {
  // A page counts as showing until it begins to close, so the next one need not wait for the
  // closing to finish.
  auto showing = [] { return MessageWindow->IsVisible() && MessageWindow->FCloseState == 0; };
  while (showing()) {
    PumpFrame();
    if (showing()) PresentFrame();
  }
}

void TQelBattleScene::ShowMessagePool() {
  FMessageLine = 0;
  while (MessagePool->Count() > 0) {
    GameSystem->FShowFace = 0;
    MessageWindow->Open();
    while (MessagePool->Count() > 0 && MessageWindow->LineCount() < kMessageLineLimit) {
      const std::string line = MessagePool->Pop();
      // An empty string in the pool breaks the page and is not shown itself. If it comes first,
      // the page has no lines and is not waited for.
      if (line.empty()) break;
      MessageWindow->AddLine(line);
    }
    if (MessageWindow->LineCount() > 0) WaitForMessagePage();
  }
  MessageWindow->Hide();
}

void TQelBattleScene::Victory() {
  // Set before the messages, whose frames still run the timer and scripts: from here on neither
  // the timer nor Abort can end the battle a second time.
  FEnding = true;
  GameSystem->PlayMusic(GameSystem->GetVictoryMusic(), false);
  FMessageWindow->Hide();
  MessageWindow->Open();
  int64_t experience = 0;
  int64_t gold = 0;
  std::vector<int32_t> drops;
  // Monsters that are not present give nothing. The roll includes its own limit, so a drop chance
  // of 25 succeeds for the rolls 0 to 25, 26 in a hundred.
  forEachMonster([&](TQelgMonsterItem& monster) {
    if (!monster.FPresent) return;
    experience += monster.GetExp();
    gold += monster.GetGold();
    // A chance of 0 still drops one time in a hundred.
    if (monster.GetDropItem() > 0 && monster.GetDropChance() >= Random(100))
      drops.push_back(monster.GetDropItem());
  });
  MessagePool->Clear();
  MessagePool->Push(term(kTermVictory) + kLongWait);
  if (experience > 0)
    MessagePool->Push(std::to_string(experience) + kNarrowSpace + term(kTermExperience) +
                      kShortWait);
  if (gold > 0)
    MessagePool->Push(term(kTermGoldBefore) + kNarrowSpace + std::to_string(gold) +
                      term(kTermCurrency) + term(kTermGoldAfter) + kShortWait);
  for (int32_t item : drops)
    MessagePool->Push(DbItem->GetByID(item).FName + term(kTermItemFound) + kShortWait);
  ShowMessagePool();
  // Each hero still standing gets the full sum, not a share of it. The second ShowMessagePool
  // below shows whatever has been queued since the first.
  forEachMember([experience](TQelgPlayerItem& hero) {
    if (hero.FHp > 0) hero.GainExp(toInt32(experience), true);
  });
  GamePartyInfo->AddGold(toInt32(gold));
  for (int32_t item : drops) GamePartyInfo->AddItem(item, 1);
  ShowMessagePool();
  FMessageWindow->Clear();
  EndBattle(TBattleResult::kVictory);
}

void TQelBattleScene::Defeat() {
  FEnding = true;
  GameSystem->PlayMusic(GameSystem->GetGameOverMusic(), false);
  FMessageWindow->Hide();
  MessageWindow->Open();
  MessageWindow->AddLine(term(kTermDefeat));
  WaitForMessagePage();
  MessageWindow->Hide();
  FMessageWindow->Clear();
  // Whether the game is over or the field goes on is decided there, from FDefeatAllowed.
  EndBattle(TBattleResult::kDefeat);
}

void TQelBattleScene::Abort() {
  // The end-battle command in a field script finds no battle to end.
  if (GameSystem->FScene != kSceneBattle || !FStarted || FEnding) return;
  EndBattle(TBattleResult::kEndedByCommand);
}

void TQelBattleScene::EndBattle(TBattleResult Result) {
  FEnding = true;
  // A message or choice of a battle event does not stay open on the field.
  MessageWindow->Hide();
  FResultCell.Set(Result);
  // Goes through all the players in GamePlayer, not just the party, so somebody who left during
  // the battle is tidied up too.
  for (int32_t i = 0; i < GamePlayer->Count(); ++i) GamePlayer->GetByIndex(i).EndBattle();
  // Must come before Reset, which frees the backdrop, hides the windows and clears the monsters
  // the transition still has to show.
  EraseScreen(GameSystem->GetBattleEndEraseTransition());
  Reset();
  GameScreen->Flash(0, 0, 0, 0, 0);
  if (BattleTestMode) {
    WaitFrames(30, 30);
    GameSystem->FScene = kSceneGameOver;
  } else if (Result == TBattleResult::kDefeat && !FDefeatAllowed) {
    GameSystem->FScene = kSceneGameOver;
  } else {
    ReturnToField(Result);
  }
  // Thrown on each path, so no caller goes on after EndBattle.
  throw EQelBattleEnd();
}

void TQelBattleScene::ReturnToField(TBattleResult Result) {
  GamePartyInfo->CountBattle();
  switch (Result) {
    case TBattleResult::kVictory:
      GamePartyInfo->CountVictory();
      break;
    case TBattleResult::kEscape:
      GamePartyInfo->CountEscape();
      break;
    case TBattleResult::kDefeat:
      GamePartyInfo->CountDefeat();
      break;
    // An end by command or by the timer adds to the battles fought but not to victories, escapes
    // or defeats.
    case TBattleResult::kEndedByCommand:
      break;
  }
  GameMap->FEvents.RefreshPages();
  GameSystem->FScene = kSceneField;
  // The field's music comes back at full volume instead of repeating the fade-in it was first
  // started with.
  GameSystem->FMusicBeforeBattle.FFadeIn = 0;
  GameSystem->PlayMusic(GameSystem->FMusicBeforeBattle, false);
  // A battle that started from a dark screen leaves the field dark.
  if (!FStartedDark) FieldScene->ShowScreen(GameSystem->GetBattleEndShowTransition());
  FieldScene->FEntered = true;
}
