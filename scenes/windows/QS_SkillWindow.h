#pragma once

#include <cstdint>
#include <memory>

#include "scenes/windows/QS_ListWindow.h"

// One hero's skills, two entries a row with their MP costs, under a help line that describes
// the skill in focus; in the menu also the hero's status line between the two. Skills the hero
// cannot use now are greyed; the scene that opened it reads the choice.
class TQelSkillWindow : public TQelListWindow {
 public:
  TQelSkillWindow();
  ~TQelSkillWindow() override;

  void Open(int32_t HeroId);
  // 0 when the cursor is on no entry.
  int32_t SelectedSkillId() const;
  // The cursor onto that skill; a skill the hero does not know leaves it.
  void SelectSkill(int32_t SkillId);
  void UpdateHelp() override;

  void DrawItem(int X, int Y, int Index) override;
  void Draw() override;
  void Hide() override;

  int32_t FHeroId = 0;
  std::unique_ptr<TQelWindow> FStatusWindow;

 private:
  void DrawStatusLine();
};
