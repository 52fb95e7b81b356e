/*
 * Reads, writes and copies chunked records and the sorted lists that hold them. For every chunk id
 * a record's DescribeField points a TCatalogVarData at the field, and readChunk or writeChunk
 * moves the bytes according to its kind. ForEachChunk controls where each chunk starts and ends,
 * so payload readers need not consume exactly their length. Lists and records nest by calling each
 * other's LoadFromStream and SaveToStream.
 */
#include "data/Catalog.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "data/StreamUtils.h"
#include "media/ByteOrder.h"

EListError::EListError(int64_t index)
    : std::runtime_error("List index out of bounds (" + std::to_string(index) + ")") {}

// ---- TCatalogVarData ----

void TCatalogVarData::SetInteger(int32_t* field, int32_t defaultValue) {
  FKind = vdInteger;
  FData = field;
  FSize = 0;
  FDefInteger = defaultValue;
}

void TCatalogVarData::SetBoolean(uint8_t* field, uint8_t defaultValue) {
  FKind = vdBoolean;
  FData = field;
  FSize = 1;
  FDefBoolean = defaultValue;
}

void TCatalogVarData::SetDouble(double* field, double defaultValue) {
  FKind = vdDouble;
  FData = field;
  FSize = 8;
  FDefDouble = defaultValue;
}

void TCatalogVarData::SetString(std::string* field, bool omitEmpty) {
  FKind = vdString;
  FData = field;
  FSize = 0;
  FOmitEmpty = omitEmpty;
}

// Shared by the kinds for which isLeftOut answers false, so no default decides whether they are
// written.
void TCatalogVarData::SetData(uint8_t kind, TCatalogFieldRef field, int32_t size) {
  FKind = kind;
  FData = field;
  FSize = size;
  FDefInteger = std::numeric_limits<int32_t>::max();
}

void TCatalogVarData::SetFixed(uint8_t* buffer, int32_t size) {
  SetData(vdFixed, buffer, size);
}

void TCatalogVarData::SetBlock(std::vector<uint8_t>* block) {
  SetData(vdBlock, block, static_cast<int32_t>(block->size()));
}

void TCatalogVarData::SetBlock(std::vector<uint8_t>* block, int32_t size) {
  SetData(vdBlock, block, size);
}

void TCatalogVarData::SetList(TCatalog* list) {
  SetData(vdList, list, 0);
}

void TCatalogVarData::SetRecord(TCatalogBaseItem* record) {
  SetData(vdRecord, record, 0);
}

// ---- record writing ----

