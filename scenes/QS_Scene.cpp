/*
 * Runs the blocking screen effects: each fade, transition or flash loops over its own frames and
 * returns only when finished. ShowScreen and EraseScreen put the old picture in FFromBoard and the
 * new one in FToBoard, then RunTransition picks a method by type number. Types 1 to 8 add pieces
 * of the new picture to the board step by step, while 9 to 18 build the board anew from the two
 * saved pictures at each drawn step. Brightness belongs to the shared screen board, so the value
 * one effect leaves behind decides how the next fade starts.
 */
#include "scenes/QS_Scene.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "data/GR_System.h"
#include "media/CaldraDraw.h"
#include "media/MultiInput.h"
#include "media/Rounding.h"
#include "platform/Platform.h"
#include "state/QGD_System.h"
#include "state/Random.h"
#include "state/world/QGD_Map.h"
#include "state/world/QGD_Screen.h"

namespace {

constexpr int kScreenWidth = platform::kBoardWidth;
constexpr int kScreenHeight = platform::kBoardHeight;
constexpr int kBlockSize = 4;
constexpr int kBlocksAcross = kScreenWidth / kBlockSize;
constexpr int kBlockCount = kBlocksAcross * (kScreenHeight / kBlockSize);
// At 120 blocks a step the 4800 blocks are used up after 40 steps, one fewer than
// kTransitionSteps, hence the early return in CopyPieces.
constexpr int kBlocksPerStep = 120;

TCaldraBoard& screen() {
  return *GameDraw->FBoard;
}

const TRect kScreenRect{0, 0, kScreenWidth, kScreenHeight};

void copyWhole(TCaldraBoard& target, const TCaldraBoard& source) {
  target.CopyFrom(0, 0, source, kScreenRect);
}

// A piece of the source copied to the same place on the screen.
void copyInPlace(const TCaldraBoard& source, const TRect& piece) {
  screen().CopyFrom(piece.Left, piece.Top, source, piece);
}

// The order in which the block transitions uncover the 80 x 60 blocks of 4 x 4 pixels.
std::vector<int> blockOrder(uint8_t type) {
  std::vector<int> order(kBlockCount);
  std::iota(order.begin(), order.end(), 0);
  if (type == 3) std::reverse(order.begin(), order.end());
  if (type == 1) {
    for (int p = 0; p < kBlockCount; ++p) std::swap(order[p], order[Random(kBlockCount)]);
    return order;
  }
  // Rows of blocks move at most ten rows either way, so the sweep stays roughly in order.
  constexpr int kReach = 800;
  // The first and last 800 positions are left out so that the partner index stays inside the list:
  // p = 800 swaps with 0 to 1599, p = 3999 with 3199 to 4798.
  for (int p = kReach; p < kBlockCount - kReach; ++p)
    std::swap(order[p], order[p - kReach + Random(2 * kReach)]);
  return order;
}

// A nearest-neighbour stretch of one board's rectangle over the whole screen.
void stretchOverScreen(const TCaldraBoard& source, const TRect& rect) {
  const int w = rect.Width(), h = rect.Height();
  if (w <= 0 || h <= 0) return;
  TCaldraBoard& target = screen();
  for (int y = 0; y < kScreenHeight; ++y) {
    const uint16_t* from = source.ScanLine(rect.Top + y * h / kScreenHeight);
    uint16_t* to = target.ScanLine(y);
    for (int x = 0; x < kScreenWidth; ++x) to[x] = from[rect.Left + x * w / kScreenWidth];
  }
}

// The zoom grows out of or closes in on the party on the field, else the screen's centre.
TPoint zoomCentre() {
  if (GameSystem->FScene != kSceneField || !GamePartyLink) return {160, 120};
  const TQelgCharacter& party = GamePartyLink->PartyCharacter();
  return {party.GetScreenX(), party.GetScreenY()};
}

}  // namespace

