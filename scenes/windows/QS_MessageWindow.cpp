/*
 * Prints stored lines unit by unit and then takes the answer. Open clears the state, and AddLine
 * or AddChoice fills FLines with names and variables already put in. Each Update sits out the
 * opening, FWait and a key wait, then lets RunEscapes and PrintUnit work through the line until
 * one of them ends the frame. After the last line it goes on to a key press, number input or a
 * choice, whose result is written before the window closes. The message pool is a separate
 * first-in, first-out queue of lines.
 */
#include "scenes/windows/QS_MessageWindow.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>

#include "data/CommonUtils.h"
#include "data/GR_System.h"
#include "media/CaldraDraw.h"
#include "media/MultiInput.h"
#include "platform/CodePage.h"
#include "state/QGD_System.h"
#include "state/RunFlags.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/actors/QGD_Player.h"
#include "state/world/QGD_Map.h"

TQelMessageWindow* MessageWindow = nullptr;
TQelMessagePool* MessagePool = nullptr;

namespace {

constexpr int kColours = 20;
constexpr int kMaxSpeed = 20;
constexpr int kMaxNumberDigits = 9;  // the most an int32 holds in every digit

bool isLead(char byte) {
  return platform::isLeadByte(static_cast<uint8_t>(byte));
}

bool newlyPressed(InputButtons buttons) {
  return (GameInput->FPressed & buttons) != 0;
}

void playSound(TQelSound& Sound) {
  GameSystem->PlaySound(Sound);
}

// Id 0 stands for the first party member, when there is one.
std::string heroName(int id) {
  if (id == 0 && GamePartyInfo->GetMemberCount() > 0) id = GamePartyInfo->GetMemberId(0);
  return GamePlayer->GetHero(id).GetName();
}

// The bytes of the line that the printer takes as one unit at FCharPos.
int unitLength(const std::string& line, int pos, int speed) {
  const int size = static_cast<int>(line.size());
  if (pos >= size) return 0;
  // The last byte is taken alone, whatever it is; otherwise a lead byte takes its partner with it.
  if (pos + 1 >= size || isLead(line[pos])) return pos + 1 >= size ? 1 : 2;
  const char second = line[pos + 1];
  // A double-byte character or a backslash must begin its own unit, or RunEscapes would miss the
  // code. At speed 1 "ab\C[2]" prints "ab" together, but "a\C[2]" prints "a" alone.
  if (isLead(second) || second == '\\') return 1;
  if (second == '$' && line[pos] != '$') return 1;
  // Glyph pairs ("$" and a letter) and "$$" stay whole only at speed 1.
  return speed > 1 ? 1 : 2;
}

}  // namespace

TQelMessageWindow::TQelMessageWindow() : FGoldWindow(std::make_unique<TQelGoldWindow>()) {
  FPosition = GameSystem->FMessagePosition;
}

TQelMessageWindow::~TQelMessageWindow() = default;

void TQelMessageWindow::Open() {
  if (GameSystem->FScene != kSceneField) {
    FPosition = 2;
    OpenAt(0, 160, 320, 80, false);
  } else {
    FPosition = GameSystem->FMessagePosition;
    if (GameSystem->FMessageAvoidHero && GamePartyLink) {
      const int y = GamePartyLink->PartyCharacter().GetScreenY();
      // A hero at 112 or higher up the screen gets the window at the bottom, one at 152 or lower
      // gets it at the top; between them, as at 130, the set position stays.
      if (y <= 112) FPosition = 2;
      if (y >= 152) FPosition = 0;
    }
    // Positions 0, 1 and 2 put the top at 0, 80 and 160. The last argument is true for the first
    // page and false for those after it, until Hide resets FContinuing.
    OpenAt(0, 80 * FPosition, 320, 80, !FContinuing);
    FContinuing = true;
    if (GameSystem->FMessageTransparent == 1) {
      FWindowSheet->FillRect(FWindowSheet->GetBounds(), 0);
      FBackSheet->FillRect(FBackSheet->GetBounds(), 0);
      FWindowSheet->FTransparent = true;
    }
  }
  // Whatever a caller sets for a page, such as FResultCell, FCancelValue or the number fields, is
  // cleared from here on, so it must be set after Open.
  FLines.clear();
  FColumns = 1;
  FItemCount = 0;
  FContentLeft = 14;
  FCursorWidth = FWidth - 28;
  FLineIndex = 0;
  FCharPos = 0;
  FPenX = 0;
  FColour = 0;
  FWait = 0;
  FSpeed = 1;
  FWaitForKey = false;
  FCloseWithoutKey = false;
  FCancelValue = 0;
  FResultCell.reset();
  FNumberValue = 0;
  FNumberDigits = 0;
  FNumberVariable = 0;
  FInnPending = false;
}

