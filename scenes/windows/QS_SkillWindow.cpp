/*
 * Open lays out the list for one hero, ten rows high in the menu and four elsewhere, and Refresh
 * then has DrawItem draw the entries in view. The hero is looked up again through FHeroId at each
 * use, so no reference is kept between calls. The cursor index doubles as the position in the
 * hero's skills, which ties drawing, help text and choice together.
 */
#include "scenes/windows/QS_SkillWindow.h"

#include <string>

#include "data/QD_Skill.h"
#include "data/QD_Vocabulary.h"
#include "state/actors/QGD_Player.h"

namespace {

constexpr int kLevelTerm = 128;
constexpr int kHpTerm = 129;
constexpr int kMpTerm = 130;

}  // namespace

TQelSkillWindow::TQelSkillWindow() : FStatusWindow(std::make_unique<TQelWindow>()) {}

TQelSkillWindow::~TQelSkillWindow() = default;

void TQelSkillWindow::Open(int32_t HeroId) {
  FHeroId = HeroId;
  // Set before OpenAt, which divides the width by it: 320 pixels give two columns of 160.
  FColumns = 2;
  OpenHelpLine();
  if (InMenu()) {
    FStatusWindow->OpenAt(0, 32, 320, 32, false);
    DrawStatusLine();
    OpenAt(0, 64, 320, 176, false);
  } else {
    OpenAt(0, 160, 320, 80, false);
  }
  // OpenAt presets the count to the visible rows, so the real one must come after it and before
  // Refresh, which skips entries past the count.
  FItemCount = GamePlayer->GetHero(FHeroId).GetSkillCount();
  SetCursorActive(true);
  Refresh();
  UpdateHelp();
}

void TQelSkillWindow::DrawStatusLine() {
  TQelgPlayerItem& hero = GamePlayer->GetHero(FHeroId);
  TQelWindow& status = *FStatusWindow;
  status.DrawText(8, 8, hero.GetName(), 0, true);
  status.DrawText(88, 8, DbVocabulary->Term(kLevelTerm), 1, true);
  status.DrawText(100, 8, FormatNumber("%2d", hero.GetLevel()), 0, true);
  status.DrawText(132, 8, hero.GetConditionName(), hero.GetConditionColor(), true);
  status.DrawText(192, 8, DbVocabulary->Term(kHpTerm), 1, true);
  status.DrawText(204, 8, FormatNumber("%3d", hero.FHp), hero.GetHpColor(), true);
  status.DrawText(222, 8, FormatNumber("/%3d", hero.GetMaxHp()), 0, true);
  status.DrawText(258, 8, DbVocabulary->Term(kMpTerm), 1, true);
  status.DrawText(270, 8, FormatNumber("%3d", hero.FMp), hero.GetMpColor(), true);
  status.DrawText(288, 8, FormatNumber("/%3d", hero.GetMaxMp()), 0, true);
}

int32_t TQelSkillWindow::SelectedSkillId() const {
  return GamePlayer->GetHero(FHeroId).GetSkillAt(FCursorIndex);
}

// The search runs to the end, so with a duplicate the last match wins.
void TQelSkillWindow::SelectSkill(int32_t SkillId) {
  const TQelgPlayerItem& hero = GamePlayer->GetHero(FHeroId);
  for (int32_t index = 0; index < hero.GetSkillCount(); ++index)
    if (hero.GetSkillAt(index) == SkillId) SetCursorIndex(index);
}

void TQelSkillWindow::UpdateHelp() {
  // After Open, a hero without skills has cursor 0 and count 0, which gives an empty text instead
  // of a lookup.
  FHelpWindow->SetText(FCursorIndex < FItemCount ? DbSkill->GetByID(SelectedSkillId()).FDescription
                                                 : std::string());
}

void TQelSkillWindow::DrawItem(int X, int Y, int Index) {
  TQelgPlayerItem& hero = GamePlayer->GetHero(FHeroId);
  const int32_t id = hero.GetSkillAt(Index);
  DrawEntry(X, Y, DbSkill->GetByID(id).FName, FormatNumber("-%3d", hero.GetSkillMpCost(id)),
            hero.CanUseSkill(id));
}

void TQelSkillWindow::Draw() {
  TQelListWindow::Draw();
  FStatusWindow->Draw();
}

void TQelSkillWindow::Hide() {
  FStatusWindow->Hide();
  TQelListWindow::Hide();
}