void ApplyScreenColour(TCaldraSheet* Sheet) {
  if (!Sheet) return;
  Sheet->FColorControl2->SetAll(GameScreen->GetToneRed(), GameScreen->GetToneGreen(),
                                GameScreen->GetToneBlue(), GameScreen->GetToneSaturation(),
                                GameScreen->FFlashRed, GameScreen->FFlashGreen,
                                GameScreen->FFlashBlue, GameScreen->GetFlashLevel(), true);
}

TQelScene::TQelScene()
    : FFromBoard(std::make_unique<TCaldraBoard>()), FToBoard(std::make_unique<TCaldraBoard>()) {
  FFromBoard->SetSize(kScreenWidth, kScreenHeight);
  FToBoard->SetSize(kScreenWidth, kScreenHeight);
}

TQelScene::~TQelScene() = default;

void TQelScene::Reset() {
  FFromBoard->Clear();
  FToBoard->Clear();
}

void TQelScene::FillWithBackground() {
  screen().FillRect(kScreenRect, GameSystem->FSystemGraphic->GetBackgroundColor());
}

void TQelScene::ClearScreen() {
  screen().Clear();
  GameDraw->Present();
}

void TQelScene::LeaveWithMusicFaded(const std::function<void()>& Leave) {
  GameSystem->PlaySound(GameSystem->GetDecisionSound());
  GameSystem->FadeOutMusic(800);
  Leave();
  for (int i = 0; i < 48; ++i) GameDraw->WaitFrame();
  GameSystem->StopMusic();
  for (int i = 0; i < 16; ++i) GameDraw->WaitFrame();
}

void TQelScene::PresentFrame() {
  if (GameDraw->LagAllowsDrawing()) {
    Draw();
    GameDraw->Present();
  }
  GameDraw->WaitFrame();
}

// The loop before may have skipped its last picture for lag, so the end state is drawn here
// unconditionally. Flushing the input keeps buttons pressed during the effect from acting
// afterwards.
void TQelScene::FinishEffect() {
  Draw();
  GameDraw->Present();
  GameInput->Flush();
}

void TQelScene::FadeIn(double Step) {
  TCaldraBoard& board = screen();
  // The level is kept as a fraction, so steps below 1 add up instead of being lost. Step has to be
  // positive or the loop does not end. From 0 in steps of 3 the brightness runs up to 99 and is
  // then capped at 100, 34 frames in all.
  double a = board.FBrightness;
  while (board.FBrightness < 100) {
    a += Step;
    board.FBrightness = std::min(static_cast<int>(std::trunc(a)), 100);
    PresentFrame();
  }
  FinishEffect();
}

void TQelScene::FadeOut(double Step) {
  TCaldraBoard& board = screen();
  double a = board.FBrightness;
  while (board.FBrightness > 0) {
    a -= Step;
    board.FBrightness = std::max(static_cast<int>(std::trunc(a)), 0);
    PresentFrame();
  }
  FinishEffect();
}

void TQelScene::ShowScreen(uint8_t Type) {
  TCaldraBoard& board = screen();
  // A fade keeps the current brightness because RunTransition reads it: a dark screen is faded in,
  // a fully lit one is cross-faded.
  if (Type != kTransitionFade) board.FBrightness = 100;
  // The screen board is also the drawing surface, so the old picture is saved first, the new one
  // is drawn and saved, and the old one is put back for the transition to start from.
  copyWhole(*FFromBoard, board);
  Draw();
  copyWhole(*FToBoard, board);
  copyWhole(board, *FFromBoard);
  RunTransition(true, Type);
  GameInput->Flush();
}

void TQelScene::EraseScreen(uint8_t Type) {
  Draw();
  copyWhole(*FFromBoard, screen());
  FToBoard->Clear();
  RunTransition(false, Type);
  // Whatever the type, the brightness ends at 0, so a following ShowScreen with the fade type
  // comes up from black.
  screen().FBrightness = 0;
  Draw();
  GameInput->Flush();
}

