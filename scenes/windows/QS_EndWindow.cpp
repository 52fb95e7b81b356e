/*
 * Asks whether to end the game, with the question in one box and the yes and no answers in the
 * window itself. Open sizes both from their texts; Update, Draw and Hide then pass each call to
 * the question box as well, since it is a separate window that the base class calls do not cover.
 */
#include "scenes/windows/QS_EndWindow.h"

#include <algorithm>
#include <string>

#include "data/GR_System.h"
#include "data/QD_Vocabulary.h"

namespace {

constexpr int kQuestionTerm = 151;
constexpr int kYesTerm = 152;
constexpr int kNoTerm = 153;

// A box 16 pixels wider than its longest text.
int boxWidth(size_t Bytes) {
  return static_cast<int>(Bytes) * TQelSystemGraphic::kCharWidth + 16;
}

}  // namespace

TQelEndWindow::TQelEndWindow() : FQuestionBox(std::make_unique<TQelWindow>()) {}

TQelEndWindow::~TQelEndWindow() = default;

void TQelEndWindow::Open() {
  const std::string& question = DbVocabulary->Term(kQuestionTerm);
  const int questionWidth = boxWidth(question.size());
  // Half the width is taken from 160 to centre the box, so one 100 pixels wide starts at 110.
  FQuestionBox->OpenAt(160 - questionWidth / 2, 72, questionWidth, 32, false);
  FQuestionBox->DrawText(8, 8, question, 0, true);
  const int answerWidth =
      boxWidth(std::max(DbVocabulary->Term(kYesTerm).size(), DbVocabulary->Term(kNoTerm).size()));
  OpenAt(160 - answerWidth / 2, 120, answerWidth, 48, false);
  Refresh();
  SetCursorActive(true);
}

void TQelEndWindow::DrawItem(int X, int Y, int Index) {
  DrawText(X, Y, DbVocabulary->Term(Index == 0 ? kYesTerm : kNoTerm), 0, false);
}

void TQelEndWindow::Update() {
  FQuestionBox->Update();
  TQelWindow::Update();
}

void TQelEndWindow::Draw() {
  FQuestionBox->Draw();
  TQelWindow::Draw();
}

void TQelEndWindow::Hide() {
  FQuestionBox->Hide();
  TQelWindow::Hide();
}
