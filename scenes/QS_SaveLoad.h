#pragma once

#include <array>
#include <memory>

#include "media/CaldraSheet.h"
#include "scenes/QS_Scene.h"
#include "scenes/windows/QS_HelpWindow.h"
#include "scenes/windows/QS_Window.h"

// One save slot as the save and load screens list it: its label, and what the slot's header
// tells of the saved party (the leader's name, level and HP, the four faces).
class TQelSaveFileWindow : public TQelWindow {
 public:
  static constexpr int kFaces = 4;

  TQelSaveFileWindow();
  void SetUpSlot(int32_t Slot, bool SaveMode);
  void Draw() override;

  int32_t FSlot = 0;
  std::array<std::unique_ptr<TCaldraSheet>, kFaces> FFaces;
  // 0 when the slot holds no save.
  double FSaveTime = 0;

 private:
  void DrawLeader();
};

// The fifteen save slots in a scrolling column, three at a time under a help line: saves the
// running game into the chosen slot, or loads the chosen slot and goes on with it on the field.
// The caller writes FSaveMode and FFromMenu before handing over.
class TQelSaveFileScene : public TQelScene {
 public:
  static constexpr int32_t kSlots = 15;
  static constexpr int32_t kShownSlots = 3;
  static constexpr int32_t kLastTopSlot = kSlots - kShownSlots + 1;

  TQelSaveFileScene();
  void Reset() override;
  void Draw() override;
  void Update();
  void SetUp();
  void Leave();

  bool FSetUp = false;
  std::unique_ptr<TQelHelpWindow> FHelpWindow;
  std::array<std::unique_ptr<TQelSaveFileWindow>, kSlots> FSlotWindows;
  bool FSaveMode = false;
  bool FFromMenu = false;
  int32_t FTopSlot = 1;
  int32_t FSelected = 1;
  int32_t FArrowCounter = 0;
  int32_t FScrollOffset = 0;

 private:
  TQelSaveFileWindow& Slot(int32_t Slot) const { return *FSlotWindows[Slot - 1]; }
  int32_t NewestSlot() const;
  void MoveSelection(int32_t Step);
  void Save();
  void Load();
  void Cancel();
};

extern TQelSaveFileScene* SaveFileScene;

// After a load: the field plays the loaded game on, with its music and its events' pages as the
// loaded switches choose them.
void EnterLoadedGame();
