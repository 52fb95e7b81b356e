/*
 * Runs the main menu as a set of pages, with FState naming the one that is updated and drawn.
 * UpdateMain leads to the item, skill, equipment and end pages, and the lists lead on to a target
 * or teleport page. Pages change through ChangePage, which fades out, sets up the new page and
 * fades in. FUsedItemId and FUsedSkillId carry the choice from a list to the code that applies it;
 * an item ID of 0 means a member's own skill. Items and MP are spent on a target only after an
 * effect has been found.
 */
#include "scenes/QS_Menu.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "data/CommonUtils.h"
#include "data/GR_System.h"
#include "data/QD_Animation.h"
#include "data/QD_Item.h"
#include "data/QD_MapTree.h"
#include "data/QD_Skill.h"
#include "data/QD_Status.h"
#include "data/QD_Vocabulary.h"
#include "media/CaldraDraw.h"
#include "scenes/QS_Field.h"
#include "scenes/QS_SaveLoad.h"
#include "scenes/windows/QS_EndWindow.h"
#include "scenes/windows/QS_EquipWindow.h"
#include "scenes/windows/QS_GoldWindow.h"
#include "scenes/windows/QS_ItemWindow.h"
#include "scenes/windows/QS_SkillWindow.h"
#include "state/QGD_System.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/actors/QGD_Player.h"
#include "state/world/QGD_Map.h"
#include "state/world/QGD_Teleport.h"

TQelMenuScene* MenuScene = nullptr;

namespace {

constexpr double kPageFadeStep = 20;
constexpr double kFastLeaveStep = 4;
constexpr double kArrivalFadeStep = 2;
constexpr int kRowHeight = 58;
constexpr int kFaceSize = 48;

// Vocabulary IDs of the commands, from the top of the window down. The position in this table is
// also the cursor index that UpdateCommand switches on.
constexpr int32_t kCommandTerms[] = {106, 107, 108, 110, 112};
constexpr int32_t kHeldTerm = 92;
constexpr int32_t kExpTerm = 127;
constexpr int32_t kLevelTerm = 128;
constexpr int32_t kHpTerm = 129;
constexpr int32_t kMpTerm = 130;
constexpr int32_t kMpCostTerm = 131;

// Skill scopes that reach the party.
constexpr uint8_t kScopeUser = 2;
constexpr uint8_t kScopeAlly = 3;
constexpr uint8_t kScopeParty = 4;

// The bonuses a seed raises, in its order: maximum HP, maximum MP, attack, defence, spirit,
// agility.
constexpr int32_t TQelItemItem::*kSeedBonuses[] = {
    &TQelItemItem::FSeedMaxHp,   &TQelItemItem::FSeedMaxMp,  &TQelItemItem::FSeedAttack,
    &TQelItemItem::FSeedDefense, &TQelItemItem::FSeedSpirit, &TQelItemItem::FSeedAgility};

const std::string& term(int32_t Id) {
  return DbVocabulary->Term(Id);
}

TCaldraBoard& screen() {
  return *GameDraw->FBoard;
}

// The whole screen in the window skin's background colour.
void fillBackground() {
  screen().FillRect(Bounds(0, 0, screen().GetWidth(), screen().GetHeight()),
                    GameSystem->FSystemGraphic->GetBackgroundColor());
}

// The event pages are refreshed at once, so that those depending on the switch are right when the
// field runs again.
void turnSwitchOn(int32_t SwitchId) {
  GameSystem->SetSwitch(SwitchId, 1);
  GameMap->FEvents.RefreshPages();
}

// The sound of the first timing of the skill's battle animation that makes one.
void playAnimationSound(const TQelSkillItem& Skill) {
  if (Skill.FAnimation <= 0) return;
  const TQelAnimationTiming& timings = DbAnimation->GetByID(Skill.FAnimation).FTimings;
  for (int32_t i = 0; i < timings.Count(); ++i) {
    const TQelSound& sound = timings.ItemAt(i)->FSound;
    // Timings whose sound is the silence name are passed over. Without any real sound the skill is
    // simply quiet.
    if (sound.FName != kSilenceName) {
      GameSystem->PlaySound(sound);
      return;
    }
  }
}

// Where a page of member rows puts the parts both pages show: the condition, and the labels of
// HP and MP (their values 12 pixels on, their maxima 30).
struct TRowPlaces {
  // The x values count from the left of the page, ConditionY from the top of the row: {106, 24,
  // 170} puts the condition of slot 1 at y = 58 + 24 = 82.
  int ConditionX;
  int ConditionY;
  int PointsX;
};

void drawPoints(TQelWindow& Page, int X, int Y, int32_t Label, int32_t Value, int32_t Maximum,
                int Colour) {
  Page.DrawText(X, Y, term(Label), 1, true);
  Page.DrawText(X + 12, Y, FormatNumber("%3d", Value), Colour, true);
  Page.DrawText(X + 30, Y, FormatNumber("/%3d", Maximum), 0, true);
}

void drawMemberRow(TQelWindow& Page, TQelgPlayerItem& Hero, int Top, const TRowPlaces& Places) {
  Page.DrawText(64, Top + 8, Hero.GetName(), 0, true);
  Page.DrawText(64, Top + 24, term(kLevelTerm), 1, true);
  Page.DrawText(76, Top + 24, FormatNumber("%2d", Hero.GetLevel()), 0, true);
  Page.DrawText(Places.ConditionX, Top + Places.ConditionY, Hero.GetConditionName(),
                Hero.GetConditionColor(), true);
  drawPoints(Page, Places.PointsX, Top + 24, kHpTerm, Hero.FHp, Hero.GetMaxHp(), Hero.GetHpColor());
  drawPoints(Page, Places.PointsX, Top + 40, kMpTerm, Hero.FMp, Hero.GetMaxMp(), Hero.GetMpColor());
}

// Every member's row.
void writeRows(TQelWindow& Page, const TRowPlaces& Places,
               void (*Extra)(TQelWindow&, TQelgPlayerItem&, int)) {
  for (int32_t slot = 0; slot < GamePartyInfo->GetMemberCount(); ++slot) {
    TQelgPlayerItem& hero = *GamePartyInfo->GetMember(slot);
    drawMemberRow(Page, hero, kRowHeight * slot, Places);
    // The party page passes a function for its title and experience; the narrower target page
    // passes null.
    if (Extra) Extra(Page, hero, kRowHeight * slot);
  }
}

// The page's cursor sized to pick one member's row.
void layRows(TQelWindow& Page, int CursorWidth) {
  Page.FContentLeft = 64;
  Page.FCursorWidth = CursorWidth;
  Page.FCursorHeight = 48;
  Page.FRowHeight = kRowHeight;
  Page.FVisibleRows = GamePartyInfo->GetMemberCount();
  Page.FItemCount = GamePartyInfo->GetMemberCount();
}

std::string experienceText(TQelgPlayerItem& Hero) {
  // At the highest level there is no next level to count towards, so dashes of the same width
  // stand in for the numbers.
  if (Hero.GetLevel() >= Hero.GetMaxLevel()) return "------/------";
  char text[32];
  std::snprintf(text, sizeof text, "%6d/%6d", Hero.GetExp(), Hero.GetExpForNextLevel());
  return text;
}

// What only the party page shows: the title and the experience.
void drawTitleAndExperience(TQelWindow& Page, TQelgPlayerItem& Hero, int Top) {
  Page.DrawText(152, Top + 8, Hero.GetTitle(), 0, true);
  Page.DrawText(64, Top + 40, term(kExpTerm), 1, true);
  Page.DrawText(76, Top + 40, experienceText(Hero), 0, true);
}

// The faces go straight onto the board and not into the page's contents, so the window's position
// is added by hand: slot 2 lies 124 pixels below its top. They have to be drawn after the window,
// which would otherwise cover them.
void drawFaces(const TQelWindow& Page) {
  if (!Page.IsVisible()) return;
  for (int32_t slot = 0; slot < GamePartyInfo->GetMemberCount(); ++slot)
    screen().Draw(Page.FX + 8, Page.FY + kRowHeight * slot + 8, GamePartyInfo->GetFaceSheet(slot),
                  Bounds(0, 0, kFaceSize, kFaceSize));
}

}  // namespace

