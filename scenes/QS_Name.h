#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "media/CaldraSheet.h"
#include "scenes/QS_Scene.h"
#include "scenes/windows/QS_Window.h"

// The characters a name is picked from: two pages (hiragana, katakana) of 9 rows of 10 cells;
// cell (page, row, column) is entry page * 90 + row * 10 + column. Row 8 holds the two command
// cells, the page switch at column 6 and the confirmation at column 8.
inline constexpr int kNameColumns = 10;
inline constexpr int kNameRows = 9;
inline constexpr int kNamePageSize = kNameColumns * kNameRows;
extern const std::array<std::string_view, 2 * kNamePageSize> NameCharTable;

// The name being entered: six places of one double-byte character each.
class TQelNameViewWindow : public TQelWindow {
 public:
  static constexpr size_t kMaxBytes = 12;

  void Open();
  // Keeps only whole double-byte characters, up to the sixth place.
  void SetText(const std::string& Text);
  void Refresh() override;

  std::string FText;
};

// One page of the character table with a cursor that wraps and skips the empty cells.
class TQelNameInputWindow : public TQelWindow {
 public:
  void Open();
  void SetCursor(int Column, int Row);
  void SetPage(int Page);
  void Refresh() override;
  void Update() override;
  std::string_view Cell(int Column, int Row) const;

  int FCursorX = 0;
  int FCursorY = 0;
  int FPage = 0;
};

// Lets the player type a hero's name from the character table; the name command writes the
// hero, the first page and whether to start from the hero's current name.
class TQelNameScene : public TQelScene {
 public:
  TQelNameScene();
  void Reset() override;
  void Draw() override;
  void Update();
  void SetUp();
  void Leave();

  bool FSetUp = false;
  std::unique_ptr<TQelWindow> FFaceWindow;
  std::unique_ptr<TQelNameViewWindow> FViewWindow;
  std::unique_ptr<TQelNameInputWindow> FInputWindow;
  std::unique_ptr<TCaldraSheet> FFace;
  int32_t FActorId = 0;
  int32_t FCharPage = 0;
  bool FShowCurrentName = false;

 private:
  void Decide();
};

extern TQelNameScene* NameScene;
