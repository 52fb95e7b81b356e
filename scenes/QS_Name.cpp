/*
 * Runs the screen on which the player spells a hero's name out of a table of double-byte
 * characters. The first Update after a Reset calls SetUp, which needs FActorId, FCharPage and
 * FShowCurrentName to be filled in by then. The input window moves a cursor over the table, and
 * Decide turns the cell under it into a new character, a page switch or the end of the entry. The
 * name being built lives in the view window's FText until it is confirmed and given to the hero.
 */
#include "scenes/QS_Name.h"

#include "media/CaldraDraw.h"
#include "media/MultiInput.h"
#include "platform/CodePage.h"
#include "state/QGD_System.h"
#include "state/actors/QGD_Player.h"

using namespace std::string_view_literals;

// Row 0 holds some single-byte cells, which add nothing to a name.
extern const std::array<std::string_view, 2 * kNamePageSize> NameCharTable{
    // page 0
    "\x41\x20"sv,
    "\x42\x20"sv,
    "\x43\x20"sv,
    "\x44\x20"sv,
    "\x45\x00"sv,
    "\x46\x20"sv,
    "\x82\xAC"sv,
    "\x82\xAE"sv,
    "\x82\xB0"sv,
    "\x82\xB2"sv,
    "\x82\xA9"sv,
    "\x82\xAB"sv,
    "\x82\xAD"sv,
    "\x82\xAF"sv,
    "\x82\xB1"sv,
    "\x82\xB4"sv,
    "\x82\xB6"sv,
    "\x82\xB8"sv,
    "\x82\xBA"sv,
    "\x82\xBC"sv,
    "\x82\xB3"sv,
    "\x82\xB5"sv,
    "\x82\xB7"sv,
    "\x82\xB9"sv,
    "\x82\xBB"sv,
    "\x82\xBE"sv,
    "\x82\xC0"sv,
    "\x82\xC3"sv,
    "\x82\xC5"sv,
    "\x82\xC7"sv,
    "\x82\xBD"sv,
    "\x82\xBF"sv,
    "\x82\xC2"sv,
    "\x82\xC4"sv,
    "\x82\xC6"sv,
    "\x82\xCE"sv,
    "\x82\xD1"sv,
    "\x82\xD4"sv,
    "\x82\xD7"sv,
    "\x82\xDA"sv,
    "\x82\xC8"sv,
    "\x82\xC9"sv,
    "\x82\xCA"sv,
    "\x82\xCB"sv,
    "\x82\xCC"sv,
    "\x82\xCF"sv,
    "\x82\xD2"sv,
    "\x82\xD5"sv,
    "\x82\xD8"sv,
    "\x82\xDB"sv,
    "\x82\xCD"sv,
    "\x82\xD0"sv,
    "\x82\xD3"sv,
    "\x82\xD6"sv,
    "\x82\xD9"sv,
    "\x82\x9F"sv,
    "\x82\xA1"sv,
    "\x82\xA3"sv,
    "\x82\xA5"sv,
    "\x82\xA7"sv,
    "\x82\xDC"sv,
    "\x82\xDD"sv,
    "\x82\xDE"sv,
    "\x82\xDF"sv,
    "\x82\xE0"sv,
    "\x82\xC1"sv,
    "\x82\xE1"sv,
    "\x82\xE3"sv,
    "\x82\xE5"sv,
    "\x82\xEC"sv,
    "\x82\xE2"sv,
    "\x82\xE4"sv,
    "\x82\xE6"sv,
    "\x82\xED"sv,
    "\x82\xF1"sv,
    "\x81\x5B"sv,
    "\x81\x60"sv,
    "\x81\x45"sv,
    "\x81\x81"sv,
    "\x81\x99"sv,
    "\x82\xE7"sv,
    "\x82\xE8"sv,
    "\x82\xE9"sv,
    "\x82\xEA"sv,
    "\x82\xEB"sv,
    "\x83\x94"sv,
    "<KaNa>"sv,
    ""sv,
    "<Okey>"sv,
    ""sv,
    // page 1
    "\x61\x20"sv,
    "\x62\x00"sv,
    "\x83\x45"sv,
    "\x83\x47"sv,
    "\x83\x49"sv,
    "\x83\x4B"sv,
    "\x83\x4D"sv,
    "\x83\x4F"sv,
    "\x20\x20"sv,
    "\x83\x53"sv,
    "\x83\x4A"sv,
    "\x83\x4C"sv,
    "\x83\x4E"sv,
    "\x83\x50"sv,
    "\x83\x52"sv,
    "\x83\x55"sv,
    "\x83\x57"sv,
    "\x83\x59"sv,
    "\x83\x5B"sv,
    "\x83\x5D"sv,
    "\x83\x54"sv,
    "\x83\x56"sv,
    "\x83\x58"sv,
    "\x83\x5A"sv,
    "\x83\x5C"sv,
    "\x83\x5F"sv,
    "\x83\x61"sv,
    "\x83\x64"sv,
    "\x83\x66"sv,
    "\x83\x68"sv,
    "\x83\x5E"sv,
    "\x83\x60"sv,
    "\x83\x63"sv,
    "\x83\x65"sv,
    "\x83\x67"sv,
    "\x83\x6F"sv,
    "\x83\x72"sv,
    "\x83\x75"sv,
    "\x83\x78"sv,
    "\x83\x7B"sv,
    "\x83\x69"sv,
    "\x83\x6A"sv,
    "\x83\x6B"sv,
    "\x83\x6C"sv,
    "\x83\x6D"sv,
    "\x83\x70"sv,
    "\x83\x73"sv,
    "\x83\x76"sv,
    "\x83\x79"sv,
    "\x83\x7C"sv,
    "\x83\x6E"sv,
    "\x83\x71"sv,
    "\x83\x74"sv,
    "\x83\x77"sv,
    "\x83\x7A"sv,
    "\x83\x40"sv,
    "\x83\x42"sv,
    "\x83\x44"sv,
    "\x83\x46"sv,
    "\x83\x48"sv,
    "\x83\x7D"sv,
    "\x83\x7E"sv,
    "\x83\x80"sv,
    "\x83\x81"sv,
    "\x83\x82"sv,
    "\x83\x62"sv,
    "\x83\x83"sv,
    "\x83\x85"sv,
    "\x83\x87"sv,
    "\x83\x8E"sv,
    "\x83\x84"sv,
    "\x83\x86"sv,
    "\x83\x88"sv,
    "\x83\x8F"sv,
    "\x83\x93"sv,
    "\x81\x5B"sv,
    "\x81\x60"sv,
    "\x81\x45"sv,
    "\x81\x81"sv,
    "\x81\x99"sv,
    "\x83\x89"sv,
    "\x83\x8A"sv,
    "\x83\x8B"sv,
    "\x83\x8C"sv,
    "\x83\x8D"sv,
    "\x83\x94"sv,
    "<Kana>"sv,
    ""sv,
    "<Okey>"sv,
    ""sv,
};

