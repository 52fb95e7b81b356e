#pragma once

#include <cstdint>
#include <memory>

#include "data/Catalog.h"
#include "media/CaldraBoard.h"
#include "media/CaldraSheet.h"
#include "state/world/QGD_Map.h"

// The picture behind the map, showing through every lower tile that is not opaque. A looping
// axis scrolls at half the map's speed and may scroll by itself; another axis is placed in
// proportion to the map's display, so that the picture's edges meet the screen's when the
// map's do. Nothing of it is saved: it is rebuilt from the map state.
class TQelgPanorama : public TCatalogBaseItem, public TQelgPanoramaLink {
 public:
  // The repeated band at the right and bottom edges of the sheet, in pixels.
  static constexpr int32_t kMargin = 16;

  TQelgPanorama();
  TQelgPanorama(const TQelgPanorama&) = delete;
  TQelgPanorama& operator=(const TQelgPanorama&) = delete;

  void DescribeField(int32_t, TCatalogVarData&, bool) override {}
  // Offsets and sizes 0; the sheet keeps its pixels.
  void Clear() override;
  void LoadFromStream(TStream& stream) override;

  // Offsets in 1/32 pixel, kept inside the picture's size.
  int32_t GetX() const override { return FOffsetX; }
  int32_t GetY() const override { return FOffsetY; }
  void SetX(int32_t Value) override;
  void SetY(int32_t Value) override;
  // N in the map's 1/16 pixel.
  void ScrollDown(int32_t N) override;
  void ScrollLeft(int32_t N) override;
  void ScrollRight(int32_t N) override;
  void ScrollUp(int32_t N) override;
  // Takes the map's panorama afresh; a file that cannot be read raises the loader's error.
  void Reload() override;
  void FollowMap() override;
  // Once a frame from the field.
  void AutoScroll();
  // One 16 x 16 cell at screen (X, Y); the shake is taken out, so the picture stands still
  // while the tiles shake.
  void DrawCell(TCaldraBoard& Board, int32_t X, int32_t Y, int32_t ShakeX, int32_t ShakeY);

  int32_t FOffsetX;
  int32_t FOffsetY;
  std::unique_ptr<TCaldraSheet> FSheet;
  int32_t FWidth;
  int32_t FHeight;
};

extern TQelgPanorama* GamePanorama;
