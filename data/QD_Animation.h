#pragma once

#include <cstdint>
#include <string>

#include "data/Catalog.h"
#include "data/QD_Music.h"
#include "data/QD_Table.h"

// A sound and a flash fired on one frame of a battle animation.
class TQelAnimationTimingItem : public TCatalogItem {
 public:
  enum : uint8_t { kNoFlash = 0, kTargetFlash = 1, kScreenFlash = 2 };

  explicit TQelAnimationTimingItem(int32_t id) : TCatalogItem(id) { Clear(); }

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;

  // Counted from 1.
  int32_t FFrame;
  TQelSound FSound;
  uint8_t FFlash;
  int32_t FRed, FGreen, FBlue, FStrength;
  int32_t FOption8;
};

using TQelAnimationTiming = TCatalogOf<TQelAnimationTimingItem>;

// One 96 by 96 picture of the animation's image, placed, zoomed, tinted and made translucent.
class TQelAnimationCellItem : public TCatalogItem {
 public:
  explicit TQelAnimationCellItem(int32_t id) : TCatalogItem(id) { Clear(); }

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;

  uint8_t FVisible;
  int32_t FPicture;
  int32_t FX, FY;
  int32_t FZoom;
  int32_t FRed, FGreen, FBlue, FSaturation;
  int32_t FTransparency;
};

using TQelAnimationCell = TCatalogOf<TQelAnimationCellItem>;

// One frame: its cells, drawn in list order.
class TQelAnimationPatternItem : public TCatalogItem {
 public:
  explicit TQelAnimationPatternItem(int32_t id) : TCatalogItem(id) {}

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override { FCells.Clear(); }

  TQelAnimationCell FCells;
};

using TQelAnimationPattern = TCatalogOf<TQelAnimationPatternItem>;

// A battle animation. It keeps the exact bytes it was read from: reading the same table again
// skips over them instead of parsing, and writing copies them, until the record is cleared.
class TQelAnimationItem : public TCatalogItem {
 public:
  static constexpr int32_t kDefaultFrames = 20;

  explicit TQelAnimationItem(int32_t id) : TCatalogItem(id) { Clear(); }

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  // No timings and twenty frames without cells; the next read parses.
  void Clear() override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  int32_t PatternCount() const { return FPatterns.Count(); }

  std::string FImageName;
  TQelAnimationTiming FTimings;
  uint8_t FScope;
  uint8_t FPosition;
  TQelAnimationPattern FPatterns;
  TMemoryStream FRawData;
  bool FNeedsParse;
};

class TQelAnimation : public TQelTable<TQelAnimationItem> {
 public:
  TQelAnimation() : TQelTable("Invalid Name Of Battle Animation") {}

  TQelAnimationItem& AnimationAt(int32_t index) const { return GetAt(index); }
  // Keeps the items that the stream names again, so unchanged records are not parsed twice;
  // items beyond the stored count are dropped. Raises EReadError, leaving the table empty.
  void LoadFromStream(TStream& stream) override;
  // A record moved on its own is always parsed or written afresh.
  void LoadItem(int32_t index, TStream& stream) override;
  void SaveItem(int32_t index, TStream& stream) override;
};

extern TQelAnimation* DbAnimation;
