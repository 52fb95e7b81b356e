#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scenes/windows/QS_GoldWindow.h"
#include "state/ResultCell.h"
#include "state/SceneServices.h"

// The event message window: up to four lines printed like a typewriter, with the message escape
// codes, the face, a gold window, a pause arrow, choices and number input.
class TQelMessageWindow : public TQelWindow {
 public:
  TQelMessageWindow();
  ~TQelMessageWindow() override;

  void Open();
  void AddLine(const std::string& Text);
  void AddChoice(const std::string& Text);
  int LineCount() const { return static_cast<int>(FLines.size()); }
  void ShowGoldWindow();
  // The number in brackets after an escape letter; Pos is the index of the byte after the
  // letter and ends past the closing bracket. -1 when there is no number.
  static int ParseBracketNumber(const std::string& Text, int& Pos);
  void UpdateNumberInput();

  void Hide() override;
  void Close() override;
  void Update() override;
  void Draw() override;

  std::unique_ptr<TQelGoldWindow> FGoldWindow;
  std::vector<std::string> FLines;
  int32_t FLineIndex = 0;
  int32_t FCharPos = 0;
  int32_t FPenX = 0;
  int32_t FPosition = 2;
  int32_t FColour = 0;
  int32_t FSpeed = 1;
  int32_t FWait = 0;
  bool FWaitForKey = false;
  bool FCloseWithoutKey = false;
  int32_t FCancelValue = 0;
  // None until a choice is asked for; a cell whose script frame has ended takes no write.
  std::optional<TResultCell> FResultCell;
  int32_t FNumberValue = 0;
  int32_t FNumberDigits = 0;
  int32_t FNumberVariable = 0;
  // The choice is an inn offer at that price; the interpreter pays once the window is hidden
  // and FResultCell reads stay.
  bool FInnPending = false;
  int32_t FInnPrice = 0;
  bool FContinuing = false;

 private:
  // Printing: false when the frame ends there.
  bool RunEscapes(const std::string& Line, bool& Instant);
  bool PrintUnit(const std::string& Line, bool Instant);
  void FinishPrinting();
  void SetUpNumberInput();
  void AnswerAfterPrinting();
  void AnswerChoice();
  void Answer(uint8_t Value);
  bool FaceOnLeft() const;
  std::string NumberText() const;
};

// Message lines for code that cannot reach the window directly; an empty entry ends a page.
class TQelMessagePool {
 public:
  int Count() const { return static_cast<int>(FLines.size()); }
  void Clear() { FLines.clear(); }
  void Push(const std::string& Text) { FLines.push_back(Text); }
  // The first entry, removed; empty when there is none.
  std::string Pop();

  std::deque<std::string> FLines;
};

extern TQelMessageWindow* MessageWindow;
extern TQelMessagePool* MessagePool;
