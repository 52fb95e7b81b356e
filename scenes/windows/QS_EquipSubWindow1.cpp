/*
 * Shows a hero's four parameters on the equipment page, with a preview column beside them. Attach
 * must come first, since Refresh and DrawPreview find the hero through FPage. Refresh stores the
 * values it draws, and DrawPreview reads the hero's parameters afresh and colours them by
 * comparison with the stored ones.
 */
#include "scenes/windows/QS_EquipSubWindow1.h"

#include <array>

#include "data/QD_Vocabulary.h"
#include "scenes/windows/QS_EquipWindow.h"
#include "state/actors/QGD_Player.h"

namespace {

constexpr int kAttackTerm = 132;
constexpr int kPreviewX = 98;

std::array<int32_t, 4> parameters(TQelgPlayerItem& hero) {
  return {hero.GetAttack(), hero.GetDefense(), hero.GetSpirit(), hero.GetAgility()};
}

int rowTop(int parameter) {
  return 24 + 16 * parameter;
}

}  // namespace

int CompareParameterColor(int32_t New, int32_t Current) {
  // The result is a text colour: 45 against 40 gives 2, 35 gives 3, and an equal value gives 0.
  if (New < Current) return 3;
  return New > Current ? 2 : 0;
}

void TQelEquipSubWindow1::Attach(TQelEquipWindow& Page) {
  FPage = &Page;
  OpenAt(0, 32, 124, 96, false);
  Refresh();
}

void TQelEquipSubWindow1::Refresh() {
  TQelWindow::Refresh();
  TQelgPlayerItem& hero = GamePlayer->GetHero(FPage->FHeroId);
  const std::array<int32_t, 4> current = parameters(hero);
  FCurrentAttack = current[0];
  FCurrentDefense = current[1];
  FCurrentSpirit = current[2];
  FCurrentAgility = current[3];
  DrawText(8, 8, hero.GetName(), 0, true);
  for (int k = 0; k < 4; ++k) {
    DrawText(8, rowTop(k), DbVocabulary->Term(kAttackTerm + k), 1, true);
    DrawText(68, rowTop(k), FormatNumber("%3d", current[k]), 0, true);
    DrawText(86, rowTop(k), "->", 1, true);
  }
  DrawPreview();
}

void TQelEquipSubWindow1::DrawPreview() {
  // The column spans the four rows of 16 pixels. It is wiped before the cursor test, so old
  // figures disappear when the page's cursor is inactive.
  const TRect column = Bounds(kPreviewX, rowTop(0), 18, 64);
  FWindowSheet->Draw(column.Left, column.Top, *FBackSheet, column);
  FContentSheet->FillRect(column, 0);
  if (!FPage->FCursorActive) return;
  const std::array<int32_t, 4> current{FCurrentAttack, FCurrentDefense, FCurrentSpirit,
                                       FCurrentAgility};
  const std::array<int32_t, 4> worn = parameters(GamePlayer->GetHero(FPage->FHeroId));
  for (int k = 0; k < 4; ++k)
    DrawText(kPreviewX, rowTop(k), FormatNumber("%3d", worn[k]),
             CompareParameterColor(worn[k], current[k]), true);
}