namespace {

constexpr int kSwitchColumn = 6;
constexpr int kOkeyColumn = 8;
constexpr int kCommandRow = 8;

// Opened at once, with a cursor that marks one character cell.
void openForCells(TQelWindow& Window, const TRect& Bounds, int Left) {
  Window.OpenAt(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height(), false);
  Window.FContentLeft = Left;
  Window.FContentTop = 8;
  Window.FCursorWidth = 12;
  Window.FCursorHeight = 16;
  Window.FItemCount = 1;
}

// The table stands in two halves of five columns with 6 extra pixels between them: column 4 starts
// at 104 and column 5 at 134 instead of 128.
int cellLeft(int Column) {
  return 24 * Column + (Column < 5 ? 8 : 14);
}

}  // namespace

// TQelNameViewWindow

void TQelNameViewWindow::Open() {
  openForCells(*this, {96, 40, 288, 72}, 48);
  SetCursorShown(true);
  FText.clear();
}

// Walks the first six places two bytes at a time and cuts the text at the first one that does not
// start with a lead byte. A picked cell of 0x41 0x20 is therefore cut off again, while the
// characters before it stay.
void TQelNameViewWindow::SetText(const std::string& Text) {
  FText = Text;
  for (size_t place = 0; place < kMaxBytes / 2 && 2 * place < FText.size(); ++place) {
    // A lead byte with nothing after it would split a character.
    if (!platform::isLeadByte(static_cast<uint8_t>(FText[2 * place])) ||
        2 * place + 1 >= FText.size()) {
      FText.resize(2 * place);
      break;
    }
  }
  // The cursor goes to the first free place: 4 bytes are two characters, so 2 * 16 + 48 = 80.
  FContentLeft = static_cast<int>(FText.size() / 2) * 16 + 48;
  Refresh();
}

