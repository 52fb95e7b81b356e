/*
 * Ties the numbered fields of battle animation records to their members, and keeps each
 * animation's stored bytes beside its parsed fields. FNeedsParse decides which of the two counts:
 * while it is set, loading parses and saving writes from the fields; once it is cleared, both work
 * from FRawData alone. Loading or saving a single item sets the flag before and after, so the kept
 * bytes serve only whole-table work.
 */
#include "data/QD_Animation.h"

TQelAnimation* DbAnimation = nullptr;

// The numbers given to SetInteger equal the values Clear sets, here and in the cell record; change
// both together.
void TQelAnimationTimingItem::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  switch (id) {
    case 1:
      varData.SetInteger(&FFrame, 0);
      break;
    case 2:
      varData.SetRecord(&FSound);
      break;
    case 3:
      varData.SetFixed(&FFlash, 1);
      break;
    case 4:
      varData.SetInteger(&FRed, 31);
      break;
    case 5:
      varData.SetInteger(&FGreen, 31);
      break;
    case 6:
      varData.SetInteger(&FBlue, 31);
      break;
    case 7:
      varData.SetInteger(&FStrength, 31);
      break;
    case 8:
      varData.SetInteger(&FOption8, 0);
      break;
  }
}

void TQelAnimationTimingItem::Clear() {
  FFrame = 0;
  FSound.Clear();
  FFlash = kNoFlash;
  FRed = FGreen = FBlue = FStrength = 31;
  FOption8 = 0;
}

void TQelAnimationCellItem::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  switch (id) {
    case 1:
      varData.SetBoolean(&FVisible, 1);
      break;
    case 2:
      varData.SetInteger(&FPicture, 0);
      break;
    case 3:
      varData.SetInteger(&FX, 0);
      break;
    case 4:
      varData.SetInteger(&FY, 0);
      break;
    case 5:
      varData.SetInteger(&FZoom, 100);
      break;
    case 6:
      varData.SetInteger(&FRed, 100);
      break;
    case 7:
      varData.SetInteger(&FGreen, 100);
      break;
    case 8:
      varData.SetInteger(&FBlue, 100);
      break;
    case 9:
      varData.SetInteger(&FSaturation, 100);
      break;
    case 10:
      varData.SetInteger(&FTransparency, 0);
      break;
  }
}

void TQelAnimationCellItem::Clear() {
  FVisible = 1;
  FPicture = 0;
  FX = FY = 0;
  FZoom = 100;
  FRed = FGreen = FBlue = FSaturation = 100;
  FTransparency = 0;
}

void TQelAnimationPatternItem::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  if (id == 1) varData.SetList(&FCells);
}

// Ids without a case, such as 3 or 11, bind no member. The kept bytes and the flag are not fields
// either.
void TQelAnimationItem::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  switch (id) {
    case 1:
      varData.SetString(&FName, true);
      break;
    case 2:
      varData.SetString(&FImageName, true);
      break;
    case 6:
      varData.SetList(&FTimings);
      break;
    case 9:
      varData.SetFixed(&FScope, 1);
      break;
    case 10:
      varData.SetFixed(&FPosition, 1);
      break;
    case 12:
      varData.SetList(&FPatterns);
      break;
  }
}

void TQelAnimationItem::Clear() {
  FName.clear();
  FImageName.clear();
  FTimings.Clear();
  FScope = 0;
  FPosition = 2;
  FPatterns.Clear();
  // The list was emptied just above, so repeated clearing does not pile up frames.
  for (int32_t frame = 0; frame < kDefaultFrames; ++frame) FPatterns.AddNew();
  FRawData.Clear();
  FNeedsParse = true;
}

void TQelAnimationItem::LoadFromStream(TStream& stream) {
  if (!FNeedsParse) {
    // Bytes cut short are a truncated read, skipped or not.
    if (FRawData.Size() > stream.Remaining()) throw EReadError();
    // The skip relies on the stream holding the same record here: after a first read of 240 bytes,
    // the next one just moves 240 bytes on.
    stream.Seek(FRawData.Size(), TSeekOrigin::soCurrent);
    return;
  }
  const int64_t start = stream.Position();
  TCatalogItem::LoadFromStream(stream);
  const int64_t end = stream.Position();
  // Parsing shows where the record ends; going back then lets the same span be copied, so the
  // stream must be seekable.
  stream.SetPosition(start);
  FRawData.Clear();
  FRawData.CopyFrom(stream, end - start);
  // Set only after the copy, so a read that throws on the way does not mark half-read data as
  // parsed.
  FNeedsParse = false;
}

void TQelAnimationItem::SaveToStream(TStream& stream) {
  // Once the bytes are kept, a changed field reaches the output only after FNeedsParse is set
  // again.
  if (FNeedsParse) {
    FRawData.Clear();
    TCatalogItem::SaveToStream(FRawData);
    FNeedsParse = false;
  }
  if (FRawData.Size() > 0) stream.CopyFrom(FRawData, 0);
}

void TQelAnimation::LoadFromStream(TStream& stream) {
  ReadList(stream, true);
}

void TQelAnimation::LoadItem(int32_t index, TStream& stream) {
  TQelAnimationItem& item = AnimationAt(index);
  item.FNeedsParse = true;
  item.LoadFromStream(stream);
  // The bytes just kept came from a lone record, so the next table read must parse instead of
  // skipping by their length.
  item.FNeedsParse = true;
}

void TQelAnimation::SaveItem(int32_t index, TStream& stream) {
  TQelAnimationItem& item = AnimationAt(index);
  // Forces the bytes to be rebuilt from the current fields, so edits made since the last read are
  // written.
  item.FNeedsParse = true;
  item.SaveToStream(stream);
  item.FNeedsParse = true;
}
