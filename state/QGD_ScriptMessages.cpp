// Handlers of the message, choice and number-input commands.
#include "state/QGD_Scripter.h"
#include "state/QGD_System.h"
#include "state/SceneServices.h"

namespace {

constexpr int32_t kMessageLine = 10110;
constexpr int32_t kMessageContinuation = 20110;
constexpr int32_t kChoice = 10140;
constexpr int32_t kNumberInput = 10150;
constexpr int32_t kChoiceCase = 20140;
constexpr int32_t kMaxMessageLines = 4;

const TQelEventScriptLine* lineAt(const TQelgScriptData& Frame, int32_t Index) {
  return Frame.FScript.LineAt(Index);
}

// The case lines that follow a choice at its indent, the cancel case included.
int32_t countChoiceCases(const TQelgScriptData& Frame, int32_t ChoiceIndex) {
  const int32_t indent = lineAt(Frame, ChoiceIndex)->FIndent;
  int32_t count = 0;
  // Lines at another indent, such as the commands inside a case, are stepped over. The first line
  // at the choice's own indent that is not a case ends the count, as does running off the script.
  for (int32_t k = ChoiceIndex + 1; const TQelEventScriptLine* line = lineAt(Frame, k); ++k) {
    if (line->FIndent != indent) continue;
    if (line->FCode != kChoiceCase) break;
    ++count;
  }
  return count;
}

// A choice or a number input that did not join a message opens a window of its own.
void openUnlessShowing() {
  // A window that is visible but has a nonzero close state does not count as showing, so it is
  // opened anew.
  if (GameScenes->MessageIsVisible() && GameScenes->MessageCloseState() == 0) return;
  GameSystem->FShowFace = 1;
  GameScenes->MessageOpen();
}

}  // namespace

void TQelgBaseScripter::CmdShowMessage(TQelgScriptData& Frame, const TQelEventScriptLine& Line) {
  GameSystem->FShowFace = 1;
  GameScenes->MessageOpen();
  GameScenes->MessageAddLine(Line.FText);
  // Frame.FLineIndex already stands behind Line here. Each continuation is consumed in this loop,
  // since no handler is registered for its code below.
  while (Frame.CurrentLine().FCode == kMessageContinuation) {
    GameScenes->MessageAddLine(Frame.CurrentLine().FText);
    ++Frame.FLineIndex;
  }
  FMessageWait = 1;
  const TQelEventScriptLine& next = Frame.CurrentLine();
  if (next.FCode == kChoice) {
    // The choices join the message when the window has room for every case.
    if (countChoiceCases(Frame, Frame.FLineIndex) + GameScenes->MessageLineCount() <=
        kMaxMessageLines) {
      ++Frame.FLineIndex;
      CmdShowChoice(Frame, next);
    }
  } else if (next.FCode == kNumberInput && GameScenes->MessageLineCount() < kMaxMessageLines) {
    ++Frame.FLineIndex;
    CmdInputNumber(Frame, next);
  }
}

void TQelgBaseScripter::CmdShowChoice(TQelgScriptData& Frame, const TQelEventScriptLine& Line) {
  openUnlessShowing();
  // The scan needs the index already past the choice line, which is why CmdShowMessage advances it
  // before calling. The choice line itself has this indent and another code, so it would end the
  // loop at once.
  for (int32_t k = Frame.FLineIndex; const TQelEventScriptLine* line = lineAt(Frame, k); ++k) {
    if (line->FIndent != Line.FIndent) continue;
    // Only cases numbered up to 3 become visible choices; a higher number ends the list.
    if (line->FCode != kChoiceCase || line->GetParam(0) > 3) break;
    GameScenes->MessageAddChoice(line->FText);
  }
  FMessageWait = 1;
  GameScenes->MessageSetChoice(Line.GetParam(0), Frame.ResultCell(Line.FIndent));
}

void TQelgBaseScripter::CmdInputNumber(TQelgScriptData&, const TQelEventScriptLine& Line) {
  openUnlessShowing();
  GameScenes->MessageSetNumberInput(Line.GetParam(0), Line.GetParam(1));
  FMessageWait = 1;
}

void RegisterMessageCommands(TQelgCommandTable& Table) {
  using S = TQelgBaseScripter;
  Table.Register(kMessageLine, &S::CmdShowMessage);
  Table.Register(kChoice, &S::CmdShowChoice);
  Table.Register(kNumberInput, &S::CmdInputNumber);
}
