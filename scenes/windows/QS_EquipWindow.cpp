/*
 * Runs equipping as two modes, told apart by which cursor is active: the slot window's or the item
 * list's own. Update moves both windows, puts a newly focused item on the hero raw for the
 * preview, then hands the input to the mode in force. FSavedEquipment is filled on entering item
 * choice and put back on leaving it, so previews neither pile up nor outlast the mode. A confirmed
 * item goes through Equip only after that.
 */
#include "scenes/windows/QS_EquipWindow.h"

#include "data/QD_Item.h"
#include "state/QGD_System.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/actors/QGD_Player.h"

namespace {

constexpr double kSwitchFadeStep = 20;

TQelgPlayerItem& heroOf(int32_t HeroId) {
  return GamePlayer->GetHero(HeroId);
}

}  // namespace

TQelEquipWindow::TQelEquipWindow()
    : FPreviewWindow(std::make_unique<TQelEquipSubWindow1>()),
      FSlotWindow(std::make_unique<TQelEquipSubWindow2>()) {}

TQelEquipWindow::~TQelEquipWindow() = default;

void TQelEquipWindow::Open(int32_t HeroId) {
  // Set before the subwindows attach, since the slot window reads the hero as it refreshes there.
  FHeroId = HeroId;
  FColumns = 2;
  FSlot = 0;
  OpenHelpLine();
  FPreviewWindow->Attach(*this);
  FSlotWindow->Attach(*this);
  FSlotWindow->SetCursorActive(true);
  FPreviewWindow->Refresh();
  FSlotWindow->Refresh();
  OpenAt(0, 128, 320, 112, false);
  Refresh();
}

int32_t TQelEquipWindow::EntryAt(int Index) {
  return heroOf(FHeroId).GetEquippableAt(FSlot, Index);
}

void TQelEquipWindow::Refresh() {
  FTopRow = 0;
  FCursorIndex = 0;
  TQelgPlayerItem& hero = heroOf(FHeroId);
  // Locked equipment leaves the list empty, and a decision in slot choice then only sounds the
  // buzzer.
  FItemCount = hero.HasLockedEquipment() ? 0 : hero.GetEquippableCount(FSlot);
  TQelWindow::Refresh();
  UpdateHelp();
}

void TQelEquipWindow::UpdateHelp() {
  int32_t id = 0;
  if (FSlotWindow->FCursorActive)
    id = heroOf(FHeroId).GetEquipment(FSlot);
  else if (FCursorIndex < FItemCount)
    id = EntryAt(FCursorIndex);
  FHelpWindow->SetText(id > 0 ? DbItem->GetByID(id).FDescription : std::string());
}

void TQelEquipWindow::DrawItem(int X, int Y, int Index) {
  const int32_t id = EntryAt(Index);
  if (id == 0) return;
  DrawEntry(X, Y, DbItem->GetByID(id).FName, FormatNumber(": %2d", GamePartyInfo->GetItemCount(id)),
            true);
}

void TQelEquipWindow::WearSaved() {
  TQelgPlayerItem& hero = heroOf(FHeroId);
  for (int slot = 0; slot < TQelgPlayerItem::kSlotCount; ++slot)
    hero.SetEquipmentRaw(slot, FSavedEquipment[slot]);
}

void TQelEquipWindow::Update() {
  TQelListWindow::Update();
  FSlotWindow->Update();
  if (FCursorActive && FCursorIndex != FPreviewIndex) {
    FPreviewIndex = FCursorIndex;
    // The saved set goes back first, so each preview differs from it by this one slot alone.
    WearSaved();
    heroOf(FHeroId).SetEquipmentRaw(FSlot, EntryAt(FCursorIndex));
    FPreviewWindow->DrawPreview();
  }
  if (FSlotWindow->FCursorActive)
    UpdateSlotChoice();
  else if (FCursorActive)
    UpdateItemChoice();
}

void TQelEquipWindow::UpdateSlotChoice() {
  if (FSlotWindow->FCursorIndex != FSlot) {
    FSlot = FSlotWindow->FCursorIndex;
    Refresh();
  }
  if (NewlyPressed(kButtonDecision)) {
    TQelgPlayerItem& hero = heroOf(FHeroId);
    if (hero.HasLockedEquipment()) {
      PlayBuzzerSound();
      return;
    }
    PlayDecisionSound();
    for (int slot = 0; slot < TQelgPlayerItem::kSlotCount; ++slot)
      FSavedEquipment[slot] = hero.GetEquipment(slot);
    FSlotWindow->SetCursorActive(false);
    SetCursorActive(true);
    // No entry has index -1, so the next Update previews the first one although the cursor has not
    // moved.
    FPreviewIndex = -1;
  } else if (NewlyPressed(kButtonCancel)) {
    PlayCancelSound();
    Hide();
  } else if (NewlyPressed(kButtonRight | kButtonLeft) && GamePartyInfo->GetMemberCount() >= 2) {
    SwitchHero(NewlyPressed(kButtonRight) ? 1 : -1);
  }
}

void TQelEquipWindow::SwitchHero(int Step) {
  GameSystem->PlaySound(GameSystem->GetCursorSound());
  // The old hero's page fades out before FHeroId changes, and all three windows hold the new hero
  // before the fade-in.
  FFadeOut(kSwitchFadeStep);
  const TQelgPartyInfo& party = *GamePartyInfo;
  const int32_t count = party.GetMemberCount();
  int32_t slot = 0;
  while (slot < count && party.GetMemberId(slot) != FHeroId) ++slot;
  // Wraps at both ends; the added count keeps a negative remainder in range. With 4 members, slot
  // 0 and step -1 give (-1 + 4) % 4 = 3, the last member.
  FHeroId = party.GetMemberId(((slot + Step) % count + count) % count);
  FPreviewWindow->Refresh();
  FSlotWindow->Refresh();
  Refresh();
  FFadeIn(kSwitchFadeStep);
}

void TQelEquipWindow::UpdateItemChoice() {
  if (NewlyPressed(kButtonDecision)) {
    PlayDecisionSound();
    // Read before Refresh moves the cursor back to 0.
    const int32_t chosen = EntryAt(FCursorIndex);
    // The saved set returns before Equip, which must not start from the previewed item.
    LeaveItemChoice();
    heroOf(FHeroId).Equip(FSlot, chosen);
    Refresh();
    FPreviewWindow->Refresh();
    FSlotWindow->Refresh();
  } else if (NewlyPressed(kButtonCancel)) {
    PlayCancelSound();
    LeaveItemChoice();
    Refresh();
    FPreviewWindow->DrawPreview();
  }
}

void TQelEquipWindow::LeaveItemChoice() {
  SetCursorShown(false);
  FSlotWindow->SetCursorActive(true);
  WearSaved();
}

void TQelEquipWindow::Draw() {
  TQelListWindow::Draw();
  FPreviewWindow->Draw();
  FSlotWindow->Draw();
}

void TQelEquipWindow::Hide() {
  // Whatever hides the page in item choice, the hero takes off the item worn for the preview.
  if (FCursorActive) WearSaved();
  FPreviewWindow->Hide();
  FSlotWindow->Hide();
  TQelListWindow::Hide();
}
