/*
 * Maps the tree's records to numbered chunks and reads or writes the whole tree. DescribeField
 * ties a chunk id to a member, and Clear gives the members their starting values. The tree's
 * stream has four parts in a fixed order: the catalog of items, the display order as a count and
 * ids, the active map id, and the start positions. Loading and saving must keep that same order.
 * In memory the display order is a list of pointers to the catalog's items, so it depends on the
 * items being loaded first.
 */
#include "data/QD_MapTree.h"

#include "data/FileHeaders.h"
#include "data/QD_Map.h"
#include "data/ResourceFile.h"
#include "data/StreamUtils.h"
#include "media/ByteOrder.h"
#include "platform/Stream.h"

TQelMapTree* MapTree = nullptr;

namespace {

// The cast brings back the sign: bytes FF FF FF FF give -1. The offset must be 12 or less, since
// four bytes are read from a 16-byte array.
int32_t readInt32(const std::array<uint8_t, 16>& bytes, int at) {
  return static_cast<int32_t>(readLe32(bytes.data() + at));
}

void writeInt32(std::array<uint8_t, 16>& bytes, int at, int32_t value) {
  writeLe32(bytes.data() + at, static_cast<uint32_t>(value));
}

}  // namespace

// ---- TQelEncountItem ----

void TQelEncountItem::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  if (id == 1) varData.SetInteger(&FMonGroup, 1);
}

void TQelEncountItem::Clear() {
  FMonGroup = 1;
}

// ---- TQelMapTreeItem ----

void TQelMapTreeItem::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  // The number given to SetInteger and SetBoolean is the value Clear gives the same member; change
  // the two together. An id without a case leaves varData untouched.
  switch (id) {
    case 1:
      varData.SetString(&FName, true);
      break;
    case 2:
      varData.SetInteger(&FParent, 0);
      break;
    case 3:
      varData.SetInteger(&FInfo3, 0);
      break;
    case 4:
      varData.SetFixed(&FNodeType, 1);
      break;
    case 5:
      varData.SetInteger(&FInfo5, 0);
      break;
    case 6:
      varData.SetInteger(&FInfo6, 0);
      break;
    case 7:
      varData.SetBoolean(&FInfo7, 0);
      break;
    case 11:
      varData.SetFixed(&FMusicMode, 1);
      break;
    case 12:
      varData.SetRecord(&FMusic);
      break;
    case 21:
      varData.SetFixed(&FBackdropMode, 1);
      break;
    case 22:
      varData.SetString(&FBackdropName, true);
      break;
    case 31:
      varData.SetFixed(&FTeleportMode, 1);
      break;
    case 32:
      varData.SetFixed(&FEscapeMode, 1);
      break;
    case 33:
      varData.SetFixed(&FSaveMode, 1);
      break;
    case 41:
      varData.SetList(&FEncounters);
      break;
    case 44:
      varData.SetInteger(&FEncounterSteps, 25);
      break;
    case 51:
      varData.SetFixed(&FAreaRect);
      break;
  }
}

// Leaves FID and FModified alone. The zeroed rectangle is empty, so AreaContains is false for
// every point until one is set.
void TQelMapTreeItem::Clear() {
  FName.clear();
  FParent = 0;
  FInfo3 = 0;
  FNodeType = 0;
  FInfo5 = 0;
  FInfo6 = 0;
  FInfo7 = 0;
  FMusicMode = kModeAsParent;
  FMusic.Clear();
  FBackdropMode = kModeAsParent;
  FBackdropName.clear();
  FTeleportMode = kModeAsParent;
  FEscapeMode = kModeAsParent;
  FSaveMode = kModeAsParent;
  FEncounters.Clear();
  FEncounterSteps = 25;
  FAreaRect.fill(0);
}

TRect TQelMapTreeItem::AreaRect() const {
  return {readInt32(FAreaRect, 0), readInt32(FAreaRect, 4), readInt32(FAreaRect, 8),
          readInt32(FAreaRect, 12)};
}