namespace {

// Saving asks for the ids 1 to 999 only; a field described under a higher id could be read but
// would not be written.
constexpr int32_t kLastFieldId = 999;

void writeDouble(TStream& stream, double value) {
  uint8_t bytes[8];
  // Storing the bit pattern in a fixed byte order keeps the file the same on every host and the
  // value exact.
  writeLe64(bytes, std::bit_cast<uint64_t>(value));
  stream.WriteBuffer(bytes, 8);
}

double readDouble(TStream& stream) {
  uint8_t bytes[8];
  stream.ReadBuffer(bytes, 8);
  return std::bit_cast<double>(readLe64(bytes));
}

void writeBytes(TStream& stream, const uint8_t* bytes, int32_t count) {
  WritePackedInt(stream, count);
  stream.WriteBuffer(bytes, count);
}

// A field left out here comes back from a read as whatever Clear sets, so the default given in
// DescribeField must equal the Clear value.
bool isLeftOut(const TCatalogVarData& var) {
  switch (var.FKind) {
    case vdNone:
      return true;
    case vdInteger:
      return *std::get<int32_t*>(var.FData) == var.FDefInteger;
    case vdBoolean:
      return *std::get<uint8_t*>(var.FData) == var.FDefBoolean;
    case vdDouble:
      // NaN equals nothing and is therefore written, while -0.0 equals a default of 0 and is left
      // out.
      return *std::get<double*>(var.FData) == var.FDefDouble;
    case vdString:
      return var.FOmitEmpty && std::get<std::string*>(var.FData)->empty();
    default:
      return false;
  }
}

void writeNested(TStream& stream, const TCatalogVarData& var, TMemoryStream& scratch) {
  // The length goes in front of the payload and is known only once the payload is made, hence the
  // buffer. It is shared by all chunks of one record and must be emptied first; a nested record's
  // SaveToStream makes its own.
  scratch.Clear();
  if (var.FKind == vdList) {
    std::get<TCatalog*>(var.FData)->SaveToStream(scratch);
  } else {
    std::get<TCatalogBaseItem*>(var.FData)->SaveToStream(scratch);
  }
  WritePackedInt(stream, static_cast<int32_t>(scratch.Size()));
  stream.CopyFrom(scratch, 0);
}

void writeChunk(TStream& stream, int32_t id, const TCatalogVarData& var, TMemoryStream& scratch) {
  WritePackedInt(stream, id);
  switch (var.FKind) {
    case vdInteger:
      // No separate length is written in this case, so the call itself has to supply the one
      // ForEachChunk reads before the payload.
      WritePackedInt(stream, *std::get<int32_t*>(var.FData), true);
      break;
    case vdFixed:
    case vdBoolean:
      writeBytes(stream, std::get<uint8_t*>(var.FData), var.FSize);
      break;
    case vdDouble:
      WritePackedInt(stream, var.FSize);
      writeDouble(stream, *std::get<double*>(var.FData));
      break;
    case vdBlock: {
      const auto& block = *std::get<std::vector<uint8_t>*>(var.FData);
      // A size of 10 on a block of 4 bytes writes 4, and a negative size writes an empty chunk.
      const int32_t size = std::clamp<int32_t>(var.FSize, 0, static_cast<int32_t>(block.size()));
      writeBytes(stream, block.data(), size);
      break;
    }
    case vdString: {
      const auto& s = *std::get<std::string*>(var.FData);
      writeBytes(stream, reinterpret_cast<const uint8_t*>(s.data()),
                 static_cast<int32_t>(s.size()));
      break;
    }
    default:
      // Only lists and records arrive here, since isLeftOut has already dropped vdNone.
      writeNested(stream, var, scratch);
      break;
  }
}

// ---- record reading ----

// Reads the payload of one chunk whose length is known to fit in the stream.
void readChunk(TStream& stream, const TCatalogVarData& var, int32_t length) {
  switch (var.FKind) {
    case vdInteger:
      // An empty chunk holds no value; reading on would take the next chunk's bytes.
      if (length > 0) *std::get<int32_t*>(var.FData) = ReadPackedInt(stream);
      break;
    case vdFixed:
    case vdBoolean:
      // On a length mismatch nothing is read and the field keeps its value; ForEachChunk still
      // steps over the payload.
      if (length == var.FSize) stream.ReadBuffer(std::get<uint8_t*>(var.FData), length);
      break;
    case vdDouble:
      if (length == 8) *std::get<double*>(var.FData) = readDouble(stream);
      break;
    case vdBlock: {
      auto& block = *std::get<std::vector<uint8_t>*>(var.FData);
      block.resize(length);
      stream.ReadBuffer(block.data(), length);
      break;
    }
    case vdString: {
      auto& s = *std::get<std::string*>(var.FData);
      s.resize(length);
      stream.ReadBuffer(s.data(), length);
      break;
    }
    case vdList:
      // The nested reader gets the whole stream, not just this chunk's bytes. ForEachChunk
      // afterwards puts the position back at the chunk's end.
      std::get<TCatalog*>(var.FData)->LoadFromStream(stream);
      break;
    case vdRecord:
      std::get<TCatalogBaseItem*>(var.FData)->LoadFromStream(stream);
      break;
    // Ids the record does not describe stay vdNone and land here, so unknown chunks are skipped
    // without an error.
    default:
      break;
  }
}

}  // namespace

// ---- chunk runs ----

bool ForEachChunk(TStream& stream, TChunkRunEnd end,
                  const std::function<bool(int32_t id, int32_t length)>& visit) {
  for (;;) {
    // Checked before the id is read, because at the end of the stream there is no id left.
    if (end == TChunkRunEnd::kStreamEnd && stream.Remaining() <= 0) return true;
    const int32_t id = ReadPackedInt(stream);
    // An id of 0 ends only a record; in a run that lasts to the stream's end it is an ordinary
    // chunk.
    if (end == TChunkRunEnd::kZeroId && id == 0) return true;
    const int32_t length = ReadPackedCount(stream);
    const int64_t payloadStart = stream.Position();
    const bool goOn = visit(id, length);
    // With a payload at 40 of length 6, the next chunk is read from 46 whether visit read none,
    // some or more of it. This also happens when visit stops the run.
    stream.SetPosition(payloadStart + length);
    if (!goOn) return false;
  }
}

// ---- TCatalogBaseItem ----

void TCatalogBaseItem::Assign(TCatalogBaseItem& source) {
  TMemoryStream buffer;
  // The source is saved before Clear, so assigning a record to itself keeps its values. Members
  // without a chunk are not carried over.
  source.SaveToStream(buffer);
  buffer.SetPosition(0);
  Clear();
  LoadFromStream(buffer);
}

void TCatalogBaseItem::LoadFromStream(TStream& stream) {
  Clear();
  TCatalogVarData var;
  ForEachChunk(stream, TChunkRunEnd::kZeroId, [&](int32_t id, int32_t length) {
    // Without this reset an undescribed id would be read into the field of the chunk before it.
    var.FKind = vdNone;
    DescribeField(id, var, true);
    readChunk(stream, var, length);
    return true;
  });
}