void TQelMessageWindow::AddLine(const std::string& Text) {
  if (LineCount() >= kMessageLineLimit) return;
  // The code stays in the line; when RunEscapes meets it again, ShowGoldWindow finds the window up
  // and returns.
  if (FLines.empty() && Text.rfind("\\$", 0) == 0) ShowGoldWindow();
  std::string line;
  const int size = static_cast<int>(Text.size());
  int p = 0;
  while (p < size) {
    if (isLead(Text[p]) && p + 1 < size) {
      line.append(Text, p, 2);
      p += 2;
      continue;
    }
    // A lone backslash at the end, or one before a double-byte character, is a character.
    if (Text[p] != '\\' || p + 1 >= size || isLead(Text[p + 1])) {
      line += Text[p++];
      continue;
    }
    const char code = static_cast<char>(std::toupper(static_cast<unsigned char>(Text[p + 1])));
    p += 2;
    // Names, variables and half spaces are put in now, so a later change of a name or variable
    // does not reach this line; the other codes are copied for RunEscapes, which acts on them as
    // the line prints.
    if (code == 'N') {
      line += heroName(ParseBracketNumber(Text, p));
    } else if (code == 'V') {
      line += std::to_string(GameSystem->GetVariable(ParseBracketNumber(Text, p)));
    } else if (code == '_') {
      line += TQelSystemGraphic::kHalfSpace;
    } else {
      // Both bytes go over together, so the second of two backslashes cannot begin a code here.
      line.append(Text, p - 2, 2);
    }
  }
  FLines.push_back(std::move(line));
}

void TQelMessageWindow::AddChoice(const std::string& Text) {
  // Counted before the choice itself is added: after one line of question, 1 * 16 + 8 = 24.
  if (FItemCount == 0) FContentTop = LineCount() * 16 + 8;
  AddLine("  " + Text);
  ++FItemCount;
}

int TQelMessageWindow::ParseBracketNumber(const std::string& Text, int& Pos) {
  const int size = static_cast<int>(Text.size());
  // Pos stays where it is, so the text after the letter is kept as text.
  if (Pos >= size || Text[Pos] != '[') return -1;
  int end = Pos + 1;
  while (end < size && Text[end] != ']') ++end;
  const int first = Pos + 1;
  // Past the bracket, or at the end of an unclosed one: never beyond the text.
  Pos = std::min(end + 1, size);
  // The longest start of the bracket's text that reads as a 32-bit integer.
  int k = first;
  const bool negative = k < end && Text[k] == '-';
  if (k < end && (Text[k] == '-' || Text[k] == '+')) ++k;
  int64_t value = 0;
  bool any = false;
  const int64_t limit = negative ? -int64_t{std::numeric_limits<int32_t>::min()}
                                 : std::numeric_limits<int32_t>::max();
  for (; k < end && std::isdigit(static_cast<unsigned char>(Text[k])); ++k) {
    const int64_t next = value * 10 + (Text[k] - '0');
    // Digits that would overflow are dropped: [99999999999] gives 999999999, since a tenth 9 would
    // pass 2147483647.
    if (next > limit) break;
    value = next;
    any = true;
  }
  if (!any) return -1;
  return static_cast<int>(negative ? -value : value);
}

void TQelMessageWindow::ShowGoldWindow() {
  if (GameSystem->FScene != kSceneField) return;
  if (FGoldWindow->IsVisible() && FGoldWindow->FCloseState == 0) return;
  const bool closeJustBegun = FGoldWindow->FCloseState == 1;
  if (closeJustBegun) FGoldWindow->Hide();
  // At the bottom when the message is at the top, else at the top, so the two do not overlap.
  FGoldWindow->OpenAtAndRefresh(232, FPosition == 0 ? 208 : 0, 88, 32, !closeJustBegun);
}

bool TQelMessageWindow::FaceOnLeft() const {
  return GameSystem->IsFaceVisible() && GameSystem->FFaceRight == 0;
}

void TQelMessageWindow::Update() {
  if (!IsVisible()) return;
  TQelWindow::Update();
  FGoldWindow->Update();
  if (FOpenState != kOpenSteps) return;
  if (FWait > 0) {
    --FWait;
    return;
  }
  if (FWaitForKey) {
    if (!newlyPressed(kButtonDecision | kButtonCancel)) return;
    FWaitForKey = false;
  }
  const bool testPlay = TestPlayMode;
  bool instant = testPlay && (GameInput->FHeld & kButtonShift);
  if (FLineIndex >= LineCount()) return AnswerAfterPrinting();
  while (FLineIndex < LineCount()) {
    const std::string& line = FLines[FLineIndex];
    // An instant line (\> or Shift) lasts to the end of its line.
    if (FCharPos == 0) instant = testPlay && (GameInput->FHeld & kButtonShift);
    if (!RunEscapes(line, instant)) return;
    if (!PrintUnit(line, instant)) return;
  }
}