// ---- the menu's own windows ----

void TQelMenuStatusWindow1::Fill() {
  OpenAt(88, 0, 232, 240, false);
  writeRows(*this, {106, 24, 170}, drawTitleAndExperience);
  layRows(*this, 160);
}

void TQelMenuStatusWindow1::Draw() {
  TQelWindow::Draw();
  drawFaces(*this);
}

TQelMenuStatusWindow2::TQelMenuStatusWindow2()
    : FNameBox(std::make_unique<TQelWindow>()), FCountBox(std::make_unique<TQelWindow>()) {}

TQelMenuStatusWindow2::~TQelMenuStatusWindow2() = default;

// Places the boxes and the cursor but writes no rows; Refresh does that when DrawTargetBoxes calls
// it. Both are needed before the page can be shown.
void TQelMenuStatusWindow2::Layout() {
  FNameBox->OpenAt(0, 0, 136, 32, false);
  FCountBox->OpenAt(0, 32, 136, 32, false);
  OpenAt(136, 0, 184, 240, false);
  layRows(*this, 112);
}

void TQelMenuStatusWindow2::Refresh() {
  TQelWindow::Refresh();
  writeRows(*this, {64, 40, 122}, nullptr);
}

void TQelMenuStatusWindow2::Draw() {
  FNameBox->Draw();
  FCountBox->Draw();
  TQelWindow::Draw();
  drawFaces(*this);
}

void TQelMenuStatusWindow2::Hide() {
  FNameBox->Hide();
  FCountBox->Hide();
  TQelWindow::Hide();
}