void TQelScene::RunTransition(bool Show, uint8_t Type) {
  if (Type == kTransitionInstant) {
    copyWhole(screen(), *FToBoard);
    GameDraw->Present();
  } else if (Type == kTransitionFade) {
    if (!Show)
      FadeOut(3);
    else if (screen().FBrightness >= 100)
      CrossFade();
    else
      FadeIn(3);
  } else if (Type < kTransitionInstant) {
    RunStepTransition(Show, Type);
  } else {
    // Numbers above 19 change nothing on the board; they merely let 41 frames pass.
    for (int i = 0; i < kTransitionSteps; ++i) {
      if (GameDraw->LagAllowsDrawing()) GameDraw->Present();
      GameDraw->WaitFrame();
    }
  }
}

void TQelScene::RunStepTransition(bool Show, uint8_t Type) {
  const std::vector<int> order = Type <= 3 ? blockOrder(Type) : std::vector<int>{};
  for (int i = 0; i < kTransitionSteps; ++i) {
    // Pieces are copied even on skipped frames, so these always end on the whole new picture.
    if (Type <= 8) CopyPieces(Show, Type, i, order);
    if (GameDraw->LagAllowsDrawing()) {
      // These types work out the whole picture from the step number, so a skipped step leaves no
      // gap in the next one.
      if (Type >= 9) ComposeStep(Show, Type, i);
      GameDraw->Present();
    }
    GameDraw->WaitFrame();
  }
}

void TQelScene::CopyPieces(bool Show, uint8_t Type, int Step, const std::vector<int>& Order) {
  const TCaldraBoard& to = *FToBoard;
  const int i = Step;
  switch (Type) {
    case 1:
    case 2:
    case 3:
      if (i * kBlocksPerStep >= kBlockCount) return;
      for (int p = i * kBlocksPerStep; p < (i + 1) * kBlocksPerStep; ++p) {
        const int d = Order[p];
        copyInPlace(to, Bounds(d % kBlocksAcross * kBlockSize, d / kBlocksAcross * kBlockSize,
                               kBlockSize, kBlockSize));
      }
      return;
    case 4:
      // Each band of eight rows gains one row every five steps, upwards when showing and downwards
      // when erasing: step 12 copies row 5 of each band when showing, row 2 when erasing.
      for (int k = 0; k < 60; ++k)
        copyInPlace(to, Bounds(0, 8 * k + (Show ? 7 - i / 5 : i / 5), kScreenWidth, 1));
      return;
    case 5:
      // The two sets of stripes interlock: rows 0-2, 6-8 and so on come from the top, 237-239,
      // 231-233 and so on from the bottom, covering the screen by step 39.
      copyInPlace(to, Bounds(0, 6 * i, kScreenWidth, 3));
      copyInPlace(to, Bounds(0, 237 - 6 * i, kScreenWidth, 3));
      return;
    case 6:
      copyInPlace(to, Bounds(8 * i, 0, 4, kScreenHeight));
      copyInPlace(to, Bounds(316 - 8 * i, 0, 4, kScreenHeight));
      return;
    case 7:
      copyInPlace(to, Bounds(0, 3 * i, kScreenWidth, 3));
      copyInPlace(to, Bounds(0, 240 - 3 * i, kScreenWidth, 3));
      copyInPlace(to, Bounds(4 * i, 0, 4, kScreenHeight));
      copyInPlace(to, Bounds(320 - 4 * i, 0, 4, kScreenHeight));
      return;
    default:
      copyInPlace(to, Bounds(160 - 4 * i, 120 - 3 * i, 8 * i, 6 * i));
      return;
  }
}