bool TQelMessageWindow::RunEscapes(const std::string& Line, bool& Instant) {
  const int size = static_cast<int>(Line.size());
  while (FCharPos + 1 < size && Line[FCharPos] == '\\' && !isLead(Line[FCharPos + 1])) {
    const char code =
        static_cast<char>(std::toupper(static_cast<unsigned char>(Line[FCharPos + 1])));
    if (code == 'C' || code == 'S') {
      FCharPos += 2;
      const int n = ParseBracketNumber(Line, FCharPos);
      // A missing number reads as -1, which sets speed 1 but leaves the colour alone. Neither code
      // ends the frame.
      if (code == 'S')
        FSpeed = std::clamp(n, 1, kMaxSpeed);
      else if (n >= 0 && n < kColours)
        FColour = n;
      continue;
    }
    if (code == '\\') {
      ++FCharPos;  // the second backslash prints as a character
      // Returns at once, or the loop would take that backslash as the start of a code.
      return true;
    }
    switch (code) {
      case '!':
        FWaitForKey = true;
        break;
      case '$':
        ShowGoldWindow();
        break;
      case '.':
        if (!Instant) FWait = 15;
        break;
      case '|':
        if (!Instant) FWait = 60;
        break;
      case '>':
        Instant = true;
        break;
      case '<':
        Instant = false;
        break;
      case '^':
        FCloseWithoutKey = true;
        break;
      default:
        break;
    }
    if (FWaitForKey) FArrowCounter = 0;
    FCharPos += 2;
    if (!Instant) {
      // Even a code without a pause of its own costs time: at speed 4 at least 3 frames, while the
      // 15 of \. stand.
      FWait = std::max(FWait, FSpeed - 1);
      return false;
    }
  }
  return true;
}

bool TQelMessageWindow::PrintUnit(const std::string& Line, bool Instant) {
  const int length = unitLength(Line, FCharPos, FSpeed);
  const std::string unit = Line.substr(FCharPos, length);
  const bool face = GameSystem->IsFaceVisible();
  // Text past the edge is not drawn, but the position still moves on, so the line ends as usual.
  if (length > 0 && FPenX <= (face ? 226 : 298))
    DrawText(FPenX + (FaceOnLeft() ? 80 : 8), FLineIndex * 16 + 8, unit, FColour, true);
  FCharPos += length;
  FPenX += TQelSystemGraphic::kCharWidth * length;
  // The pair takes the room of one character, not two.
  if (unit == "$$") FPenX -= TQelSystemGraphic::kCharWidth;
  const int halfSpaces =
      static_cast<int>(std::count(unit.begin(), unit.end(), TQelSystemGraphic::kHalfSpace));
  FPenX -= (TQelSystemGraphic::kCharWidth - TQelSystemGraphic::kHalfSpaceWidth) * halfSpaces;
  if (FCharPos >= static_cast<int>(Line.size())) {
    FCharPos = 0;
    FPenX = 0;
    ++FLineIndex;
  }
  if (FLineIndex >= LineCount()) {
    FinishPrinting();
    return false;
  }
  if (Instant) return true;
  // At speed 3 a double-byte character waits 3 frames and a single byte 1.
  if (FSpeed > 1) FWait = std::max(FWait, length * FSpeed / 2);
  return false;
}

void TQelMessageWindow::FinishPrinting() {
  FArrowCounter = 0;
  if (FItemCount > 0) {
    if (GameSystem->IsFaceVisible()) {
      FCursorWidth = FWidth - 100;
      FContentLeft = FaceOnLeft() ? 86 : 14;
    }
    SetCursorActive(true);
  }
  // The next Update is spent on this wait, so answering starts one call later.
  FWait = 1;
}

void TQelMessageWindow::SetUpNumberInput() {
  // Nine digits fit an int32 whatever they are, which std::stoi in UpdateNumberInput relies on.
  FNumberDigits = std::min(FNumberDigits, kMaxNumberDigits);
  FColumns = FNumberDigits;
  FItemCount = FNumberDigits;
  FContentLeft = FaceOnLeft() ? 92 : 20;
  FContentTop = LineCount() * 16 + 8;
  FCursorWidth = 6;
  FColumnWidth = 12;
  SetCursorActive(true);
}

