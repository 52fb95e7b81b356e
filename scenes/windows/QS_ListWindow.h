#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "scenes/windows/QS_HelpWindow.h"

// A list under a help line across the top of the screen that describes the entry in focus and
// follows the cursor: the base of the item, skill and equipment lists.
class TQelListWindow : public TQelWindow {
 public:
  TQelListWindow();
  ~TQelListWindow() override;

  // The help text for the entry under the cursor.
  virtual void UpdateHelp() = 0;

  void Update() override;
  void Draw() override;
  void Hide() override;

  std::unique_ptr<TQelHelpWindow> FHelpWindow;

 protected:
  void OpenHelpLine();
  // An entry: the name and, 120 pixels to its right, its count or cost, both greyed when it
  // cannot be used now.
  void DrawEntry(int X, int Y, const std::string& Name, const std::string& Figure, bool Usable);
};

// The scene now running is the menu, which lays the lists out over the whole screen.
bool InMenu();
// One number in a printf format of one conversion ("%3d", ": %2d").
std::string FormatNumber(const char* Format, int32_t Value);