void TQelTeleportWindow::Open() {
  FColumns = 2;
  OpenAt(0, 160, 320, 80, false);
  // Entry 0 of the list is not offered, and DrawItem and UpdateTeleportList add the 1 back. With 3
  // entries the window shows 2 items, and item 0 stands for entry 1.
  FItemCount = GameTeleport->Count() - 1;
  SetCursorActive(true);
  Refresh();
}

void TQelTeleportWindow::DrawItem(int X, int Y, int Index) {
  const int32_t mapId = GameTeleport->GetByIndex(Index + 1).FMapId;
  DrawText(X, Y, MapTree->Find(mapId).FName, 0, false);
}

// ---- the scene ----

TQelMenuScene::TQelMenuScene()
    : FCommandWindow(std::make_unique<TQelWindow>()),
      FGoldWindow(std::make_unique<TQelGoldWindow>()),
      FPartyWindow(std::make_unique<TQelMenuStatusWindow1>()),
      FTargetWindow(std::make_unique<TQelMenuStatusWindow2>()),
      FItemWindow(std::make_unique<TQelItemWindow>()),
      FSkillWindow(std::make_unique<TQelSkillWindow>()),
      FTeleportWindow(std::make_unique<TQelTeleportWindow>()),
      FEquipWindow(std::make_unique<TQelEquipWindow>()),
      FEndWindow(std::make_unique<TQelEndWindow>()) {
  // The equipment window fades through the scene. Holding this in the callbacks is sound because
  // the scene owns the window.
  FEquipWindow->FFadeOut = [this](double Step) { FadeOut(Step); };
  FEquipWindow->FFadeIn = [this](double Step) { FadeIn(Step); };
}

TQelMenuScene::~TQelMenuScene() = default;

void TQelMenuScene::Reset() {
  TQelScene::Reset();
  // Makes the next Update set the menu up again from the main page, whatever page it was left on.
  FStarted = false;
  FCommandWindow->Hide();
  FGoldWindow->Hide();
  FPartyWindow->Hide();
  FTargetWindow->Hide();
  FItemWindow->Hide();
  FSkillWindow->Hide();
  FTeleportWindow->Hide();
  FEquipWindow->Hide();
  FEndWindow->Hide();
}

void TQelMenuScene::Update() {
  // SetUp ends on the main page, so the same call goes straight on to UpdateMain.
  if (!FStarted) SetUp();
  switch (FState) {
    case kMain:
      UpdateMain();
      return;
    case kItemList:
      UpdateItemList();
      return;
    case kItemTarget:
      UpdateItemTarget();
      return;
    case kSkillList:
      UpdateSkillList();
      return;
    case kSkillTarget:
      UpdateSkillTarget();
      return;
    case kTeleportList:
      UpdateTeleportList();
      return;
    case kEquipment:
      UpdateEquipment();
      return;
    case kEndGame:
      UpdateEndGame();
      return;
    default:
      return;
  }
}

void TQelMenuScene::Draw() {
  // Before SetUp there is nothing to show, and the board is left as it is.
  if (!FStarted) return;
  fillBackground();
  switch (FState) {
    case kItemList:
      FItemWindow->Draw();
      return;
    case kItemTarget:
    case kSkillTarget:
      FTargetWindow->Draw();
      return;
    case kSkillList:
      FSkillWindow->Draw();
      return;
    case kTeleportList:
      FTeleportWindow->Draw();
      return;
    case kEquipment:
      FEquipWindow->Draw();
      return;
    case kEndGame:
      FEndWindow->Draw();
      return;
    default:
      FCommandWindow->Draw();
      FGoldWindow->Draw();
      FPartyWindow->Draw();
      return;
  }
}

void TQelMenuScene::SetUp() {
  Reset();
  screen().Clear();
  GameDraw->Present();
  FState = kMain;
  FStarted = true;
  OpenCommands();
  FGoldWindow->OpenAtAndRefresh(0, 208, 88, 32, false);
  FPartyWindow->Fill();
  // Back from saving, the cursor is on the save command again.
  if (SaveFileScene->FFromMenu) {
    FCommandWindow->SetCursorIndex(kSaveCommand);
    // Used up here, so that a later opening of the menu does not jump to the save command.
    SaveFileScene->FFromMenu = false;
  }
  FadeIn(kPageFadeStep);
}

void TQelMenuScene::OpenCommands() {
  FCommandWindow->OpenAt(0, 0, 88, 96, false);
  for (int32_t k = 0; k < 5; ++k) {
    // A forbidden save command is greyed but can still be picked; UpdateCommand answers it with
    // the buzzer.
    const bool greyed = k == kSaveCommand && !GameSystem->FSaveAllowed;
    FCommandWindow->DrawText(8, 8 + 16 * k, term(kCommandTerms[k]), greyed ? 3 : 0, true);
  }
  FCommandWindow->SetCursorActive(true);
}