void TQelMessageWindow::AnswerAfterPrinting() {
  if (!FCursorActive && FNumberDigits > 0) SetUpNumberInput();
  if (!FCursorActive) {
    if (FCloseWithoutKey || newlyPressed(kButtonDecision | kButtonCancel)) Close();
    return;
  }
  if (FNumberDigits > 0) {
    UpdateNumberInput();
    // Cancel has no effect here; only a decision leaves number input.
    if (newlyPressed(kButtonDecision)) {
      playSound(GameSystem->GetDecisionSound());
      GameSystem->SetVariable(FNumberVariable, FNumberValue);
      Close();
    }
    return;
  }
  AnswerChoice();
}

void TQelMessageWindow::Answer(uint8_t Value) {
  if (!FResultCell) AssertionFailure("GameWindows", 1137);
  FResultCell->Set(Value);
}

void TQelMessageWindow::AnswerChoice() {
  if (newlyPressed(kButtonDecision)) {
    const bool stays = FCursorIndex == ResultByte(TInnResult::kStay);
    // Without the price the choice to stay is refused and the window remains open.
    if (FInnPending && stays && GamePartyInfo->FGold < FInnPrice) {
      playSound(GameSystem->GetBuzzerSound());
    } else {
      playSound(GameSystem->GetDecisionSound());
      Answer(static_cast<uint8_t>(FCursorIndex));
      Close();
    }
  }
  // Handled after a decision of the same frame, so the cancel value wins.
  if (newlyPressed(kButtonCancel) && FCancelValue != 0) {
    // FCancelValue counts choices from 1, so 2 answers with index 1; 0 turns cancelling off.
    playSound(GameSystem->GetCancelSound());
    Answer(static_cast<uint8_t>(FCancelValue - 1));
    Close();
  }
}

std::string TQelMessageWindow::NumberText() const {
  char text[16];
  // Padded with zeros so that each cursor index has a digit: 42 in four digits is "0042".
  std::snprintf(text, sizeof text, "%0*d", FNumberDigits, FNumberValue);
  return text;
}

void TQelMessageWindow::UpdateNumberInput() {
  if (!IsVisible() || FCursorIndex < 0 || FCursorIndex >= FNumberDigits) return;
  std::string text = NumberText();
  int digit = text[FCursorIndex] - '0';
  const InputButtons repeated = GameInput->FRepeated;
  if (repeated & kButtonDown) {
    playSound(GameSystem->GetCursorSound());
    // Adding 9 steps down by one and wraps from 0 to 9, with no borrow from the next digit.
    digit = (digit + 9) % 10;
  }
  if (repeated & kButtonUp) {
    playSound(GameSystem->GetCursorSound());
    digit = (digit + 1) % 10;
  }
  text[FCursorIndex] = static_cast<char>('0' + digit);
  FNumberValue = std::stoi(text);
}

void TQelMessageWindow::Draw() {
  if (IsVisible() && FNumberDigits > 0 && FCursorActive) {
    const std::string text = NumberText();
    RedrawItem(FCursorIndex, true);
    TRect r;
    CursorRect(FCursorIndex, r);
    FContentSheet->FillRect(r, 0);
    for (int i = 0; i < static_cast<int>(text.size()); ++i)
      DrawText(FContentLeft + 12 * i, FLineIndex * 16 + 8, text.substr(i, 1), 0, true);
  }
  TQelWindow::Draw();
  if (IsVisible() && FOpenState == kOpenSteps) {
    TCaldraBoard& board = *GameDraw->FBoard;
    if (GameSystem->IsFaceVisible()) {
      TCaldraSheet& face = *GameSystem->FFaceSheet;
      board.Draw(FX + (FaceOnLeft() ? 16 : 256), FY + 16, face, face.GetBounds());
    }
    const bool printed = FWaitForKey || FLineIndex >= LineCount();
    // The arrow blinks: shown while the counter is 0 to 19, hidden from 20 to 39. Setting the
    // counter to 0 makes it start shown.
    if (!FCursorActive && FArrowCounter / 20 % 2 == 0 && FNumberDigits == 0 && printed &&
        !FCloseWithoutKey)
      GameSystem->FSystemGraphic->DrawDownArrow(board, FX + FWidth / 2 - 8, FY + FHeight - 8);
  }
  FGoldWindow->Draw();
}

void TQelMessageWindow::Hide() {
  FLines.clear();
  FGoldWindow->Hide();
  FContinuing = false;
  TQelWindow::Hide();
}

void TQelMessageWindow::Close() {
  FGoldWindow->Close();
  TQelWindow::Close();
  if (GameSystem->FScene == kSceneBattle) Hide();
}

std::string TQelMessagePool::Pop() {
  // An empty entry also marks the end of a page, so Count is what tells whether the pool is empty.
  if (FLines.empty()) return {};
  std::string first = std::move(FLines.front());
  FLines.pop_front();
  return first;
}
