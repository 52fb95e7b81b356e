#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "scenes/windows/QS_EquipSubWindow1.h"
#include "scenes/windows/QS_EquipSubWindow2.h"
#include "scenes/windows/QS_ListWindow.h"

// The menu's equipment page. In slot choice the player picks one of the hero's five slots (left
// and right change the hero); in item choice the window, a list of what the hero can put there,
// picks the item while the hero wears the one in focus for the preview. Only a decision in item
// choice changes the equipment and the inventory; every other way out of it puts back what the
// hero wore.
class TQelEquipWindow : public TQelListWindow {
 public:
  TQelEquipWindow();
  ~TQelEquipWindow() override;

  void Open(int32_t HeroId);
  void UpdateHelp() override;

  void DrawItem(int X, int Y, int Index) override;
  void Refresh() override;
  void Update() override;
  void Draw() override;
  void Hide() override;

  int32_t FHeroId = 0;
  std::unique_ptr<TQelEquipSubWindow1> FPreviewWindow;
  std::unique_ptr<TQelEquipSubWindow2> FSlotWindow;
  int32_t FSlot = 0;
  std::array<int32_t, 5> FSavedEquipment{};
  int32_t FPreviewIndex = -1;
  // The blocking fades of the scene that shows the page, run around a change of hero.
  std::function<void(double Step)> FFadeOut = [](double) {};
  std::function<void(double Step)> FFadeIn = [](double) {};

 private:
  // The item the list offers at that index; 0 for the empty choice and past it.
  int32_t EntryAt(int Index);
  void UpdateSlotChoice();
  void UpdateItemChoice();
  void SwitchHero(int Step);
  void LeaveItemChoice();
  void WearSaved();
};