// SetUpPage is called between the two fades, so windows are hidden, opened and filled while the
// page is dark. FState is set inside it and therefore names the old page during the fade-out and
// the new one during the fade-in. The callback is run before this method returns and is not kept.
void TQelMenuScene::ChangePage(const std::function<void()>& SetUpPage) {
  FadeOut(kPageFadeStep);
  ClearScreen();
  SetUpPage();
  FadeIn(kPageFadeStep);
}

void TQelMenuScene::ClearScreen() {
  fillBackground();
  GameDraw->Present();
}

void TQelMenuScene::Leave() {
  LeaveWith(kPageFadeStep);
}

void TQelMenuScene::LeaveFast() {
  LeaveWith(kFastLeaveStep);
}

// Ends by naming the field as the next scene. A caller that wants another scene has to set it
// after this call.
void TQelMenuScene::LeaveWith(double Step) {
  FadeOut(Step);
  screen().Clear();
  GameDraw->Present();
  Reset();
  GameSystem->FScene = kSceneField;
}

// Other pages may have changed HP, MP or equipment, so the party rows are written anew. The
// command window is not touched here.
void TQelMenuScene::ReturnToMain() {
  ChangePage([this] {
    FState = kMain;
    FTargetWindow->Hide();
    FPartyWindow->Fill();
  });
}

// ---- main page ----

void TQelMenuScene::UpdateMain() {
  FCommandWindow->Update();
  FPartyWindow->Update();
  // One window takes the keys at a time. The else also keeps the press that chose a command from
  // choosing a member in the same frame.
  if (FCommandWindow->FCursorActive)
    UpdateCommand();
  else if (FPartyWindow->FCursorActive)
    UpdateMemberChoice();
}

void TQelMenuScene::UpdateCommand() {
  if (!NewlyPressed(kButtonDecision)) {
    if (NewlyPressed(kButtonCancel)) {
      PlayCancelSound();
      Leave();
    }
    return;
  }
  switch (FCommandWindow->FCursorIndex) {
    case kItemCommand:
      PlayDecisionSound();
      OpenItemList();
      return;
    case kSkillCommand:
    case kEquipCommand:
      PlayDecisionSound();
      // Skills and equipment need a member first, so the cursor goes over to the party page and
      // the command index stays to tell UpdateMemberChoice which page was meant.
      FCommandWindow->SetCursorActive(false);
      FPartyWindow->SetCursorIndex(0);
      FPartyWindow->SetCursorActive(true);
      return;
    case kSaveCommand:
      if (!GameSystem->FSaveAllowed) {
        PlayBuzzerSound();
        return;
      }
      PlayDecisionSound();
      // Leave comes first because it resets the menu and names the field as the next scene; the
      // save scene set below has to overwrite that.
      Leave();
      SaveFileScene->FSaveMode = true;
      SaveFileScene->FFromMenu = true;
      GameSystem->FScene = kSceneSaveLoad;
      return;
    case kEndCommand:
      PlayDecisionSound();
      OpenEndGame();
      return;
    default:
      return;
  }
}

void TQelMenuScene::UpdateMemberChoice() {
  const auto backToCommands = [this] {
    FCommandWindow->SetCursorActive(true);
    FPartyWindow->SetCursorShown(false);
  };
  if (NewlyPressed(kButtonDecision)) {
    const bool skills = FCommandWindow->FCursorIndex == kSkillCommand;
    // An empty party has no member to choose.
    TQelgPlayerItem* member = SelectedMember();
    // Someone who cannot act may still change equipment, but not open the skill list.
    if (!member || (skills && !member->CanAct())) {
      PlayBuzzerSound();
      return;
    }
    PlayDecisionSound();
    if (skills)
      OpenSkillList();
    else
      OpenEquipment();
    // Done after the new page is open, so that the main page has its command cursor back when the
    // player returns to it.
    backToCommands();
  } else if (NewlyPressed(kButtonCancel)) {
    PlayCancelSound();
    backToCommands();
  }
}

// The party page's cursor goes on naming the member while the skill and equipment pages are open.
// Those pages use the result without a null check, which holds because UpdateMemberChoice lets no
// empty choice through.
TQelgPlayerItem* TQelMenuScene::SelectedMember() const {
  return GamePartyInfo->GetMember(FPartyWindow->FCursorIndex);
}

TQelgPlayerItem* TQelMenuScene::TargetMember() const {
  return GamePartyInfo->GetMember(FTargetWindow->FCursorIndex);
}

// ---- items ----

void TQelMenuScene::OpenItemList() {
  ChangePage([this] {
    FState = kItemList;
    FItemWindow->Open(0);
  });
}

