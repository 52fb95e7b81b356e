/*
 * Draws the battle's monster choice, party status and messages, each opening itself at a fixed
 * place with its top at y 160. The monster list maps cursor rows to troop indices and is only as
 * current as its last Fill. The status rows are likewise drawn from the party when Fill runs,
 * while the message box stores its lines and redraws them on each change.
 */
#include "scenes/battle/QS_BattleWindows.h"

#include "data/CommonUtils.h"
#include "data/QD_Vocabulary.h"
#include "scenes/windows/QS_ListWindow.h"
#include "state/actors/QGD_Monster.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/actors/QGD_Player.h"

namespace {

constexpr int kHpTerm = 129;
constexpr int kMpTerm = 130;

}  // namespace

void TQelBattleMonsterWindow::Fill() {
  OpenAt(0, 160, 136, 80, false);
  FMonsterIndices.clear();
  for (int32_t i = 0; i < GameMonster->Count(); ++i)
    if (GameMonster->GetMember(i).IsAlive()) FMonsterIndices.push_back(i);
  FItemCount = static_cast<int32_t>(FMonsterIndices.size());
  SetCursorActive(true);
  Refresh();
}

int32_t TQelBattleMonsterWindow::SelectedMonster() const {
  // Rows and troop indices differ once a monster has fallen: with monster 1 of 0 to 2 down, the
  // list is 0, 2 and cursor row 1 gives 2. A cursor outside the list gives -1.
  if (FCursorIndex < 0 || FCursorIndex >= static_cast<int32_t>(FMonsterIndices.size())) return -1;
  return FMonsterIndices[FCursorIndex];
}

void TQelBattleMonsterWindow::DrawItem(int X, int Y, int Index) {
  DrawText(X, Y, GameMonster->GetMember(FMonsterIndices[Index]).GetName(), 0, false);
}

void TQelBattleStatusWindow::Fill() {
  OpenAt(76, 160, 244, 80, false);
  const int32_t members = GamePartyInfo->GetMemberCount();
  for (int32_t slot = 0; slot < members; ++slot) DrawRow(slot);
  FVisibleRows = members;
  FItemCount = members;
}

void TQelBattleStatusWindow::DrawRow(int32_t Slot) {
  TQelgPlayerItem& hero = *GamePartyInfo->GetMember(Slot);
  const int y = 16 * Slot + 8;
  DrawText(8, y, hero.GetName(), 0, true);
  DrawText(90, y, hero.GetConditionName(), hero.GetConditionColor(), true);
  DrawText(146, y, DbVocabulary->Term(kHpTerm), 1, true);
  DrawText(158, y, FormatNumber("%3d", hero.FHp), hero.GetHpColor(), true);
  DrawText(176, y, FormatNumber("/%3d", hero.GetMaxHp()), 0, true);
  DrawText(206, y, DbVocabulary->Term(kMpTerm), 1, true);
  DrawText(218, y, FormatNumber("%3d", hero.FMp), hero.GetMpColor(), true);
}

void TQelBattleMessageWindow::Clear() {
  OpenAt(0, 160, 320, 80, false);
  FLines.fill(std::string());
  Refresh();
}

void TQelBattleMessageWindow::SetLine(int32_t Index, const std::string& Text) {
  if (Index < 0 || Index >= kLines) AssertionFailure("QS_Battle", 276);
  FLines[Index] = Text;
  Refresh();
}

void TQelBattleMessageWindow::Refresh() {
  // The base refresh goes first so that the text is drawn over its result.
  TQelWindow::Refresh();
  for (int k = 0; k < kLines; ++k) DrawText(8, 8 + 16 * k, FLines[k], 0, true);
}
