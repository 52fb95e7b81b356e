/*
 * Keeps one line of text and skips the redraw when SetText brings the same one; hiding clears it,
 * so that text is drawn again after reopening.
 */
#include "scenes/windows/QS_HelpWindow.h"

#include "data/GR_System.h"
#include "platform/CodePage.h"

void TQelHelpWindow::SetText(const std::string& Text) {
  std::string text = Text;
  for (size_t p = 0; p < text.size(); ++p) {
    // Steps over the second byte, which is part of a character and not tested by itself.
    if (platform::isLeadByte(static_cast<uint8_t>(text[p])))
      ++p;
    else if (text[p] == ' ')
      text[p] = TQelSystemGraphic::kHalfSpace;
  }
  if (text == FText) return;
  FText = std::move(text);
  Refresh();
}

void TQelHelpWindow::Refresh() {
  TQelWindow::Refresh();
  DrawText(8, 8, FText, 0, true);
}

void TQelHelpWindow::Hide() {
  FText.clear();
  TQelWindow::Hide();
}