void TQelMenuScene::UpdateItemList() {
  FItemWindow->Update();
  if (!NewlyPressed(kButtonDecision)) {
    if (NewlyPressed(kButtonCancel)) {
      PlayCancelSound();
      FItemWindow->Hide();
      ReturnToMain();
    }
    return;
  }
  const int32_t id = FItemWindow->SelectedItemId();
  if (!GamePartyInfo->CanUseItem(id)) {
    PlayBuzzerSound();
    return;
  }
  // A value other than 0 tells the later steps that an item is being used. PayForSkill,
  // UseSkillOnTarget and the cancel of the teleport page go by it.
  FUsedItemId = id;
  PlayDecisionSound();
  const TQelItemItem& item = DbItem->GetByID(id);
  switch (item.FKind) {
    case TQelItemItem::kMedicine:
    case TQelItemItem::kSkillBook:
    case TQelItemItem::kSeed:
      OpenItemTarget();
      return;
    case TQelItemItem::kSkillItem:
      FUsedSkillId = item.FSkill;
      // A normal skill needs a target and uses the item's target page, which shows the number
      // held. Teleport, escape and switch skills go the same way as a member's own.
      if (DbSkill->GetByID(FUsedSkillId).FType == TQelSkillItem::kNormal)
        OpenItemTarget();
      else
        UseSkillByType();
      return;
    case TQelItemItem::kSwitchItem:
      // A switch item has no target, so it is spent at once and the menu closes to let the field
      // react.
      GamePartyInfo->UseItemOnce(id);
      turnSwitchOn(item.FSwitch);
      Leave();
      return;
    default:
      return;
  }
}

void TQelMenuScene::OpenItemTarget() {
  ChangePage([this] {
    FState = kItemTarget;
    // The place in the list is noted before the window is hidden, for ReturnToItemList to restore.
    FItemListTop = FItemWindow->FTopRow;
    FItemListCursor = FItemWindow->FCursorIndex;
    FItemWindow->Hide();
    // Layout sets the cursor for single rows, so it has to come before the covering calls below;
    // afterwards it would undo them.
    FTargetWindow->Layout();
    const TQelItemItem& item = DbItem->GetByID(FUsedItemId);
    const bool skillItem = item.FKind == TQelItemItem::kSkillItem;
    const uint8_t scope = skillItem ? DbSkill->GetByID(FUsedSkillId).FScope : 0;
    if ((item.FKind == TQelItemItem::kMedicine && item.FTargetAll == 1) ||
        (skillItem && scope == kScopeParty))
      CoverAllTargets();
    else if (skillItem && scope == kScopeUser)
      // The row of the member who will perform the skill, not of one chosen for another page.
      CoverTarget(SkillItemUserSlot());
    DrawItemTarget();
  });
}

void TQelMenuScene::CoverAllTargets() {
  FTargetWindow->FItemCount = 1;
  // Stretches the cursor from the first face to the last. With 4 members that is 58 * 4 - 10 = 222
  // pixels, three row steps of 58 and one face of 48.
  FTargetWindow->FCursorHeight = kRowHeight * GamePartyInfo->GetMemberCount() - 10;
}

// Fixes the cursor on one row: slot 2 starts at 8 + 116 = 124. With a single item the cursor index
// no longer tells the member, so the code that applies the effect goes by the scope and not by
// TargetMember.
void TQelMenuScene::CoverTarget(int32_t Slot) {
  FTargetWindow->FItemCount = 1;
  FTargetWindow->FContentTop = 8 + kRowHeight * Slot;
}

// Called when the page opens and again after each successful use, so the rows show the new HP and
// MP and the box the new figure. FigureX keeps the right edge in place: at 6 pixels a digit, two
// digits from 116 and three from 110 both end at 128.
void TQelMenuScene::DrawTargetBoxes(const std::string& Name, int32_t LabelTerm,
                                    const std::string& Figure, int FigureX) {
  FTargetWindow->Refresh();
  TQelWindow& name = *FTargetWindow->FNameBox;
  name.Refresh();
  name.DrawText(8, 8, Name, 0, true);
  TQelWindow& count = *FTargetWindow->FCountBox;
  count.Refresh();
  count.DrawText(8, 8, term(LabelTerm), 1, true);
  count.DrawText(FigureX, 8, Figure, 0, true);
  FTargetWindow->SetCursorActive(true);
}

void TQelMenuScene::DrawItemTarget() {
  DrawTargetBoxes(DbItem->GetByID(FUsedItemId).FName, kHeldTerm,
                  FormatNumber("%2d", GamePartyInfo->GetItemCount(FUsedItemId)), 116);
}

void TQelMenuScene::UpdateItemTarget() {
  FTargetWindow->Update();
  if (NewlyPressed(kButtonDecision)) {
    UseItemOnTarget();
  } else if (NewlyPressed(kButtonCancel)) {
    PlayCancelSound();
    ReturnToItemList();
  }
}

