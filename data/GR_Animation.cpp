/*
 * Turns an animation record into pictures, colour flashes and sounds for one frame at a time.
 * Choosing an animation loads its image and spreads the timings' flashes over two tables, one for
 * the target and one for the screen, so that drawing a frame only looks up a ready entry. The
 * tables and the drawing use 0-based frame indexes, while the timings number frames from 1.
 * Drawing changes the colour controls and opacity of the one shared sheet, so each cell sets them
 * afresh before it is drawn.
 */
#include "data/GR_Animation.h"

#include <algorithm>
#include <climits>

#include "data/ResourceFile.h"
#include "media/SonrelBinding.h"

namespace {

// The strength a timing's flash has on frame index j; the timing's own frame index is a sixth
// brighter than the timing asks, so the flash reads at once.
int32_t fadedStrength(int32_t strength, int64_t frame, int64_t index) {
  // For strength 30 and timing frame 5 the indexes 4 to 9 get 35, held to 31, then 30, 25, 20, 15
  // and 10. The product is 64 bits wide, so it cannot overflow before the clamp.
  return static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{strength} * (frame - index + 6) / 6, INT32_MIN, 31));
}

}  // namespace

TQelAnimationGraphic::TQelAnimationGraphic() {
  FSheet.FAutoSize = true;
  FSheet.FTransparent = true;
}

void TQelAnimationGraphic::Reset() {
  // The name must go together with the picture: if it stayed, LoadGraphic would take a later
  // request for the same image as already met and leave the sheet empty.
  FImageName.clear();
  FSheet.Clear();
}

void TQelAnimationGraphic::SetAnimation(TQelAnimationItem* Animation, bool NoFlash) {
  FAnimation = Animation;
  LoadGraphic(Animation ? Animation->FImageName : std::string());
  // The tables are sized from FAnimation, so this must follow the assignment above; they are
  // rebuilt even when the image stays the same.
  BuildFlashTables(NoFlash);
}

void TQelAnimationGraphic::LoadGraphic(const std::string& Name) {
  if (Name == FImageName) return;
  FImageName = Name;
  FSheet.Clear();
  FSheet.LoadFromFile(FindResourceFile(Name, "Battle", ImageExtensions), true);
}

std::vector<TQelAnimationGraphic::TFlash>* TQelAnimationGraphic::TableFor(uint8_t Flash) {
  if (Flash == TQelAnimationTimingItem::kTargetFlash) return &FTargetFlashes;
  if (Flash == TQelAnimationTimingItem::kScreenFlash) return &FScreenFlashes;
  return nullptr;
}

void TQelAnimationGraphic::BuildFlashTables(bool NoFlash) {
  if (!FAnimation) return;
  const int32_t entries = FAnimation->PatternCount() + kFlashTail;
  FTargetFlashes.assign(entries, TFlash{});
  FScreenFlashes.assign(entries, TFlash{});
  if (NoFlash) return;
  for (const auto& item : FAnimation->FTimings.FItems) {
    const auto& timing = static_cast<const TQelAnimationTimingItem&>(*item);
    std::vector<TFlash>* table = TableFor(timing.FFlash);
    if (!table) continue;
    const int64_t f = timing.FFrame;
    // A timing on frame f fills indexes f - 1 to f + 4, cut at both ends of the table. Entries are
    // overwritten, not mixed, so where two timings of the same kind overlap, the later one in the
    // list wins.
    for (int64_t j = std::max<int64_t>(f - 1, 0); j <= f + 4 && j < entries; ++j)
      (*table)[j] = {timing.FRed, timing.FGreen, timing.FBlue,
                     fadedStrength(timing.FStrength, f, j)};
  }
}

void TQelAnimationGraphic::ApplyScreenFlash(TCaldraSheet& Sheet, int32_t Frame) {
  if (Frame < 0 || Frame >= static_cast<int32_t>(FScreenFlashes.size())) {
    Sheet.FColorControl2->Reset(true);
    return;
  }
  const TFlash& flash = FScreenFlashes[Frame];
  Sheet.FColorControl2->SetBlend(flash.Red, flash.Green, flash.Blue, flash.Strength, true);
}

