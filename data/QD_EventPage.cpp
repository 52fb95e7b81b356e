/*
 * Describes event page records with their conditions, look, movement and script. A script exists
 * twice, as raw bytes with a count for the chunks and as parsed lines in FScript. Loading fills
 * the bytes and then parses them; saving rebuilds the bytes from the lines and then writes them,
 * so a change made only to FScriptData is lost on saving.
 */
#include "data/QD_EventPage.h"

#include <algorithm>

void TQelBaseCondition::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  switch (id) {
    case 1:
      varData.SetFixed(&FFlags, 1);
      break;
    case 2:
      varData.SetInteger(&FSwitchA, 1);
      break;
    case 3:
      varData.SetInteger(&FSwitchB, 1);
      break;
    case 4:
      varData.SetInteger(&FVariable, 1);
      break;
    case 5:
      varData.SetInteger(&FValue, 0);
      break;
  }
}

void TQelBaseCondition::Clear() {
  FFlags = 0;
  FSwitchA = FSwitchB = FVariable = 1;
  FValue = 0;
}

void TQelEventCondition::DescribeField(int32_t id, TCatalogVarData& varData, bool reading) {
  switch (id) {
    case 6:
      varData.SetInteger(&FItem, 1);
      break;
    case 7:
      varData.SetInteger(&FHero, 1);
      break;
    case 8:
      varData.SetInteger(&FTimer, 0);
      break;
    default:
      // Ids 1 to 5 belong to the shared conditions, so a derived class must number its own chunks
      // from 6.
      TQelBaseCondition::DescribeField(id, varData, reading);
      break;
  }
}

void TQelEventCondition::Clear() {
  TQelBaseCondition::Clear();
  FItem = FHero = 1;
  FTimer = 0;
}

void TQelBaseEventPageItem::Clear() {
  // Four zero bytes make one line: code 0, indent 0, an empty text and a parameter count of 0.
  FScriptData.assign(4, 0);
  FScriptSize = 4;
  ParseScript();
}

void TQelBaseEventPageItem::LoadFromStream(TStream& stream) {
  TCatalogItem::LoadFromStream(stream);
  // Must come after the chunks, which fill only the bytes and their count; until this runs FScript
  // still holds the lines from before.
  ParseScript();
}

void TQelBaseEventPageItem::SaveToStream(TStream& stream) {
  // Must come before the chunks are written, because both script chunks take their values from the
  // fields refreshed here.
  BuildScriptData();
  TCatalogItem::SaveToStream(stream);
}

void TQelBaseEventPageItem::ParseScript() {
  // A stored count larger than the block beside it (an empty block read back under the
  // default count, say) parses only what the block holds.
  const auto size = std::clamp<int64_t>(FScriptSize, 0, static_cast<int64_t>(FScriptData.size()));
  FScript.LoadFromBytes(FScriptData.data(), static_cast<size_t>(size));
}

void TQelBaseEventPageItem::BuildScriptData() {
  TMemoryStream bytes;
  FScript.SaveToStream(bytes);
  FScriptData = bytes.Bytes();
  FScriptSize = static_cast<int32_t>(FScriptData.size());
}

void TQelBaseEventPageItem::DescribeScript(int32_t id, int32_t sizeChunk,
                                           TCatalogVarData& varData) {
  // Map event pages pass 51, so their count is chunk 51 and their bytes chunk 52; common events
  // pass 21 and use 21 and 22.
  if (id == sizeChunk) {
    varData.SetInteger(&FScriptSize, 0);
  } else if (id == sizeChunk + 1) {
    // The count serves as the length of the block, so its chunk has to be handled before this one.
    // A negative count is taken as 0.
    varData.SetBlock(&FScriptData, std::max(FScriptSize, 0));
  }
}

void TQelEventPageItem::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  switch (id) {
    case 2:
      varData.SetRecord(&FCondition);
      break;
    case 21:
      varData.SetString(&FCharSetName, true);
      break;
    case 22:
      varData.SetInteger(&FCharSetIndex, 0);
      break;
    case 23:
      varData.SetFixed(&FDirection, 1);
      break;
    case 24:
      varData.SetInteger(&FPattern, 1);
      break;
    case 25:
      varData.SetFixed(&FTransparent, 1);
      break;
    case 31:
      varData.SetFixed(&FMoveType, 1);
      break;
    case 32:
      varData.SetInteger(&FFrequency, 3);
      break;
    case 33:
      varData.SetFixed(&FTrigger, 1);
      break;
    case 34:
      varData.SetFixed(&FLayer, 1);
      break;
    case 35:
      varData.SetFixed(&FNoOverlap, 1);
      break;
    case 36:
      varData.SetFixed(&FAnimType, 1);
      break;
    case 37:
      varData.SetInteger(&FSpeed, 3);
      break;
    case 41:
      varData.SetRecord(&FMoveRoute);
      break;
    default:
      DescribeScript(id, 51, varData);
      break;
  }
}

void TQelEventPageItem::Clear() {
  TQelBaseEventPageItem::Clear();
  FCondition.Clear();
  FCharSetName.clear();
  FCharSetIndex = 0;
  FDirection = 2;
  FPattern = 1;
  FTransparent = 0;
  FMoveType = 0;
  FFrequency = 3;
  FTrigger = 0;
  FLayer = 0;
  FNoOverlap = 0;
  FAnimType = 0;
  FSpeed = 3;
  FMoveRoute.Clear();
}