void TQelMenuScene::UseItemOnTarget() {
  // The page stays open after a use, so the player can go on until the last item is gone; from
  // then on the buzzer answers.
  if (GamePartyInfo->GetItemCount(FUsedItemId) == 0) {
    PlayBuzzerSound();
    return;
  }
  const TQelItemItem& item = DbItem->GetByID(FUsedItemId);
  // UseSkillOnTarget checks the effect and spends the item itself, so nothing below may run for
  // it.
  if (item.FKind == TQelItemItem::kSkillItem) {
    UseSkillOnTarget();
    return;
  }
  bool used = false;
  TQelgPlayerItem* member = TargetMember();
  // Has to come before the test of the single member, because the cursor that covers the whole
  // party does not point at one. The |= gives the medicine to the others even after it has worked
  // on someone.
  if (item.FKind == TQelItemItem::kMedicine && item.FTargetAll == 1) {
    for (int32_t slot = 0; slot < GamePartyInfo->GetMemberCount(); ++slot)
      used |= ApplyMedicine(*GamePartyInfo->GetMember(slot));
  } else if (!member || !item.UsableBy(member->FID)) {
    used = false;
  } else if (item.FKind == TQelItemItem::kMedicine) {
    used = ApplyMedicine(*member);
  } else if (item.FKind == TQelItemItem::kSkillBook) {
    // A book is wasted neither on the dead nor on someone who already knows the skill.
    used = member->FHp > 0 && !member->KnowsSkill(item.FSkill);
    if (used) member->LearnSkill(item.FSkill);
  } else if (item.FKind == TQelItemItem::kSeed) {
    used = member->FHp > 0;
    for (int32_t kind = 0; used && kind < 6; ++kind)
      member->ChangeBonus(kind, item.*kSeedBonuses[kind]);
  }
  // Nothing has changed, so the item is kept.
  if (!used) {
    PlayBuzzerSound();
    return;
  }
  GameSystem->PlaySound(GameSystem->GetItemSound());
  GamePartyInfo->UseItemOnce(FUsedItemId);
  DrawItemTarget();
}

// Gives back whether anything changed, which decides if the item is spent. A member who may not
// use it is refused, and so is a living one when the item is for the dead.
bool TQelMenuScene::ApplyMedicine(TQelgPlayerItem& Member) {
  const TQelItemItem& item = DbItem->GetByID(FUsedItemId);
  if (!item.UsableBy(Member.FID) || (item.FOnlyDead && Member.FHp != 0)) return false;
  const int32_t hp0 = Member.FHp;
  // Percentage and fixed points add up: with 250 maximum HP, 30 percent and 20 points, the gain is
  // 75 + 20 = 95. A member raised from 0 HP gets 1 from the cure and 94 below, the same 95.
  const int32_t hpGain = Member.GetMaxHp() * item.FHpPercent / 100 + item.FHpPoints;
  bool changed = false;
  if (item.FHpPercent > 0 || item.FHpPoints > 0) changed |= Member.Heal(hpGain) > 0;
  if (item.FMpPercent > 0 || item.FMpPoints > 0)
    changed |= Member.GainMp(Member.GetMaxMp() * item.FMpPercent / 100 + item.FMpPoints) > 0;
  for (int32_t id = 1; id <= DbStatus->Count(); ++id) {
    if (!item.ConditionFlag(id) || !Member.HasCondition(id)) continue;
    Member.RemoveCondition(id);
    changed = true;
  }
  // Risen by the cure of death with 1 HP, the member gets the rest of the recovery.
  if (hp0 == 0 && Member.FHp > 0) Member.Heal(std::max(0, hpGain - 1));
  return changed;
}

void TQelMenuScene::ReturnToItemList() {
  ChangePage([this] {
    FState = kItemList;
    FTargetWindow->Hide();
    FItemWindow->Open(0);
    // The last item may have just been used up, and an empty list has no row to return to.
    if (FItemWindow->FItemCount == 0) return;
    FItemWindow->SetTopRow(FItemListTop);
    FItemWindow->SetCursorIndex(FItemListCursor);
    FItemWindow->UpdateHelp();
  });
}

// ---- skills ----

void TQelMenuScene::OpenSkillList() {
  ChangePage([this] {
    FState = kSkillList;
    FSkillWindow->Open(SelectedMember()->FID);
  });
}

void TQelMenuScene::UpdateSkillList() {
  FSkillWindow->Update();
  if (NewlyPressed(kButtonDecision)) {
    const int32_t skill = FSkillWindow->SelectedSkillId();
    // SelectedMember is the one whose list is open, so cost and permission are tested for the
    // member who will pay.
    if (!SelectedMember()->CanUseSkill(skill)) {
      PlayBuzzerSound();
      return;
    }
    FUsedItemId = 0;
    FUsedSkillId = skill;
    PlayDecisionSound();
    UseSkillByType();
  } else if (NewlyPressed(kButtonCancel)) {
    PlayCancelSound();
    FSkillWindow->Hide();
    ReturnToMain();
  }
}

