// Records and lists come from data and save files: any bytes must read or raise EReadError,
// and whatever was read must write, read back and write again to the same bytes.
#include <cstdint>
#include <cstdlib>

#include "data/Catalog.h"

namespace {

class TLeaf : public TCatalogItem {
 public:
  explicit TLeaf(int32_t id) : TCatalogItem(id) { Clear(); }

  void Clear() override {
    FName.clear();
    value = -1;
    flag = 1;
    bytes.clear();
  }

  void DescribeField(int32_t id, TCatalogVarData& var, bool) override {
    switch (id) {
      case 1:
        var.SetString(&FName, true);
        break;
      case 2:
        var.SetInteger(&value, -1);
        break;
      case 3:
        var.SetBoolean(&flag, 1);
        break;
      case 4:
        var.SetBlock(&bytes);
        break;
    }
  }

  int32_t value;
  uint8_t flag;
  std::vector<uint8_t> bytes;
};

// Every kind of field, a nested record and a nested list among them. Clear values equal the
// written defaults, so that a field left out reads back as it was.
class TAllKinds : public TCatalogItem {
 public:
  explicit TAllKinds(int32_t id) : TCatalogItem(id), leaf(0) { Clear(); }

  void Clear() override {
    FName.clear();
    note = "x";
    number = 0;
    flag = 0;
    real = 0;
    fixed = {};
    block.clear();
    script.clear();
    scriptSize = 0;
    readOnly = 0;
  }

  void DescribeField(int32_t id, TCatalogVarData& var, bool reading) override {
    switch (id) {
      case 1:
        var.SetString(&FName, true);
        break;
      case 2:
        var.SetString(&note, false);
        break;
      case 3:
        var.SetInteger(&number, 0);
        break;
      case 4:
        var.SetBoolean(&flag, 0);
        break;
      case 5:
        var.SetDouble(&real, 0);
        break;
      case 6:
        var.SetFixed(&fixed);
        break;
      case 7:
        var.SetBlock(&block);
        break;
      case 8:
        var.SetRecord(&leaf);
        break;
      case 9:
        var.SetList(&leaves);
        break;
      case 10:
        var.SetBlock(&script, scriptSize);
        break;
      case 11:
        var.SetInteger(&scriptSize, 0);
        break;
      case 999:
        if (reading) var.SetInteger(&readOnly, 0);
        break;
    }
  }

  std::string note;
  int32_t number;
  uint8_t flag;
  double real;
  std::array<uint8_t, 4> fixed;
  std::vector<uint8_t> block;
  std::vector<uint8_t> script;
  int32_t scriptSize;
  int32_t readOnly;
  TLeaf leaf;
  TCatalogOf<TLeaf> leaves;
};

template <class T>
std::vector<uint8_t> saved(T& object) {
  TMemoryStream out;
  object.SaveToStream(out);
  return out.Bytes();
}

template <class T>
void readAnything(T& object, const uint8_t* data, size_t size) {
  TMemoryStream in(std::vector<uint8_t>(data, data + size));
  try {
    object.LoadFromStream(in);
  } catch (const EReadError&) {
    // Malformed input is expected; what was read so far must still write and read back.
  }
}

template <class T>
void checkRoundTrip(T& first, T& second) {
  const std::vector<uint8_t> bytes = saved(first);
  TMemoryStream in(bytes);
  second.LoadFromStream(in);
  if (in.Position() != static_cast<int64_t>(bytes.size()) || saved(second) != bytes) std::abort();
  second.Assign(first);
  if (saved(second) != bytes) std::abort();
}

void checkAscending(const TCatalog& list) {
  for (size_t i = 1; i < list.FItems.size(); ++i) {
    if (list.FItems[i - 1]->FID >= list.FItems[i]->FID) std::abort();
  }
}

}  // namespace

// The first byte picks the reader: even a record, odd a list of records.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] % 2 == 0) {
    TAllKinds record(0), recordAgain(0);
    readAnything(record, data + 1, size - 1);
    checkAscending(record.leaves);
    checkRoundTrip(record, recordAgain);
  } else {
    TCatalogOf<TAllKinds> list, listAgain;
    readAnything(list, data + 1, size - 1);
    checkAscending(list);
    checkRoundTrip(list, listAgain);
  }
  return 0;
}
