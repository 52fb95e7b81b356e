/*
 * Keeps character sheets in a list and draws single walking poses from them, with the lower rows
 * faded where the terrain asks for it. Callers know a sheet by its place in the list. For a change
 * of map the calls go ClearUsedFlags, Load for each sheet needed, then FreeUnused, which drops
 * sheets left unmarked; since that moves later sheets forward, indexes must be asked for again
 * afterwards.
 */
#include "data/GR_CharSet.h"

#include <algorithm>

#include "data/ResourceFile.h"
#include "platform/CodePage.h"

void TQelCharSetGraphic::Clear() {
  FEntries.clear();
  FTransparent = 0;
  FTransparencyLevel = 0;
  FGrey = 0;
}

void TQelCharSetGraphic::ClearUsedFlags() {
  for (TEntry& entry : FEntries) entry.Used = false;
}

void TQelCharSetGraphic::FreeUnused() {
  // The newest sheet is never examined; the walk stops at the first sheet not in use once the
  // cache is small enough.
  size_t i = 0;
  // With 22 sheets of which only the newest is in use, three are erased and 19 remain. Sheets in
  // use count toward the size too, so unused ones go sooner when many are in use.
  while (i + 1 < FEntries.size()) {
    if (FEntries[i].Used) {
      ++i;
    } else if (FEntries.size() < kKeptUnused) {
      break;
    } else {
      FEntries.erase(FEntries.begin() + static_cast<ptrdiff_t>(i));
    }
  }
}

int TQelCharSetGraphic::IndexOf(const std::string& Name) const {
  for (size_t i = 0; i < FEntries.size(); ++i)
    if (platform::sameText(FEntries[i].Name, Name)) return static_cast<int>(i);
  return -1;
}

int TQelCharSetGraphic::Load(const std::string& Name) {
  const int found = IndexOf(Name);
  if (found >= 0) {
    FEntries[found].Used = true;
    return found;
  }
  // The entry joins the list before its file is read, so a name whose load failed is found next
  // time and is not tried again.
  TEntry& entry = FEntries.emplace_back(TEntry{Name, std::make_unique<TCaldraSheet>(), true});
  TCaldraSheet& sheet = *entry.Sheet;
  sheet.SetSize(kSheetWidth, kSheetHeight);
  sheet.LoadFromFile(FindResourceFile(Name, "CharSet", ImageExtensions), true);
  return static_cast<int>(FEntries.size() - 1);
}

TCaldraSheet& TQelCharSetGraphic::GetSheet(int Index) {
  return *FEntries.at(static_cast<size_t>(Index)).Sheet;
}

void TQelCharSetGraphic::Draw(TCaldraBoard& Board, int X, int Y, int Index, int Character,
                              int Direction, int Frame, int Mode) {
  if (Index < 0 || Index >= Count() || Mode < 0 || Mode > 3) return;
  TCaldraSheet& sheet = GetSheet(Index);
  if (Frame == 3) Frame = 1;
  // Character 5 in direction row 2 on frame 3, which repeats the middle pose 1, starts at (96,
  // 192).
  const int left = 72 * (Character % 4) + kCellWidth * Frame;
  const int top = 128 * (Character / 4) + kCellHeight * Direction;
  sheet.FTransparent = FTransparent != 0;
  const int saturation = FGrey ? 0 : 100;
  TCaldraColorControl& control = *sheet.FColorControl1;
  if (control.FRed != 100 || control.FGreen != 100 || control.FBlue != 100 ||
      control.FSaturation != saturation)
    control.SetTone(100, 100, 100, saturation, true);
  // A level beyond the usual 0..7 must not turn into a negative opacity.
  const int full = std::clamp(255 - 30 * FTransparencyLevel, 0, 255);
  const int half = full / 2;
  // Rows of the cell drawn at full opacity; the rest at half.
  const int solidRows = Mode == 0 ? kCellHeight : Mode == 1 ? 21 : Mode == 2 ? 16 : 0;
  const int x = X - kCellWidth / 2;
  if (solidRows > 0) {
    sheet.FOpacity = full;
    Board.Draw(x, Y - kCellHeight, sheet, Bounds(left, top, kCellWidth, solidRows));
  }
  if (solidRows < kCellHeight) {
    sheet.FOpacity = half;
    Board.Draw(x, Y - kCellHeight + solidRows, sheet,
               Bounds(left, top + solidRows, kCellWidth, kCellHeight - solidRows));
  }
}