TQelAnimationCellItem* TQelAnimationGraphic::FindCell(int32_t Frame, int32_t Cell) const {
  if (!FAnimation || Frame < 0 || Cell < 0) return nullptr;
  const TQelAnimationPatternItem* pattern = FAnimation->FPatterns.ItemAt(Frame);
  return pattern ? pattern->FCells.ItemAt(Cell) : nullptr;
}

void TQelAnimationGraphic::DrawCell(TCaldraBoard& Board, int32_t X, int32_t Y, int32_t Frame,
                                    int32_t Cell, bool ApplyFlash) {
  const TQelAnimationCellItem* cell = FindCell(Frame, Cell);
  if (!cell) return;
  // The records come from the database file unchecked, so arithmetic on them is wide.
  const int64_t p = HoldNearBoard(cell->FPicture);
  // Picture 7 lies in column 2 of row 1, so its square starts at (192, 96).
  const TRect source = Bounds(HoldNearBoard(kCellSize * (p % kCellsPerRow)),
                              HoldNearBoard(kCellSize * (p / kCellsPerRow)), kCellSize, kCellSize);
  if (ApplyFlash)
    ApplyScreenFlash(FSheet, Frame);
  else
    FSheet.FColorControl2->Reset(true);
  FSheet.FColorControl1->SetTone(cell->FRed, cell->FGreen, cell->FBlue, cell->FSaturation, true);
  // A transparency beyond 0..100 in the data must not turn into a weight outside the blend.
  FSheet.FOpacity = static_cast<int32_t>(
      std::clamp<int64_t>((100 - int64_t{cell->FTransparency}) * 255 / 100, 0, 255));
  Board.DrawZoomed(HoldNearBoard(int64_t{X} + cell->FX), HoldNearBoard(int64_t{Y} + cell->FY),
                   FSheet, source, kCellSize / 2, kCellSize / 2, cell->FZoom / 100.0);
}

void TQelAnimationGraphic::DrawFrame(TCaldraBoard& Board, int32_t X, int32_t Y, int32_t Frame) {
  if (!FAnimation || Frame < 0) return;
  const TQelAnimationPatternItem* pattern = FAnimation->FPatterns.ItemAt(Frame);
  if (!pattern) return;
  for (int32_t i = 0; i < pattern->FCells.Count(); ++i)
    if (pattern->FCells.ItemAt(i)->FVisible) DrawCell(Board, X, Y, Frame, i, true);
}

void TQelAnimationGraphic::PlayFrameSounds(int32_t Frame) {
  if (!FAnimation) return;
  for (const auto& item : FAnimation->FTimings.FItems) {
    const auto& timing = static_cast<const TQelAnimationTimingItem&>(*item);
    const TQelSound& sound = timing.FSound;
    // Frame 0 plays the timings numbered 1, the same index at which their flash starts.
    if (timing.FFrame != Frame + 1 || sound.FName == kSilenceName) continue;
    SonrelPlaySoundEx(FindResourceFile(sound.FName, "Sound", SoundExtensions), sound.FVolume,
                      sound.FTempo, sound.FBalance);
  }
}

namespace {

TQelAnimationGraphic::TFlash entryOf(const std::vector<TQelAnimationGraphic::TFlash>& table,
                                     int32_t frame) {
  // An owner may ask past the table (a troop animation runs on for its flash length).
  if (frame < 0 || frame >= static_cast<int32_t>(table.size())) return {};
  return table[frame];
}

}  // namespace

TQelAnimationGraphic::TFlash TQelAnimationGraphic::GetTargetFlash(int32_t Frame) const {
  return entryOf(FTargetFlashes, Frame);
}

TQelAnimationGraphic::TFlash TQelAnimationGraphic::GetScreenFlash(int32_t Frame) const {
  return entryOf(FScreenFlashes, Frame);
}

int32_t TQelAnimationGraphic::FlashLength() const {
  if (!FAnimation || FAnimation->FTimings.Count() == 0) return 0;
  const TQelAnimationTiming& timings = FAnimation->FTimings;
  // The list is not searched for the highest frame: timings on frames 12 and then 3 give 3, and a
  // last timing on 35 gives 20.
  return std::min(timings.ItemAt(timings.Count() - 1)->FFrame, 20);
}