void TQelScene::ComposeStep(bool Show, uint8_t Type, int Step) {
  TCaldraBoard& board = screen();
  const TCaldraBoard& from = *FFromBoard;
  const TCaldraBoard& to = *FToBoard;
  const int i = Step;
  const TRect top = Bounds(0, 0, 320, 120), bottom = Bounds(0, 120, 320, 120);
  const TRect left = Bounds(0, 0, 160, 240), right = Bounds(160, 0, 160, 240);
  const TRect quarters[4] = {Bounds(0, 0, 160, 120), Bounds(160, 0, 160, 120),
                             Bounds(0, 120, 160, 120), Bounds(160, 120, 160, 120)};
  switch (Type) {
    case 9:
      // The two pictures move as one sheet, 240 rows apart: at step 10 the old one starts at row
      // -60 and the new one at row 180.
      board.CopyFrom(0, -6 * i, from, kScreenRect);
      board.CopyFrom(0, 240 - 6 * i, to, kScreenRect);
      return;
    case 10:
      board.CopyFrom(0, 6 * i - 240, to, kScreenRect);
      board.CopyFrom(0, 6 * i, from, kScreenRect);
      return;
    case 11:
      board.CopyFrom(-8 * i, 0, from, kScreenRect);
      board.CopyFrom(320 - 8 * i, 0, to, kScreenRect);
      return;
    case 12:
      board.CopyFrom(8 * i - 320, 0, to, kScreenRect);
      board.CopyFrom(8 * i, 0, from, kScreenRect);
      return;
    case 13:
      if (Show) {
        // The new halves close in over the old picture. At step 20 the upper one ends at row 59
        // and the lower one begins at row 180, leaving rows 60 to 179 to the old picture.
        board.CopyFrom(0, 3 * i - 120, to, top);
        board.CopyFrom(0, 240 - 3 * i, to, bottom);
        copyInPlace(from, Bounds(0, 3 * i, 320, 240 - 6 * i));
      } else {
        board.CopyFrom(0, -3 * i, from, top);
        board.CopyFrom(0, 120 + 3 * i, from, bottom);
        copyInPlace(to, Bounds(0, 120 - 3 * i, 320, 6 * i));
      }
      return;
    case 14:
      if (Show) {
        board.CopyFrom(4 * i - 160, 0, to, left);
        board.CopyFrom(320 - 4 * i, 0, to, right);
        copyInPlace(from, Bounds(4 * i, 0, 320 - 8 * i, 240));
      } else {
        board.CopyFrom(-4 * i, 0, from, left);
        board.CopyFrom(160 + 4 * i, 0, from, right);
        copyInPlace(to, Bounds(160 - 4 * i, 0, 8 * i, 240));
      }
      return;
    case 15: {
      // Showing moves the new picture's quarters in; erasing moves the old one's out.
      const int dx = Show ? 4 * i - 160 : -4 * i, dy = Show ? 3 * i - 120 : -3 * i;
      const int farX = Show ? 320 - 4 * i : 160 + 4 * i, farY = Show ? 240 - 3 * i : 120 + 3 * i;
      const TCaldraBoard& under = Show ? from : to;
      const TCaldraBoard& moving = Show ? to : from;
      // The picture underneath is laid first because the four quarters leave a cross-shaped gap
      // between them.
      copyWhole(board, under);
      board.CopyFrom(dx, dy, moving, quarters[0]);
      board.CopyFrom(farX, dy, moving, quarters[1]);
      board.CopyFrom(dx, farY, moving, quarters[2]);
      board.CopyFrom(farX, farY, moving, quarters[3]);
      return;
    }
    case 16:
      ComposeZoomStep(Show, i);
      return;
    case 17:
      if (Show)
        DrawMosaicStep(to, kTransitionSteps - i);
      else
        DrawMosaicStep(from, i + 1);
      return;
    default:
      if (Show)
        DrawWaveStep(to, kTransitionSteps - i);
      else
        DrawWaveStep(from, i + 1);
      return;
  }
}

