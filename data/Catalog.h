#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "platform/Stream.h"

// The chunked record container that every data file and every save-file record is built on.
//
// A record is a run of chunks (packed field id, packed byte length, payload) ended by a packed 0.
// A list is a packed item count followed by (packed item id, record) pairs. A record class
// describes each field by chunk id in DescribeField; that one table drives reading, writing,
// the omission of default values and copying.

class TCatalog;
class TCatalogBaseItem;

// Where a run of chunks ends: a record's at a packed 0 id, the sections of a database or save
// file at the end of the stream.
enum class TChunkRunEnd { kZeroId, kStreamEnd };

// The one loop over a run of chunks. visit gets each chunk's id and length with the stream at
// the payload and answers whether to go on; the stream is then placed at the next chunk however
// much visit read. A length beyond the bytes left raises EReadError. Answers false when visit
// stopped the run.
bool ForEachChunk(TStream& stream, TChunkRunEnd end,
                  const std::function<bool(int32_t id, int32_t length)>& visit);

// The class library's error for an index outside a list.
class EListError : public std::runtime_error {
 public:
  explicit EListError(int64_t index);
};

enum TCatalogVarKind : uint8_t {
  vdInteger = 0,
  vdFixed = 1,
  vdBlock = 2,
  vdString = 3,
  vdList = 4,
  vdRecord = 5,
  vdBoolean = 6,
  vdDouble = 7,
  vdNone = 8,
};

// The address of the record's field, typed by kind: vdInteger int32_t*, vdFixed and vdBoolean
// uint8_t*, vdBlock std::vector<uint8_t>*, vdString std::string*, vdList TCatalog*,
// vdRecord TCatalogBaseItem*, vdDouble double*.
using TCatalogFieldRef = std::variant<std::monostate, int32_t*, uint8_t*, std::vector<uint8_t>*,
                                      std::string*, TCatalog*, TCatalogBaseItem*, double*>;

// One field's description. Only FKind is reset between two DescribeField calls; each setter
// writes every member its kind consults.
struct TCatalogVarData {
  uint8_t FKind = vdNone;
  TCatalogFieldRef FData;
  int32_t FSize = 0;
  int32_t FDefInteger = 0;
  uint8_t FDefBoolean = 0;
  double FDefDouble = 0;
  bool FOmitEmpty = false;

  // Left out when writing while the field equals the default.
  void SetInteger(int32_t* field, int32_t defaultValue);
  void SetBoolean(uint8_t* field, uint8_t defaultValue);
  void SetDouble(double* field, double defaultValue);
  // Left out when writing while empty, if omitEmpty.
  void SetString(std::string* field, bool omitEmpty);

  // The forms below are always written.
  // A buffer of exactly size bytes; a chunk of any other length leaves it untouched.
  void SetFixed(uint8_t* buffer, int32_t size);
  template <size_t N>
  void SetFixed(std::array<uint8_t, N>* buffer) {
    SetFixed(buffer->data(), static_cast<int32_t>(N));
  }
  // A block written with all its bytes, or with the first size of them (never more than it
  // holds); reading resizes it to the chunk length.
  void SetBlock(std::vector<uint8_t>* block);
  void SetBlock(std::vector<uint8_t>* block, int32_t size);
  // An owned list or record that writes and reads itself inside the chunk.
  void SetList(TCatalog* list);
  void SetRecord(TCatalogBaseItem* record);

 private:
  void SetData(uint8_t kind, TCatalogFieldRef field, int32_t size);
};

class TCatalogBaseItem {
 public:
  TCatalogBaseItem() = default;
  TCatalogBaseItem(const TCatalogBaseItem&) = delete;
  TCatalogBaseItem& operator=(const TCatalogBaseItem&) = delete;
  virtual ~TCatalogBaseItem() = default;

  // Fills varData for the chunk id, or leaves it vdNone. reading is true for the reader; a
  // record may leave a field vdNone on writing to leave its chunk out.
  virtual void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) = 0;
  // Sets the in-memory defaults; a field absent from a read keeps its Clear value.
  virtual void Clear() {}
  // Copies through the byte form, so fields are matched by chunk id, even across classes.
  virtual void Assign(TCatalogBaseItem& source);
  // Raises EReadError on truncated or malformed input; the record keeps what it read so far.
  virtual void LoadFromStream(TStream& stream);
  virtual void SaveToStream(TStream& stream);
};

class TCatalogItem : public TCatalogBaseItem {
 public:
  explicit TCatalogItem(int32_t id) : FID(id) {}

  virtual void SetID(int32_t id) { FID = id; }

  int32_t FID;
  // Declared here; the subclasses that use it describe it as a chunk (most as chunk 1).
  std::string FName;
};

// Makes a new item of a list's item class with the given id.
using TCatalogItemClass = std::function<std::unique_ptr<TCatalogItem>(int32_t id)>;

template <class TItem>
std::unique_ptr<TCatalogItem> CreateCatalogItem(int32_t id) {
  return std::make_unique<TItem>(id);
}

// Items kept in ascending id order, owned by the list.
class TCatalog {
 public:
  explicit TCatalog(TCatalogItemClass itemClass);
  TCatalog(const TCatalog&) = delete;
  TCatalog& operator=(const TCatalog&) = delete;
  virtual ~TCatalog() = default;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // None when index >= Count; a negative index raises EListError.
  TCatalogItem* ItemAt(int32_t index) const;
  // None when no item has this id.
  TCatalogItem* Find(int32_t id) const;
  // The item with this id, created in its place when missing. Any id is accepted.
  TCatalogItem* GetOrAdd(int32_t id);
  // Appends an item whose id is one above the last (1 in an empty list).
  TCatalogItem* AddNew();
  // Removes the item and moves every later id down by one, so ids 1..n stay without gaps.
  void Delete(int32_t id);
  void Clear();

  // Copies the source's items, each with its own Assign.
  virtual void Assign(TCatalog& source);
  // Raises EReadError on malformed input, leaving the list empty.
  virtual void LoadFromStream(TStream& stream);
  virtual void SaveToStream(TStream& stream);
  // Read or write the record of the item at a 0-based index; EListError outside the list.
  virtual void LoadItem(int32_t index, TStream& stream);
  virtual void SaveItem(int32_t index, TStream& stream);

  TCatalogItemClass FItemClass;
  std::vector<std::unique_ptr<TCatalogItem>> FItems;

 protected:
  // The one reading of a list. With reuseItems the items the stream names again are read in
  // place and only those beyond the stored count are dropped; without, the list starts empty.
  // Raises EReadError on malformed input, leaving the list empty.
  void ReadList(TStream& stream, bool reuseItems);

 private:
  TCatalogItem& ItemAtChecked(int32_t index) const;
};

// A list of one item class, with typed access for table classes.
template <class TItem>
class TCatalogOf : public TCatalog {
 public:
  TCatalogOf() : TCatalog(&CreateCatalogItem<TItem>) {}
  // For items that need more than their id to be made.
  explicit TCatalogOf(std::function<std::unique_ptr<TItem>(int32_t id)> make)
      : TCatalog([make = std::move(make)](int32_t id) -> std::unique_ptr<TCatalogItem> {
          return make(id);
        }) {}

  TItem* ItemAt(int32_t index) const { return static_cast<TItem*>(TCatalog::ItemAt(index)); }
  TItem* Find(int32_t id) const { return static_cast<TItem*>(TCatalog::Find(id)); }
  TItem* GetOrAdd(int32_t id) { return static_cast<TItem*>(TCatalog::GetOrAdd(id)); }
  TItem* AddNew() { return static_cast<TItem*>(TCatalog::AddNew()); }
};
