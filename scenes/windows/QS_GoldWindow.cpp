/*
 * Draws the amount and its unit from the right edge leftwards, and redraws when Update sees the
 * open state change, so a window still opening stays blank.
 */
#include "scenes/windows/QS_GoldWindow.h"

#include <cstdio>
#include <string>

#include "data/GR_System.h"
#include "data/QD_Vocabulary.h"
#include "state/actors/QGD_PartyInfo.h"

void TQelGoldWindow::Refresh() {
  TQelWindow::Refresh();
  if (!IsOpen()) return;
  char amount[16];
  std::snprintf(amount, sizeof amount, "%6d", GamePartyInfo->FGold);
  const std::string& unit = DbVocabulary->Term(TQelVocabulary::kCurrencyTerm);
  // The unit's width counts bytes, so a longer unit pushes the amount left too.
  const int unitLeft = FWidth - static_cast<int>(unit.size()) * TQelSystemGraphic::kCharWidth - 8;
  DrawText(unitLeft - 36, 8, amount, 0, true);
  DrawText(unitLeft, 8, unit, 1, true);
}

void TQelGoldWindow::Update() {
  const bool wasOpen = IsOpen();
  TQelWindow::Update();
  // The amount is drawn once the window has finished opening.
  if (IsOpen() != wasOpen) Refresh();
}