void TQelScene::ComposeZoomStep(bool Show, int Step) {
  const int i = Step;
  const TPoint c = zoomCentre();
  if (Show) {
    // The centre of the cut-out slides from the zoom point to the middle of the screen while the
    // cut-out grows. With c.X = 40, step 20 gives x = (1600 + 3200) / 60 = 80 and columns 0 to
    // 159; step 40 gives x = 160 and the whole width.
    const int x = (2 * c.X * (40 - i) + 160 * i) / (80 - i);
    const int y = (2 * (c.Y - 8) * (40 - i) + 120 * i) / (80 - i);
    const int left = ClampInt(x - 4 * i, 0, 320 - 8 * i);
    const int top = ClampInt(y - 3 * i, 0, 240 - 6 * i);
    stretchOverScreen(*FToBoard, Bounds(left, top, 8 * i, 6 * i));
  } else {
    const int x = (2 * c.X * i + 160 * (40 - i)) / (40 + i);
    const int y = (2 * (c.Y - 8) * i + 120 * (40 - i)) / (40 + i);
    const int left = ClampInt(x - 160 + 4 * i, 0, 8 * i);
    const int top = ClampInt(y - 120 + 3 * i, 0, 6 * i);
    stretchOverScreen(*FFromBoard, Bounds(left, top, 320 - 8 * i, 240 - 6 * i));
  }
}

void TQelScene::DrawMosaicStep(const TCaldraBoard& Board, int N) {
  // The random shift moves the block grid at each drawn step. With N = 8 and p = 4, columns 12 to
  // 19 all read source column 12, while columns 0 to 3 work out to -4 and are clamped to 0.
  const int p = Random(N) + N / 2;
  TCaldraBoard& board = screen();
  for (int y = 0; y < kScreenHeight; ++y) {
    const uint16_t* from = Board.ScanLine(ClampInt(N * ((y + p) / N) - N / 2, 0, 239));
    uint16_t* to = board.ScanLine(y);
    for (int x = 0; x < kScreenWidth; ++x)
      to[x] = from[ClampInt(N * ((x + p) / N) - N / 2, 0, 319)];
  }
}

void TQelScene::DrawWaveStep(const TCaldraBoard& Board, int N) {
  TCaldraBoard& board = screen();
  for (int y = 0; y < kScreenHeight; ++y) {
    // The angle wraps at 256, so the wave repeats every 32 rows. A change of N by 1 moves it by
    // two rows, and the factor 2 * N makes the swing shrink or grow with N.
    const int s =
        static_cast<int>(std::trunc(CaldraSin(static_cast<uint8_t>(8 * y + 16 * N)) * 2 * N));
    const uint16_t* from = Board.ScanLine(y);
    uint16_t* to = board.ScanLine(y);
    for (int x = 0; x < kScreenWidth; ++x) {
      const int sx = x + s;
      to[x] = sx >= 0 && sx < kScreenWidth ? from[sx] : 0;
    }
  }
}

void TQelScene::CrossFade() {
  TCaldraBoard& board = screen();
  const int count = kScreenWidth * kScreenHeight;
  for (int i = 0; i < kTransitionSteps; ++i) {
    if (GameDraw->LagAllowsDrawing()) {
      // Trunc(i * 6.4) in whole numbers, so the last frame is exactly the new picture.
      const int l = 256 - i * 64 / 10;
      // Blending the two saved boards, not the screen, keeps each step independent of the ones
      // skipped for lag.
      const uint16_t* from = FFromBoard->Bits();
      const uint16_t* to = FToBoard->Bits();
      uint16_t* pixels = board.Bits();
      for (int k = 0; k < count; ++k) pixels[k] = Blend565(from[k], to[k], l);
      GameDraw->Present();
    }
    GameDraw->WaitFrame();
  }
  GameInput->Flush();
}

void TQelScene::FlashTwice() {
  TCaldraBoard& board = screen();
  for (int pass = 0; pass < 2; ++pass) {
    for (int j = 0; j < 10; ++j) {
      // Each pass falls from 200 to 110 in ten frames; the normal 100 is set only after both.
      board.FBrightness = 200 - 10 * j;
      PresentFrame();
    }
  }
  board.FBrightness = 100;
  FinishEffect();
}
