#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/QD_Animation.h"
#include "media/CaldraBoard.h"
#include "media/CaldraSheet.h"

// Plays one battle animation: loads its image from the folder "Battle", draws its frames cell by
// cell, plays the sounds of its timings and answers the target and screen flashes of each frame.
// The owner counts the game frames and asks for frame (count div 2).
class TQelAnimationGraphic {
 public:
  // A flash colour (0 to 31 a channel) with its strength (0 to 31).
  struct TFlash {
    int32_t Red = 0;
    int32_t Green = 0;
    int32_t Blue = 0;
    int32_t Strength = 0;
    bool operator==(const TFlash&) const = default;
  };

  // One picture of the image is a 96 by 96 area, five to a row.
  static constexpr int32_t kCellSize = 96;
  static constexpr int32_t kCellsPerRow = 5;
  // The flash tables reach this many frames past the last one.
  static constexpr int32_t kFlashTail = 10;

  TQelAnimationGraphic();

  // Forgets the image.
  void Reset();
  // Animation may be none. The record belongs to the database and must outlive the playing.
  void SetAnimation(TQelAnimationItem* Animation, bool NoFlash);
  // Loads the image unless it is the one already loaded; raises the image error when it cannot
  // be read.
  void LoadGraphic(const std::string& Name);
  void BuildFlashTables(bool NoFlash);
  // The frame's screen flash as the blend of the sheet's second colour control; a frame outside
  // the table resets that control.
  void ApplyScreenFlash(TCaldraSheet& Sheet, int32_t Frame);
  // Cell is the 0-based index in the frame's cell list; a frame or cell that does not exist
  // draws nothing.
  void DrawCell(TCaldraBoard& Board, int32_t X, int32_t Y, int32_t Frame, int32_t Cell,
                bool ApplyFlash);
  // Every visible cell of the frame, in list order, centred on (X, Y) plus each cell's offset.
  void DrawFrame(TCaldraBoard& Board, int32_t X, int32_t Y, int32_t Frame);
  // The sounds of the timings on this 0-based frame.
  void PlayFrameSounds(int32_t Frame);
  // No flash outside frames 0 to frames + 9.
  TFlash GetTargetFlash(int32_t Frame) const;
  TFlash GetScreenFlash(int32_t Frame) const;
  // 0 without timings, else the frame number of the last timing in list order, at most 20.
  int32_t FlashLength() const;

  TQelAnimationItem* FAnimation = nullptr;
  std::string FImageName;
  TCaldraSheet FSheet;
  std::vector<TFlash> FTargetFlashes;
  std::vector<TFlash> FScreenFlashes;

 private:
  TQelAnimationCellItem* FindCell(int32_t Frame, int32_t Cell) const;
  // The table a timing's flash kind fills, or none.
  std::vector<TFlash>* TableFor(uint8_t Flash);
};
