/*
 * Lists the party's inventory by position: Open picks the layout and takes the number of item
 * kinds, and the drawing, the help text and SelectedItemId then look the entry up by index. The
 * choice itself is not handled here.
 */
#include "scenes/windows/QS_ItemWindow.h"

#include "data/QD_Item.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/actors/QGD_Player.h"

void TQelItemWindow::Open(int32_t HeroId) {
  FHeroId = HeroId;
  FColumns = 2;
  OpenHelpLine();
  if (InMenu())
    OpenAt(0, 32, 320, 208, false);
  else
    OpenAt(0, 160, 320, 80, false);
  FItemCount = GamePartyInfo->GetItemKinds();
  SetCursorActive(true);
  Refresh();
  UpdateHelp();
}

int32_t TQelItemWindow::SelectedItemId() const {
  return GamePartyInfo->GetItemIdAt(FCursorIndex);
}

void TQelItemWindow::UpdateHelp() {
  const int32_t id = SelectedItemId();
  FHelpWindow->SetText(FCursorIndex < FItemCount && id > 0 ? DbItem->GetByID(id).FDescription
                                                           : std::string());
}

void TQelItemWindow::DrawItem(int X, int Y, int Index) {
  const int32_t id = GamePartyInfo->GetItemIdAt(Index);
  // Only this flag depends on FHeroId; the entries are the same for all heroes.
  const bool usable =
      FHeroId <= 0 ? GamePartyInfo->CanUseItem(id) : GamePlayer->GetHero(FHeroId).CanUseItem(id);
  DrawEntry(X, Y, DbItem->GetByID(id).FName,
            FormatNumber(": %2d", GamePartyInfo->GetItemCountAt(Index)), usable);
}