void TQelMapTreeItem::SetAreaRect(const TRect& Rect) {
  writeInt32(FAreaRect, 0, Rect.Left);
  writeInt32(FAreaRect, 4, Rect.Top);
  writeInt32(FAreaRect, 8, Rect.Right);
  writeInt32(FAreaRect, 12, Rect.Bottom);
}

bool TQelMapTreeItem::AreaContains(int32_t X, int32_t Y) const {
  const TRect area = AreaRect();
  // Half-open on both axes, so areas side by side share no tile: Left 2 and Right 5 accept X 2, 3
  // and 4. A rectangle with Right not above Left holds nothing. The node type is not checked here.
  return area.Left <= X && X < area.Right && area.Top <= Y && Y < area.Bottom;
}

// ---- TQelMapStartPosition ----

void TQelMapStartPosition::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  // The order matters: three members for each group of ten ids, because the index below is
  // computed from the id.
  int32_t* const fields[] = {&FPartyMap, &FPartyX, &FPartyY, &FBoatMap,    &FBoatX,    &FBoatY,
                             &FShipMap,  &FShipX,  &FShipY,  &FAirshipMap, &FAirshipX, &FAirshipY};
  // Chunks 1-3, 11-13, 21-23 and 31-33.
  const int32_t group = id / 10, member = id % 10;
  // Id 12 gives group 1 and member 2, so index 1 * 3 + 2 - 1 = 4, which is FBoatX. Ids such as 10,
  // 14 or 41 fail the test and never index the array.
  if (id >= 1 && group <= 3 && member >= 1 && member <= 3)
    varData.SetInteger(fields[group * 3 + member - 1], 0);
}

void TQelMapStartPosition::Clear() {
  FPartyMap = FPartyX = FPartyY = 0;
  FBoatMap = FBoatX = FBoatY = 0;
  FShipMap = FShipX = FShipY = 0;
  FAirshipMap = FAirshipX = FAirshipY = 0;
}

// ---- TQelMapTree ----

TQelMapTree::TQelMapTree()
    : TQelTable("Invalid Map"), FStartPosition(std::make_unique<TQelMapStartPosition>()) {}

void TQelMapTree::Load() {
  // This has to run before the new tree is read, while the old items still supply the map ids. The
  // scratch map serves only to reach DeleteScratchCopy, so one object does for all the items.
  if (Count() > 0) {
    TQelMap scratch(0);
    for (const auto& item : FItems) {
      scratch.DeleteScratchCopy(item->FID);
      static_cast<TQelMapTreeItem&>(*item).FModified = false;
    }
  }
  const std::string path = GameFolder + kMapTreeFileName;
  NameFileErrors(path, [&] {
    TFileStream stream(path, TFileStream::fmOpenRead);
    // Checking the header also moves the stream past it, to where LoadFromStream expects to start.
    CheckFileHeader(stream, kMapUnitHeader);
    LoadFromStream(stream);
  });
}

void TQelMapTree::LoadFromStream(TStream& stream) {
  // Emptied first because its pointers refer to the items about to be replaced; a load that fails
  // in the catalog then leaves no stale pointers here.
  FOrder.clear();
  TCatalog::LoadFromStream(stream);
  // Every id takes at least one byte.
  const int32_t count = ReadPackedCount(stream);
  FOrder.reserve(static_cast<size_t>(count));
  // Stores the address of the catalog's own item, not a copy. Ids 5 and 3 give pointers to items 5
  // and 3 in that order, a repeated id is kept twice, and an unknown id raises "Invalid Map".
  for (int32_t n = 0; n < count; ++n) FOrder.push_back(&Find(ReadPackedInt(stream)));
  FActiveMap = ReadPackedInt(stream);
  FStartPosition->LoadFromStream(stream);
}

void TQelMapTree::SaveToStream(TStream& stream) {
  TCatalog::SaveToStream(stream);
  WritePackedInt(stream, static_cast<int32_t>(FOrder.size()));
  // Only the ids are written, as the items themselves went out with the catalog. Each pointer must
  // therefore still refer to a live item of this tree.
  for (const TQelMapTreeItem* item : FOrder) WritePackedInt(stream, item->FID);
  WritePackedInt(stream, FActiveMap);
  FStartPosition->SaveToStream(stream);
}