void TQelNameViewWindow::Refresh() {
  TQelWindow::Refresh();
  for (size_t i = 0; i < kMaxBytes / 2; ++i) {
    const int x = 48 + 16 * static_cast<int>(i);
    DrawText(x, 8, FText.size() < 2 * i + 2 ? std::string("__") : FText.substr(2 * i, 2), 0, true);
  }
}

// TQelNameInputWindow

void TQelNameInputWindow::Open() {
  openForCells(*this, {32, 72, 288, 232}, 8);
  SetCursorActive(true);
  FCursorX = 0;
  FCursorY = 0;
  FPage = 0;
}

// FPage has to be 0 or 1 and the column and row within the table, since they go straight into the
// index: page 1, row 8, column 6 gives 90 + 80 + 6 = 176.
std::string_view TQelNameInputWindow::Cell(int Column, int Row) const {
  return NameCharTable[FPage * kNamePageSize + Row * kNameColumns + Column];
}

void TQelNameInputWindow::SetCursor(int Column, int Row) {
  // The old cell is redrawn without its cursor while the fields still describe it; once they
  // change, its place is lost.
  RedrawItem(0, false);
  FCursorX = Column;
  FCursorY = Row;
  FContentLeft = cellLeft(Column);
  FContentTop = 16 * Row + 8;
  // A bracketed label is six characters of 6 pixels, hence 36; a double-byte character takes 12.
  FCursorWidth = Cell(Column, Row).starts_with('<') ? 36 : 12;
  FCursorIndex = 0;
  FBlinkCounter = 0;
  RedrawItem(0, true);
}

void TQelNameInputWindow::SetPage(int Page) {
  FPage = Page;
  Refresh();
}

void TQelNameInputWindow::Refresh() {
  TQelWindow::Refresh();
  for (int row = 0; row < kNameRows; ++row)
    for (int column = 0; column < kNameColumns; ++column)
      DrawText(cellLeft(column), 16 * row + 8, std::string(Cell(column, row)), 0, true);
}

void TQelNameInputWindow::Update() {
  TQelWindow::Update();
  const InputButtons repeated = GameInput->FRepeated;
  int x = FCursorX, y = FCursorY;
  if (repeated & kButtonDown) y = (y + 1) % kNameRows;
  // Adding kNameRows first keeps the remainder from going negative: up from row 0 gives 8.
  if (repeated & kButtonUp) y = (y + kNameRows - 1) % kNameRows;
  const bool right = repeated & kButtonRight, left = repeated & kButtonLeft;
  if (right) x = (x + 1) % kNameColumns;
  if (left) x = (x + kNameColumns - 1) % kNameColumns;
  // The empty cells are columns 7 and 9 of row 8 on both pages. A sideways move goes one further
  // the same way, so right from 6 lands on 8, and right from 8 passes 9 and wraps to 0. A purely
  // vertical move steps left instead, so down from column 7 of row 7 lands on the page switch at
  // 6.
  if (Cell(x, y).empty()) {
    if (right) x = (x + 1) % kNameColumns;
    if (left) x = (x + kNameColumns - 1) % kNameColumns;
    if (!(right || left) || Cell(x, y).empty()) x = (x + kNameColumns - 1) % kNameColumns;
  }
  if (x == FCursorX && y == FCursorY) return;
  GameSystem->PlaySound(GameSystem->GetCursorSound());
  SetCursor(x, y);
}

// TQelNameScene

TQelNameScene* NameScene = nullptr;

TQelNameScene::TQelNameScene()
    : FFaceWindow(std::make_unique<TQelWindow>()),
      FViewWindow(std::make_unique<TQelNameViewWindow>()),
      FInputWindow(std::make_unique<TQelNameInputWindow>()),
      FFace(std::make_unique<TCaldraSheet>()) {
  FFace->SetSize(TQelgSystem::kFaceSize, TQelgSystem::kFaceSize);
  FFace->FTransparent = true;
  Reset();
}