void TCatalogBaseItem::SaveToStream(TStream& stream) {
  TCatalogVarData var;
  TMemoryStream scratch;
  for (int32_t id = 1; id <= kLastFieldId; ++id) {
    // Without this reset each unused id would write the previous field again under its own number.
    var.FKind = vdNone;
    DescribeField(id, var, false);
    if (!isLeftOut(var)) writeChunk(stream, id, var, scratch);
  }
  WritePackedInt(stream, 0);
}

// ---- TCatalog ----

namespace {

bool idBelow(const std::unique_ptr<TCatalogItem>& item, int32_t id) {
  return item->FID < id;
}

}  // namespace

TCatalog::TCatalog(TCatalogItemClass itemClass) : FItemClass(std::move(itemClass)) {}

TCatalogItem* TCatalog::ItemAt(int32_t index) const {
  if (index < 0) throw EListError(index);
  return index < Count() ? FItems[index].get() : nullptr;
}

// Throws at both ends, unlike ItemAt, so LoadItem and SaveItem always get an item to work on.
TCatalogItem& TCatalog::ItemAtChecked(int32_t index) const {
  if (index < 0 || index >= Count()) throw EListError(index);
  return *FItems[index];
}

TCatalogItem* TCatalog::Find(int32_t id) const {
  if (FItems.empty() || id > FItems.back()->FID) return nullptr;
  // In a list without gaps, id n sits at index n - 1 and needs no search. With ids 1, 2, 5,
  // Find(2) ends here, while 5 exceeds the count and goes to the binary search.
  if (id >= 1 && id <= Count() && FItems[id - 1]->FID == id) return FItems[id - 1].get();
  const auto it = std::lower_bound(FItems.begin(), FItems.end(), id, idBelow);
  return it != FItems.end() && (*it)->FID == id ? it->get() : nullptr;
}

TCatalogItem* TCatalog::GetOrAdd(int32_t id) {
  auto it = FItems.end();
  // An id above the last is appended without a search, which suits reading in ascending order.
  // Otherwise lower_bound must find an item, as the last one is not below id. Adding 4 to 1, 2, 5
  // inserts it before the 5.
  if (!FItems.empty() && id <= FItems.back()->FID) {
    it = std::lower_bound(FItems.begin(), FItems.end(), id, idBelow);
    if ((*it)->FID == id) return it->get();
  }
  return FItems.insert(it, FItemClass(id))->get();
}

TCatalogItem* TCatalog::AddNew() {
  // 32-bit arithmetic: the id after the largest one wraps as it does in the data files.
  const int32_t id =
      FItems.empty() ? 1 : static_cast<int32_t>(static_cast<uint32_t>(FItems.back()->FID) + 1);
  FItems.push_back(FItemClass(id));
  return FItems.back().get();
}

void TCatalog::Delete(int32_t id) {
  const auto it = std::find_if(FItems.begin(), FItems.end(),
                               [id](const auto& item) { return item->FID == id; });
  if (it == FItems.end()) return;
  // Deleting 2 from 1, 2, 3, 4 turns 3 into 2 and 4 into 3. SetID is virtual, so item classes can
  // react to their new number. Pointers to the deleted item dangle from here on.
  for (auto later = FItems.erase(it); later != FItems.end(); ++later) {
    (*later)->SetID((*later)->FID - 1);
  }
}

void TCatalog::Clear() {
  FItems.clear();
}

void TCatalog::Assign(TCatalog& source) {
  // Clear would otherwise empty the source before it is copied.
  if (&source == this) return;
  Clear();
  // New items come from this list's own item class and keep the source's ids, gaps included.
  for (const auto& item : source.FItems) GetOrAdd(item->FID)->Assign(*item);
}

void TCatalog::LoadFromStream(TStream& stream) {
  ReadList(stream, false);
}

void TCatalog::ReadList(TStream& stream, bool reuseItems) {
  if (!reuseItems) Clear();
  try {
    // Every item takes at least two bytes, so a count beyond the bytes left is malformed.
    const int32_t count = ReadPackedCount(stream);
    while (Count() > count) FItems.pop_back();
    // A repeated id gets the same item back and reads over it, so the list can end up shorter than
    // count.
    for (int32_t n = 0; n < count; ++n) GetOrAdd(ReadPackedInt(stream))->LoadFromStream(stream);
  } catch (...) {
    // Items read before the error are dropped too, so callers never see half a list.
    Clear();
    throw;
  }
}

void TCatalog::SaveToStream(TStream& stream) {
  WritePackedInt(stream, Count());
  for (const auto& item : FItems) {
    WritePackedInt(stream, item->FID);
    item->SaveToStream(stream);
  }
}

void TCatalog::LoadItem(int32_t index, TStream& stream) {
  // Only the record is read, with no id before it, so the item keeps its id and place.
  ItemAtChecked(index).LoadFromStream(stream);
}

void TCatalog::SaveItem(int32_t index, TStream& stream) {
  ItemAtChecked(index).SaveToStream(stream);
}
