/*
 * Owns the help line and ties it to the list: it is drawn after the list, hidden with it, and
 * updated on every frame in which the list is open. A derived window opens it through OpenHelpLine
 * and supplies the text in UpdateHelp.
 */
#include "scenes/windows/QS_ListWindow.h"

#include <cstdio>

#include "state/QGD_System.h"

namespace {

constexpr int kUsableColour = 0;
constexpr int kUnusableColour = 3;

}  // namespace

TQelListWindow::TQelListWindow() : FHelpWindow(std::make_unique<TQelHelpWindow>()) {}

TQelListWindow::~TQelListWindow() = default;

void TQelListWindow::Update() {
  TQelWindow::Update();
  // Cheap to call each frame, as SetText returns early when the text is unchanged.
  if (IsOpen()) UpdateHelp();
}

void TQelListWindow::Draw() {
  TQelWindow::Draw();
  FHelpWindow->Draw();
}

void TQelListWindow::Hide() {
  FHelpWindow->Hide();
  TQelWindow::Hide();
}

void TQelListWindow::OpenHelpLine() {
  // Refreshed, since a text equal to the one kept would not be drawn again.
  FHelpWindow->OpenAtAndRefresh(0, 0, 320, 32, false);
}

void TQelListWindow::DrawEntry(int X, int Y, const std::string& Name, const std::string& Figure,
                               bool Usable) {
  const int colour = Usable ? kUsableColour : kUnusableColour;
  DrawText(X, Y, Name, colour, false);
  DrawText(X + 120, Y, Figure, colour, false);
}

bool InMenu() {
  return GameSystem->FScene == kSceneMenu;
}

std::string FormatNumber(const char* Format, int32_t Value) {
  char text[32];
  std::snprintf(text, sizeof text, Format, Value);
  return text;
}