// Sends a skill to the page or action its type needs. Item skills of the normal type do not come
// here, since UpdateItemList opens their target page directly.
void TQelMenuScene::UseSkillByType() {
  const TQelSkillItem& skill = DbSkill->GetByID(FUsedSkillId);
  switch (skill.FType) {
    case TQelSkillItem::kNormal:
      OpenSkillTarget();
      return;
    case TQelSkillItem::kTeleport:
      OpenTeleportList();
      return;
    case TQelSkillItem::kEscape:
      GameSystem->PlaySound(skill.FSound);
      // The price is paid while the menu still stands. The party is moved after the fade-out, so
      // the change of place is not seen.
      PayForSkill();
      LeaveFast();
      GameTeleport->GetEscapeTarget().TeleportParty();
      ArriveOnField();
      return;
    case TQelSkillItem::kSwitch:
      GameSystem->PlaySound(skill.FSound);
      PayForSkill();
      turnSwitchOn(skill.FSwitch);
      Leave();
      return;
    default:
      return;
  }
}

// For skills that take no target and so cannot fail to have an effect on one. An item skill costs
// one use of the item and no MP. UseSkillOnTarget does its own paying, after it knows the skill
// has worked.
void TQelMenuScene::PayForSkill() {
  if (FUsedItemId != 0) {
    GamePartyInfo->UseItemOnce(FUsedItemId);
    return;
  }
  TQelgPlayerItem& member = *SelectedMember();
  member.LoseMp(member.GetSkillMpCost(FUsedSkillId));
}

// The events run once while the screen is still dark, so the new place is in order when it fades
// in.
void TQelMenuScene::ArriveOnField() {
  FieldScene->UpdateEventsOnce();
  FieldScene->FadeIn(kArrivalFadeStep);
}

void TQelMenuScene::OpenSkillTarget() {
  ChangePage([this] {
    FState = kSkillTarget;
    // Noted before hiding, as on the item page, so that ReturnToSkillList can put the cursor back
    // on the same skill.
    FSkillListTop = FSkillWindow->FTopRow;
    FSkillListCursor = FSkillWindow->FCursorIndex;
    FSkillWindow->Hide();
    FTargetWindow->Layout();
    const uint8_t scope = DbSkill->GetByID(FUsedSkillId).FScope;
    if (scope == kScopeParty)
      CoverAllTargets();
    else if (scope == kScopeUser)
      CoverTarget(FPartyWindow->FCursorIndex);
    DrawSkillTarget();
  });
}

void TQelMenuScene::DrawSkillTarget() {
  DrawTargetBoxes(DbSkill->GetByID(FUsedSkillId).FName, kMpCostTerm,
                  FormatNumber("%3d", SelectedMember()->GetSkillMpCost(FUsedSkillId)), 110);
}

void TQelMenuScene::UpdateSkillTarget() {
  FTargetWindow->Update();
  if (NewlyPressed(kButtonDecision)) {
    UseSkillOnTarget();
  } else if (NewlyPressed(kButtonCancel)) {
    PlayCancelSound();
    ReturnToSkillList();
  }
}

// Picks who performs an item's skill: the member of the highest level who may use the item and can
// act. The comparison is strict, so the first of equals wins: levels 12, 15 and 15 give slot 1.
// With nobody fit, best is still -1 and the assertion is raised.
int32_t TQelMenuScene::SkillItemUserSlot() const {
  const TQelItemItem& item = DbItem->GetByID(FUsedItemId);
  int32_t best = -1;
  for (int32_t slot = 0; slot < GamePartyInfo->GetMemberCount(); ++slot) {
    TQelgPlayerItem& member = *GamePartyInfo->GetMember(slot);
    if (!item.UsableBy(member.FID) || !member.CanAct()) continue;
    if (best < 0 || member.GetLevel() > GamePartyInfo->GetMember(best)->GetLevel()) best = slot;
  }
  if (best < 0) AssertionFailure("QS_Menu", 1093);
  return best;
}

// Serves both target pages. The user comes from SkillItemUserSlot for an item and from the party
// page for a member's own skill.
void TQelMenuScene::UseSkillOnTarget() {
  TQelgPlayerItem* user = nullptr;
  if (FUsedItemId != 0) {
    user = GamePartyInfo->GetMember(SkillItemUserSlot());
  } else {
    user = SelectedMember();
    // Tested again on each press, because the page stays open and the last use may have left too
    // little MP.
    if (!user->CanUseSkill(FUsedSkillId)) {
      PlayBuzzerSound();
      return;
    }
  }
  const TQelSkillItem& skill = DbSkill->GetByID(FUsedSkillId);
  // Stays false for a scope that does not reach the party, so such a skill ends with the buzzer
  // and costs nothing.
  bool applied = false;
  if (skill.FScope == kScopeUser) {
    applied = ApplySkillToAlly(*user, *user);
  } else if (skill.FScope == kScopeAlly) {
    TQelgPlayerItem* target = TargetMember();
    applied = target && ApplySkillToAlly(*user, *target);
  } else if (skill.FScope == kScopeParty) {
    for (int32_t slot = 0; slot < GamePartyInfo->GetMemberCount(); ++slot)
      applied |= ApplySkillToAlly(*user, *GamePartyInfo->GetMember(slot));
  }
  if (!applied) {
    PlayBuzzerSound();
    return;
  }
  // The sound and the price come only after an effect, and the page is redrawn last to show both
  // the result and what is left.
  playAnimationSound(skill);
  if (FUsedItemId != 0) {
    GamePartyInfo->UseItemOnce(FUsedItemId);
    DrawItemTarget();
  } else {
    user->LoseMp(user->GetSkillMpCost(FUsedSkillId));
    DrawSkillTarget();
  }
}