// Clears the request fields too, so whoever opens the scene must fill them in after a Reset, not
// before.
void TQelNameScene::Reset() {
  TQelScene::Reset();
  FSetUp = false;
  FFaceWindow->Hide();
  FViewWindow->Hide();
  FInputWindow->Hide();
  FFace->Clear();
  FActorId = 0;
  FCharPage = 0;
  FShowCurrentName = false;
}

void TQelNameScene::SetUp() {
  TQelgPlayerItem& hero = GamePlayer->GetHero(FActorId);
  LoadFaceSetFace(*FFace, hero.GetFaceName(), hero.GetFaceIndex());
  ClearScreen();
  FSetUp = true;
  FFaceWindow->OpenAt(32, 8, 64, 64, false);
  FViewWindow->Open();
  FInputWindow->Open();
  // Opening the two windows puts the table on page 0 and empties the text, so the page and the
  // starting name are applied afterwards.
  FInputWindow->SetPage(FCharPage);
  FViewWindow->SetText(FShowCurrentName ? hero.GetName() : std::string());
  FadeIn(20);
}

void TQelNameScene::Update() {
  if (!FSetUp) SetUp();
  FFaceWindow->Update();
  FViewWindow->Update();
  FInputWindow->Update();
  if (GameInput->FPressed & kButtonDecision) {
    Decide();
    // A confirmed name has reset the scene, and a cancel pressed in the same update must not act
    // on the closed windows.
    if (!FSetUp) return;
  }
  if (GameInput->FPressed & kButtonCancel) {
    GameSystem->PlaySound(GameSystem->GetCancelSound());
    const std::string& name = FViewWindow->FText;
    // Characters are two bytes each, so this removes the last one; the size test keeps the
    // subtraction from underflowing on an empty name.
    if (name.size() > 1) FViewWindow->SetText(name.substr(0, name.size() - 2));
  }
}

void TQelNameScene::Decide() {
  const int x = FInputWindow->FCursorX, y = FInputWindow->FCursorY;
  const std::string name = FViewWindow->FText;
  if (x == kOkeyColumn && y == kCommandRow) {
    GameSystem->PlaySound(GameSystem->GetDecisionSound());
    TQelgPlayerItem& hero = GamePlayer->GetHero(FActorId);
    // Confirming an empty name brings back the hero's present one and stays in the scene, so the
    // player can still change it.
    if (name.empty()) {
      FViewWindow->SetText(hero.GetName());
      return;
    }
    hero.SetName(name);
    Leave();
  } else if (x == kSwitchColumn && y == kCommandRow) {
    GameSystem->PlaySound(GameSystem->GetDecisionSound());
    FCharPage = 1 - FCharPage;
    FInputWindow->SetPage(FCharPage);
  } else if (name.size() > TQelNameViewWindow::kMaxBytes - 2) {
    GameSystem->PlaySound(GameSystem->GetBuzzerSound());
  } else {
    GameSystem->PlaySound(GameSystem->GetDecisionSound());
    // SetText drops a cell that is not a double-byte character, so the name may stay as it was
    // although the decision sound has played.
    FViewWindow->SetText(name + std::string(FInputWindow->Cell(x, y)));
    // The sixth character sends the cursor to the confirmation, so the next press of the decision
    // button ends the entry.
    if (FViewWindow->FText.size() == TQelNameViewWindow::kMaxBytes)
      FInputWindow->SetCursor(kOkeyColumn, kCommandRow);
  }
}

// Reset forgets which hero is being named, so the name has to be stored before this is called, as
// Decide does.
void TQelNameScene::Leave() {
  FadeOut(20);
  ClearScreen();
  Reset();
  GameSystem->FScene = kSceneField;
}

void TQelNameScene::Draw() {
  if (!FSetUp) return;
  FillWithBackground();
  FFaceWindow->Draw();
  FViewWindow->Draw();
  FInputWindow->Draw();
  // Drawn after the windows so that the face lies on top of its frame, 8 pixels in from the corner
  // at 32, 8.
  GameDraw->FBoard->Draw(40, 16, *FFace, FFace->GetBounds());
}
