#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "data/QD_ChipSet.h"
#include "media/CaldraBoard.h"
#include "media/CaldraSheet.h"

// The picture of a tile set and the drawing of one map cell from it. The 480 x 256 picture holds,
// in 8-pixel units: the waters at x 0..11 (three animation frames side by side, 2 units apart),
// three animated tiles of four frames at (6, 8), (8, 8) and (10, 8), twelve 6 x 8 autotile
// blocks, then the 144 lower and the 144 upper tiles of 16 x 16 pixels.
//
// Tile ids: 0-2999 water (kind id div 1000, corner bits (id mod 1000) div 50, variant id mod
// 50), 3000-3149 animated tiles, 4000-4599 autotiles (variant id mod 50), 5000-5143 lower
// tiles, 10000-10143 upper tiles. Any other id draws nothing.

// One quarter of a cell: a position in 8-pixel units relative to its block origin.
struct TQuarter {
  int8_t X;
  int8_t Y;
  bool operator==(const TQuarter&) const = default;
};
// Top-left, top-right, bottom-left, bottom-right.
using TQuarters = std::array<TQuarter, 4>;

// Block origins of chip indices 0..17 in 8-pixel units: three waters, three animated tiles, then
// the twelve autotiles (kFirstAutotileChip on).
inline constexpr std::array<TQuarter, 18> ChipBlockOrigins{{{0, 0},
                                                            {0, 0},
                                                            {0, 0},
                                                            {6, 8},
                                                            {8, 8},
                                                            {10, 8},
                                                            {0, 16},
                                                            {6, 16},
                                                            {0, 24},
                                                            {6, 24},
                                                            {12, 0},
                                                            {18, 0},
                                                            {12, 8},
                                                            {18, 8},
                                                            {12, 16},
                                                            {18, 16},
                                                            {12, 24},
                                                            {18, 24}}};

inline constexpr int kFirstAutotileChip = 6;

TRect QuarterSourceRect(int BlockX, int BlockY, TQuarter Quarter);
TRect BlockSourceRect(int BlockX, int BlockY, TQuarter Quarter);

class TQelChipSetGraphic {
 public:
  static constexpr int kWidth = 480;
  static constexpr int kHeight = 256;

  struct TChip {
    int32_t X = 0;  // source origin in 8-pixel units
    int32_t Y = 0;
    bool Empty = false;  // every pixel is colour 0
    bool Solid = false;  // no pixel is colour 0
  };

  TQelChipSetGraphic();
  TQelChipSetGraphic(const TQelChipSetGraphic&) = delete;
  TQelChipSetGraphic& operator=(const TQelChipSetGraphic&) = delete;

  // The record is the database's and must outlive its use here; nullptr leaves no picture.
  void SetChipSet(TQelChipSetItem* Record);
  // Loads the picture of the folder "ChipSet" unless the name is the one already loaded.
  void LoadImage(const std::string& Name);
  // One Size x Size cell with its top-left corner at (X, Y); Frame is the system frame counter.
  void DrawTile(TCaldraBoard& Board, int X, int Y, int Size, int TileId, int Frame);
  // Whether the lower-layer tile covers its whole cell; ids that draw nothing do not.
  bool IsTileOpaque(int TileId) const;
  void SetTransparent(bool Flag);
  void SetOpacityLevel(int Level);

  TQelChipSetItem* FChipSet = nullptr;
  std::string FImageName;
  std::unique_ptr<TCaldraSheet> FSheet;
  std::array<TChip, TQelChipSetItem::kChipCount> FChips;
  std::array<TChip, TQelChipSetItem::kUpperCount> FUpperChips;

 private:
  void ComputeChipFlags();
  void DrawWater(TCaldraBoard& Board, int X, int Y, int Size, int TileId, int Frame);
  void DrawWholeTile(TCaldraBoard& Board, int X, int Y, int Size, int BlockX, int BlockY);
  void DrawQuarters(TCaldraBoard& Board, int X, int Y, int Size, int BlockX, int BlockY,
                    const TQuarters& Quarters);
};
