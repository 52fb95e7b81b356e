/*
 * Holds free functions for a list's layout: they open a help line, turn a number into text and
 * draw an entry into the window passed in.
 */
#include "scenes/windows/QS_ListLayout.h"

#include <cstdio>

#include "state/QGD_System.h"

namespace {

constexpr int kUsableColour = 0;
constexpr int kUnusableColour = 3;

}  // namespace

bool InMenu() {
  return GameSystem->FScene == kSceneMenu;
}

void OpenHelpLine(TQelHelpWindow& Help) {
  // Refreshed, since a text equal to the one kept would not be drawn again.
  Help.OpenAtAndRefresh(0, 0, 320, 32, false);
}

std::string FormatNumber(const char* Format, int32_t Value) {
  char text[32];
  // Cut to 31 characters if longer; the format ": %2d" turns 5 into ":  5".
  std::snprintf(text, sizeof text, Format, Value);
  return text;
}

void DrawListEntry(TQelWindow& Window, int X, int Y, const std::string& Name,
                   const std::string& Figure, bool Usable) {
  const int colour = Usable ? kUsableColour : kUnusableColour;
  Window.DrawText(X, Y, Name, colour, false);
  Window.DrawText(X + 120, Y, Figure, colour, false);
}
