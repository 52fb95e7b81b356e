/*
 * Draws the page's slot list: on each 16-pixel row a label and the name of the worn item. The hero
 * comes from FPage, so Attach stores that pointer before it refreshes.
 */
#include "scenes/windows/QS_EquipSubWindow2.h"

#include "data/QD_Item.h"
#include "data/QD_Vocabulary.h"
#include "scenes/windows/QS_EquipWindow.h"
#include "state/actors/QGD_Player.h"

namespace {

// The label of slot 0; the others follow in slot order, so slot 4 takes 140.
constexpr int kWeaponTerm = 136;

}  // namespace

void TQelEquipSubWindow2::Attach(TQelEquipWindow& Page) {
  FPage = &Page;
  OpenAt(124, 32, 196, 96, false);
  Refresh();
}

void TQelEquipSubWindow2::Refresh() {
  TQelWindow::Refresh();
  TQelgPlayerItem& hero = GamePlayer->GetHero(FPage->FHeroId);
  for (int slot = 0; slot < TQelgPlayerItem::kSlotCount; ++slot) {
    // A hero with two weapons holds the second one where the shield would go.
    const int term = slot == kSlotShield && hero.HasTwoWeapons() ? kWeaponTerm : kWeaponTerm + slot;
    const int y = 16 * slot + 8;
    DrawText(8, y, DbVocabulary->Term(term), 1, true);
    if (const int32_t id = hero.GetEquipment(slot))
      DrawText(68, y, DbItem->GetByID(id).FName, 0, true);
  }
}
