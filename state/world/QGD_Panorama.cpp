#include "state/world/QGD_Panorama.h"

#include <algorithm>
#include <limits>

#include "data/ResourceFile.h"
#include "media/ImageFile.h"
#include "media/Rounding.h"

TQelgPanorama* GamePanorama = nullptr;

namespace {

// The offset that places a non-looping axis in proportion to the map's display: the picture's
// edges meet the screen's when the map's do.
int64_t proportionalOffset(int32_t mapTiles, int32_t screenTiles, int32_t pictureSize,
                           int32_t screenSize, int32_t display) {
  const int64_t mapRange = (int64_t{mapTiles} - screenTiles) * 16;
  const int64_t pictureRange = std::max(0, pictureSize - screenSize);
  if (mapRange == 0) return 0;
  return std::min(mapRange, pictureRange) * display * 2 / mapRange;
}

int32_t squareOf(int32_t speed) {
  const int64_t square = int64_t{speed} * speed;
  return static_cast<int32_t>(std::min<int64_t>(square, std::numeric_limits<int32_t>::max()));
}

}  // namespace

TQelgPanorama::TQelgPanorama() : FSheet(std::make_unique<TCaldraSheet>()) {
  Clear();
}

void TQelgPanorama::Clear() {
  FOffsetX = FOffsetY = 0;
  FWidth = FHeight = 0;
}

void TQelgPanorama::LoadFromStream(TStream& stream) {
  TCatalogBaseItem::LoadFromStream(stream);
  Reload();
}

void TQelgPanorama::SetX(int32_t Value) {
  FOffsetX = WrapInt(Value, int64_t{FWidth} * 32);
}

void TQelgPanorama::SetY(int32_t Value) {
  FOffsetY = WrapInt(Value, int64_t{FHeight} * 32);
}

// A looping axis moves by half the map's movement; another axis keeps its proportion.
void TQelgPanorama::ScrollDown(int32_t N) {
  if (!GameMap->GetPanoramaVLoop()) return FollowMap();
  FOffsetY = WrapInt(int64_t{FOffsetY} + N, int64_t{FHeight} * 32);
}

void TQelgPanorama::ScrollUp(int32_t N) {
  if (!GameMap->GetPanoramaVLoop()) return FollowMap();
  FOffsetY = WrapInt(int64_t{FOffsetY} - N, int64_t{FHeight} * 32);
}

void TQelgPanorama::ScrollRight(int32_t N) {
  if (!GameMap->GetPanoramaHLoop()) return FollowMap();
  FOffsetX = WrapInt(int64_t{FOffsetX} + N, int64_t{FWidth} * 32);
}

void TQelgPanorama::ScrollLeft(int32_t N) {
  if (!GameMap->GetPanoramaHLoop()) return FollowMap();
  FOffsetX = WrapInt(int64_t{FOffsetX} - N, int64_t{FWidth} * 32);
}

void TQelgPanorama::FollowMap() {
  if (!GameMap->GetPanoramaHLoop() && !GameMap->LoopsHorizontally()) {
    FOffsetX = WrapInt(proportionalOffset(GameMap->GetWidth(), 20, FWidth, 320, GameMap->FDisplayX),
                       int64_t{FWidth} * 32);
  }
  if (!GameMap->GetPanoramaVLoop() && !GameMap->LoopsVertically()) {
    FOffsetY =
        WrapInt(proportionalOffset(GameMap->GetHeight(), 15, FHeight, 240, GameMap->FDisplayY),
                int64_t{FHeight} * 32);
  }
}

void TQelgPanorama::AutoScroll() {
  if (GameMap->GetPanoramaHLoop() && GameMap->GetPanoramaHAutoScroll()) {
    const int32_t speed = GameMap->GetPanoramaHSpeed();
    if (speed < 0) ScrollRight(squareOf(speed));
    if (speed > 0) ScrollLeft(squareOf(speed));
  }
  if (GameMap->GetPanoramaVLoop() && GameMap->GetPanoramaVAutoScroll()) {
    const int32_t speed = GameMap->GetPanoramaVSpeed();
    if (speed < 0) ScrollDown(squareOf(speed));
    if (speed > 0) ScrollUp(squareOf(speed));
  }
}

void TQelgPanorama::Reload() {
  if (!GameMap->HasPanorama()) {
    FWidth = FHeight = 0;
    FSheet->SetSize(0, 0);
  } else if (GameMap->GetPanoramaName().empty()) {
    FWidth = FHeight = 16;
    FSheet->SetSize(2 * kMargin, 2 * kMargin);
    FSheet->FillRect(FSheet->GetBounds(), 0);
  } else {
    // Sizes 0 until the picture is in, so a refused picture leaves nothing to draw.
    FWidth = FHeight = 0;
    Bitmap bitmap;
    LoadImageFile(bitmap,
                  FindResourceFile(GameMap->GetPanoramaName(), "Panorama", ImageExtensions));
    FSheet->SetSize(bitmap.width() + kMargin, bitmap.height() + kMargin);
    FSheet->LoadFromBitmap(bitmap, {0, 0});
    FWidth = bitmap.width();
    FHeight = bitmap.height();
    // The margins repeat the picture's start, so a cell read across an edge is whole.
    for (int32_t y = 0; y < FHeight; ++y) {
      uint8_t* row = FSheet->ScanLine(y);
      for (int32_t x = FWidth; x < FWidth + kMargin; ++x) row[x] = row[x % FWidth];
    }
    for (int32_t y = FHeight; y < FHeight + kMargin; ++y)
      std::copy_n(FSheet->ScanLine(y % FHeight), FSheet->FWidth, FSheet->ScanLine(y));
  }
  FollowMap();
}

void TQelgPanorama::DrawCell(TCaldraBoard& Board, int32_t X, int32_t Y, int32_t ShakeX,
                             int32_t ShakeY) {
  if (FWidth < 1 || FHeight < 1 || !GameMap->HasPanorama()) return;
  // Cells left of the screen and a shake toward the right reach below 0 before the wrap: the
  // source always starts inside the picture, so its 16 x 16 lies inside the sheet.
  const int32_t sourceX = WrapInt(int64_t{FOffsetX / 32} + X - ShakeX, FWidth);
  const int32_t sourceY = WrapInt(int64_t{FOffsetY / 32} + Y - ShakeY, FHeight);
  Board.Draw(X, Y, *FSheet, TRect{sourceX, sourceY, sourceX + kMargin, sourceY + kMargin});
}