bool TQelMenuScene::ApplySkillToAlly(TQelgPlayerItem& User, TQelgPlayerItem& Target) {
  const TQelSkillItem& skill = DbSkill->GetByID(FUsedSkillId);
  // Worked out once, before the target changes, so HP, MP and the recovery after death all rest on
  // the same figure.
  const int32_t effect = User.GetSkillEffect(FUsedSkillId, Target);
  const bool wasDead = Target.FHp == 0;
  bool changed = false;
  if (skill.FAffectHp) changed |= Target.Heal(effect) > 0;
  if (skill.FAffectMp) changed |= Target.GainMp(effect) > 0;
  for (int32_t id = 1; id <= DbStatus->Count(); ++id) {
    if (!skill.ConditionFlag(id) || !Target.HasCondition(id)) continue;
    Target.RemoveCondition(id);
    changed = true;
  }
  // The cure of death has already given 1 HP, hence the - 1. If the skill heals HP, the effect is
  // a number of points. If not, it is read as a percentage: an effect of 50 with 300 maximum HP
  // adds 149, for 150 in all.
  if (wasDead && Target.FHp > 0)
    Target.Heal(skill.FAffectHp ? effect - 1 : effect * Target.GetMaxHp() / 100 - 1);
  return changed;
}

void TQelMenuScene::ReturnToSkillList() {
  ChangePage([this] {
    FState = kSkillList;
    FTargetWindow->Hide();
    // The list is opened afresh, so the old scroll row and cursor are put back by hand.
    FSkillWindow->Open(SelectedMember()->FID);
    FSkillWindow->SetTopRow(FSkillListTop);
    FSkillWindow->SetCursorIndex(FSkillListCursor);
    FSkillWindow->UpdateHelp();
  });
}

// ---- teleport ----

void TQelMenuScene::OpenTeleportList() {
  ChangePage([this] {
    // The teleport page can be reached from either list, so both places are noted; cancelling then
    // picks the right one by FUsedItemId.
    FItemListTop = FItemWindow->FTopRow;
    FItemListCursor = FItemWindow->FCursorIndex;
    FSkillListTop = FSkillWindow->FTopRow;
    FSkillListCursor = FSkillWindow->FCursorIndex;
    FItemWindow->Hide();
    FSkillWindow->Hide();
    FState = kTeleportList;
    FTeleportWindow->Open();
  });
}

void TQelMenuScene::UpdateTeleportList() {
  FTeleportWindow->Update();
  if (NewlyPressed(kButtonDecision)) {
    GameSystem->PlaySound(DbSkill->GetByID(FUsedSkillId).FSound);
    PayForSkill();
    // Read before LeaveFast hides the window. The 1 skips the entry that the window does not list.
    const int32_t entry = FTeleportWindow->FCursorIndex + 1;
    LeaveFast();
    GameTeleport->GetByIndex(entry).TeleportParty();
    ArriveOnField();
  } else if (NewlyPressed(kButtonCancel)) {
    PlayCancelSound();
    FTeleportWindow->Hide();
    if (FUsedItemId != 0)
      ReturnToItemList();
    else
      ReturnToSkillList();
  }
}

// ---- equipment and end of the game ----

void TQelMenuScene::OpenEquipment() {
  ChangePage([this] {
    FState = kEquipment;
    FEquipWindow->Open(SelectedMember()->FID);
  });
}

// The window deals with its own keys and hides itself when the player is done, which is the sign
// to go back.
void TQelMenuScene::UpdateEquipment() {
  FEquipWindow->Update();
  if (!FEquipWindow->IsVisible()) ReturnToMain();
}

void TQelMenuScene::OpenEndGame() {
  ChangePage([this] {
    FState = kEndGame;
    FEndWindow->Open();
  });
}

void TQelMenuScene::UpdateEndGame() {
  FEndWindow->Update();
  if (NewlyPressed(kButtonDecision)) {
    PlayDecisionSound();
    // The first entry ends the game; the other choice goes back to the menu just as cancel does.
    if (FEndWindow->FCursorIndex != 0) {
      ReturnToMain();
      return;
    }
    GameSystem->FadeOutMusic(400);
    // The menu is reset and its scene left before the whole game starts over, since no menu code
    // gets to run after that.
    LeaveFast();
    GameDraw->Reset();
  } else if (NewlyPressed(kButtonCancel)) {
    PlayCancelSound();
    ReturnToMain();
  }
}
