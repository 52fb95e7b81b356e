/*
 * Pins down the byte format of records and lists and the rules for reading them back. A record is
 * a run of chunks, each an id, a byte length and a payload, closed by id 0; a list is a count
 * followed by pairs of id and record. Numbers take seven bits per byte, high bits first, and bit 7
 * tells that another byte follows. The small item classes bind their fields to chunk ids in
 * DescribeField, which serves both saving and loading, and the helpers turn hex text and objects
 * into comparable bytes.
 */
#include "data/Catalog.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Each value is read into an unsigned, since extracting into a uint8_t would take a single
// character instead of a number. Parsing ends with the text or at the first token that is not hex,
// so an empty text gives no bytes.
std::vector<uint8_t> hex(const std::string& text) {
  std::istringstream in(text);
  std::vector<uint8_t> bytes;
  for (unsigned value; in >> std::hex >> value;) bytes.push_back(static_cast<uint8_t>(value));
  return bytes;
}

template <class T>
std::vector<uint8_t> saved(T& object) {
  TMemoryStream out;
  object.SaveToStream(out);
  return out.Bytes();
}

template <class T>
void load(T& object, const std::string& bytes) {
  TMemoryStream in(hex(bytes));
  object.LoadFromStream(in);
}

// Fields that are left out at their defaults. The level's Clear value differs from its default
// on purpose: a field left out of a read comes back with its Clear value.
class TTown : public TCatalogItem {
 public:
  // Calls Clear here because a virtual call from the base constructor would not reach this
  // override, and level, flag and rate have no initial values of their own.
  explicit TTown(int32_t id) : TCatalogItem(id) { Clear(); }

  void Clear() override {
    FName.clear();
    level = 7;
    flag = 0;
    rate = 0.5;
  }

  // Binds a chunk id to a field together with the default that lets it be left out. An id without
  // a case leaves var unbound, so a read skips that chunk. For level, 7 is written and 100 is not,
  // yet a missing chunk 3 reads as 7.
  void DescribeField(int32_t id, TCatalogVarData& var, bool) override {
    switch (id) {
      case 1:
        var.SetString(&FName, true);
        break;
      case 3:
        var.SetInteger(&level, 100);
        break;
      case 4:
        var.SetBoolean(&flag, 0);
        break;
      case 5:
        var.SetDouble(&rate, 0.5);
        break;
    }
  }

  int32_t level;
  uint8_t flag;
  double rate;
};

// Fields that are always written.
class TKeeper : public TCatalogBaseItem {
 public:
  TKeeper() : town(0) { Clear(); }

  void Clear() override {
    note.clear();
    fixed = {0, 0, 0};
    block.clear();
  }

  void DescribeField(int32_t id, TCatalogVarData& var, bool) override {
    switch (id) {
      case 2:
        var.SetString(&note, false);
        break;
      case 6:
        var.SetFixed(&fixed);
        break;
      case 7:
        var.SetBlock(&block);
        break;
      case 12:
        var.SetRecord(&town);
        break;
      case 13:
        var.SetList(&towns);
        break;
    }
  }

  std::string note;
  std::array<uint8_t, 3> fixed;
  std::vector<uint8_t> block;
  TTown town;
  TCatalogOf<TTown> towns;
};

// An item whose record is a single byte 00 when cleared.
class TPlain : public TCatalogItem {
 public:
  explicit TPlain(int32_t id) : TCatalogItem(id) {}
  void Clear() override { FName.clear(); }
  void DescribeField(int32_t id, TCatalogVarData& var, bool) override {
    if (id == 1) var.SetString(&FName, true);
  }
};

using TPlainList = TCatalogOf<TPlain>;

std::vector<int32_t> ids(const TCatalog& list) {
  std::vector<int32_t> ids;
  for (const auto& item : list.FItems) ids.push_back(item->FID);
  return ids;
}

// Items named after their ids.
void fill(TPlainList& list, std::initializer_list<int32_t> ids) {
  for (int32_t id : ids) list.GetOrAdd(id)->FName = "n" + std::to_string(id);
}

// ---- records: writing ----

TEST(CatalogRecord, WritesTheTownExample) {
  TTown town(0);
  town.FName = "Town";
  town.level = 80;
  town.rate = 0.5;
  EXPECT_EQ(saved(town), hex("01 04 54 6F 77 6E 03 01 50 00"));
}

TEST(CatalogRecord, WritesOrLeavesOutEachValueByItsDefault) {
  struct Case {
    std::function<void(TTown&)> set;
    const char* bytes;
  };
  // 300 is 2 * 128 + 44, hence 82 2C. -1 is taken as 32 unsigned bits and needs five bytes. The
  // cases for the other fields set level to 100, because a new town has level 7 and would add a
  // chunk 03 01 07.
  const Case cases[] = {
      {[](TTown& t) { t.level = 300; }, "03 02 82 2C 00"},
      {[](TTown& t) { t.level = 100; }, "00"},
      {[](TTown& t) { t.level = -1; }, "03 05 8F FF FF FF 7F 00"},
      {[](TTown& t) { t.level = 100, t.flag = 1; }, "04 01 01 00"},
      {[](TTown& t) { t.level = 100, t.rate = 1.0; }, "05 08 00 00 00 00 00 00 F0 3F 00"},
      {[](TTown& t) { t.level = 100, t.FName = "A"; }, "01 01 41 00"},
  };
  for (const auto& c : cases) {
    TTown town(0);
    c.set(town);
    EXPECT_EQ(saved(town), hex(c.bytes)) << c.bytes;
  }
}

TEST(CatalogRecord, AlwaysWritesBlocksListsRecordsAndNonOmittableStrings) {
  TKeeper keeper;
  keeper.town.level = 100;
  EXPECT_EQ(saved(keeper), hex("02 00 06 03 00 00 00 07 00 0C 01 00 0D 01 00 00"));
}

TEST(CatalogRecord, NestsASubRecordAndListByTheirByteCount) {
  TKeeper keeper;
  keeper.note = "A";
  keeper.fixed = {1, 2, 3};
  keeper.block = {9, 8};
  keeper.town.FName = "Town";
  keeper.town.level = 80;
  keeper.towns.GetOrAdd(3)->level = 100;
  // The town takes 0A bytes: six for the name chunk, three for the level chunk and one for its end
  // mark. The list takes three: count 1, id 3 and an empty record. The last 00 closes the keeper.
  EXPECT_EQ(saved(keeper), hex("02 01 41 06 03 01 02 03 07 02 09 08 "
                               "0C 0A 01 04 54 6F 77 6E 03 01 50 00 "
                               "0D 03 01 03 00 00"));
}

TEST(CatalogRecord, BlockWithACountWritesNoMoreThanItHolds) {
  struct TScript : TCatalogBaseItem {
    void DescribeField(int32_t id, TCatalogVarData& var, bool) override {
      // The second argument caps the bytes written and is itself limited to the range from 0 to
      // the block's size: 9 writes the three bytes there are, -1 writes length 0.
      if (id == 1) var.SetBlock(&block, size);
    }
    std::vector<uint8_t> block{1, 2, 3};
    int32_t size = 0;
  };
  const std::pair<int32_t, const char*> cases[] = {
      {2, "01 02 01 02 00"}, {3, "01 03 01 02 03 00"}, {9, "01 03 01 02 03 00"}, {-1, "01 00 00"}};
  for (const auto& [size, bytes] : cases) {
    TScript script;
    script.size = size;
    EXPECT_EQ(saved(script), hex(bytes)) << size;
  }
}

TEST(CatalogRecord, DescribeFieldCanLeaveAChunkOutOnWritingOnly) {
  struct TReadOnlyField : TCatalogBaseItem {
    void DescribeField(int32_t id, TCatalogVarData& var, bool reading) override {
      // With reading false the var stays unbound and the chunk is left out, even though value is 5
      // and its default is 0.
      if (id == 1 && reading) var.SetInteger(&value, 0);
    }
    int32_t value = 0;
  };
  TReadOnlyField record;
  load(record, "01 01 05 00");
  EXPECT_EQ(record.value, 5);
  EXPECT_EQ(saved(record), hex("00"));
}

// ---- records: reading ----

TEST(CatalogRecord, ReadsChunksByTheirLength) {
  struct Case {
    const char* bytes;
    const char* name;
    int32_t level;
    uint8_t flag;
    double rate;
  };
  // A chunk's length decides where the next one starts, however much of it the value used. In 03
  // 03 05 FF FF the integer ends after 05 and the two bytes FF are passed over. 87 68 is 7 * 128 +
  // 104 = 1000, an id of two bytes.
  const Case cases[] = {
      {"00", "", 7, 0, 0.5},
      {"01 04 54 6F 77 6E 03 01 50 00", "Town", 80, 0, 0.5},
      {"87 68 01 05 03 01 09 00", "", 9, 0, 0.5},        // id 1000 skipped
      {"09 02 AA BB 03 01 09 00", "", 9, 0, 0.5},        // unknown id skipped
      {"04 02 01 01 03 01 09 00", "", 9, 0, 0.5},        // boolean of length 2 ignored
      {"04 01 02 00", "", 7, 2, 0.5},                    // boolean byte as it stands
      {"05 04 00 00 00 00 03 01 09 00", "", 9, 0, 0.5},  // double of length 4 ignored
      {"05 08 00 00 00 00 00 00 F0 BF 00", "", 7, 0, -1},
      {"03 01 09 03 01 0A 00", "", 10, 0, 0.5},       // the later chunk wins
      {"03 01 09 01 01 41 00", "A", 9, 0, 0.5},       // ids in any order
      {"03 03 05 FF FF 04 01 01 00", "", 5, 1, 0.5},  // value shorter than its chunk
      {"03 00 04 01 01 00", "", 7, 1, 0.5},           // empty integer chunk holds no value
  };
  for (const auto& c : cases) {
    TTown town(0);
    // The fields start with values that no case expects, which shows that LoadFromStream clears
    // the object before it reads.
    town.FName = "old";
    town.level = town.flag = 99;
    town.rate = 99;
    load(town, c.bytes);
    EXPECT_EQ(town.FName, c.name) << c.bytes;
    EXPECT_EQ(town.level, c.level) << c.bytes;
    EXPECT_EQ(town.flag, c.flag) << c.bytes;
    EXPECT_EQ(town.rate, c.rate) << c.bytes;
  }
}

TEST(CatalogRecord, ReadsAlwaysWrittenKinds) {
  TKeeper keeper;
  load(keeper, "06 03 0A 0B 0C 07 03 01 02 03 0C 04 03 01 09 00 0D 03 01 02 00 00");
  EXPECT_EQ(keeper.fixed, (std::array<uint8_t, 3>{10, 11, 12}));
  EXPECT_EQ(keeper.block, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(keeper.town.level, 9);
  EXPECT_EQ(ids(keeper.towns), std::vector<int32_t>{2});

  load(keeper, "06 02 0A 0B 07 00 00");  // a fixed field of another size keeps its Clear value
  EXPECT_EQ(keeper.fixed, (std::array<uint8_t, 3>{0, 0, 0}));
  EXPECT_TRUE(keeper.block.empty());
}

TEST(CatalogRecord, SubRecordReadingLessOrMoreThanItsChunkLeavesTheNextChunkIntact) {
  TKeeper keeper;
  load(keeper, "0C 03 00 AA BB 02 01 41 00");  // the sub-record ends early
  EXPECT_EQ(keeper.note, "A");
  // The sub-record of length 0 reads on past its chunk; the next chunk still starts right after.
  load(keeper, "0C 00 02 01 42 00");
  // The sub-record took 02 01 42 as an unknown chunk and 00 as its end, then the position went
  // back to the end of the empty chunk. The keeper reads the same bytes again as its note.
  EXPECT_EQ(keeper.note, "B");
  EXPECT_EQ(keeper.town.level, 7);
}

TEST(CatalogRecord, MalformedInputRaisesReadError) {
  // 87 FF FF FF 7F decodes to 2147483647 and 8F FF FF FF 7F to -1. Both must end in EReadError,
  // not in a failed allocation, so a length has to be held against the bytes left.
  const char* cases[] = {
      "",                      // no end mark
      "03",                    // no length
      "03 01",                 // payload missing
      "03 01 09",              // end mark missing
      "01 05 41 42 00",        // string longer than the bytes left
      "09 8F FF FF FF 7F 00",  // negative length
      "09 87 FF FF FF 7F 00",  // length far beyond the input
  };
  for (const char* bytes : cases) {
    TKeeper keeper;
    EXPECT_THROW(load(keeper.town, bytes), EReadError) << bytes;
  }
  const char* keeperCases[] = {
      "07 87 FF FF FF 7F",  // block length far beyond the input
      "0C 05 03 01 09 00",  // sub-record chunk longer than the input
      "0D 03 05 01 00 00",  // list count beyond the bytes left
  };
  for (const char* bytes : keeperCases) {
    TKeeper keeper;
    EXPECT_THROW(load(keeper, bytes), EReadError) << bytes;
  }
}

TEST(CatalogRecord, KeepsWhatItReadBeforeAnError) {
  TTown town(0);
  // Chunk 3 is complete and sets level to 9; the name then claims five bytes and has one. A failed
  // load does not roll back, so a caller that catches the error holds a partly filled object.
  EXPECT_THROW(load(town, "03 01 09 01 05 41"), EReadError);
  EXPECT_EQ(town.level, 9);
}

TEST(CatalogRecord, AssignCopiesTheChunksBothClassesDescribe) {
  struct TLevelOnly : TCatalogBaseItem {
    void Clear() override { level = 0, other = 0; }
    void DescribeField(int32_t id, TCatalogVarData& var, bool) override {
      if (id == 3) var.SetInteger(&level, 0);
      if (id == 9) var.SetInteger(&other, 0);
    }
    int32_t level = 0, other = 0;
  };
  TTown town(0);
  town.FName = "Town";
  town.level = 80;
  TLevelOnly copy;
  copy.other = 5;
  // Only id 3 is known to both classes. The field other goes from 5 to 0, because Assign leaves
  // what the source does not supply at its Clear value rather than as it was.
  copy.Assign(town);
  EXPECT_EQ(copy.level, 80);
  EXPECT_EQ(copy.other, 0);

  TTown back(0);
  back.FName = "old";
  back.Assign(copy);
  EXPECT_EQ(back.FName, "");
  EXPECT_EQ(back.level, 80);

  // Assigning an object to itself must not clear it before it is read.
  town.Assign(town);
  EXPECT_EQ(town.FName, "Town");
}

TEST(CatalogRecord, AssignCopiesNestedOwnedObjects) {
  TKeeper source;
  source.block = {4, 5};
  source.town.FName = "In";
  source.towns.GetOrAdd(4)->FName = "Four";
  TKeeper copy;
  copy.Assign(source);
  EXPECT_EQ(copy.block, source.block);
  EXPECT_EQ(copy.town.FName, "In");
  ASSERT_NE(copy.towns.Find(4), nullptr);
  EXPECT_EQ(copy.towns.Find(4)->FName, "Four");
}

// ---- lists ----

TEST(CatalogList, WritesCountThenIdAndRecordPairs) {
  TPlainList list;
  list.GetOrAdd(3);
  list.GetOrAdd(1);
  EXPECT_EQ(saved(list), hex("02 01 00 03 00"));
}

TEST(CatalogList, ReadsIdsInAnyOrderIntoAscendingOrder) {
  TPlainList list;
  fill(list, {7});
  load(list, "02 03 00 01 00");
  EXPECT_EQ(ids(list), (std::vector<int32_t>{1, 3}));
}

TEST(CatalogList, ARepeatedIdReloadsTheSameItem) {
  TPlainList list;
  // Count 3 includes the repeat: item 1 named A, item 2, then item 1 again with an empty record.
  // The second read clears the name, and the list ends with two items.
  load(list, "03 01 01 01 41 00 02 00 01 00");
  EXPECT_EQ(ids(list), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(list.Find(1)->FName, "");
}

TEST(CatalogList, MalformedInputRaisesAndLeavesTheListEmpty) {
  const char* cases[] = {
      "02 01 00 03",        // truncated item
      "02 01 00",           // fewer items than the count
      "87 FF FF FF 7F",     // count far beyond the input
      "8F FF FF FF 7F",     // negative count
      "01 01 01 05 41 00",  // item record with an overlong string
  };
  for (const char* bytes : cases) {
    TPlainList list;
    fill(list, {1, 2});
    EXPECT_THROW(load(list, bytes), EReadError) << bytes;
    // Items 1 and 2 from before the load are gone as well as those read so far. A failed record
    // load differs: it keeps the fields it had read.
    EXPECT_EQ(list.Count(), 0) << bytes;
  }
}

TEST(CatalogList, GetOrAddKeepsIdsAscendingAndReturnsExistingItems) {
  TPlainList list;
  fill(list, {2, 5});
  TPlain* five = list.Find(5);
  EXPECT_EQ(list.GetOrAdd(5), five);
  list.GetOrAdd(3);
  list.GetOrAdd(0);
  list.GetOrAdd(-4);
  list.GetOrAdd(9);
  EXPECT_EQ(ids(list), (std::vector<int32_t>{-4, 0, 2, 3, 5, 9}));
  // Items 3, 0 and -4 went in before this one, yet the pointer taken earlier still matches: adding
  // shifts entries of the list, not the items themselves.
  EXPECT_EQ(list.Find(5), five);
}

TEST(CatalogList, FindGivesTheItemWithThatIdOrNone) {
  struct Case {
    std::initializer_list<int32_t> ids;
    int32_t find;
    bool found;
  };
  const Case cases[] = {
      {{1, 2, 3, 4}, 5, false}, {{1, 2, 3, 4}, 3, true}, {{1, 3}, 3, true},      {{1, 3}, 2, false},
      {{-2, 0, 4}, -2, true},   {{-2, 0, 4}, 0, true},   {{-2, 0, 4}, 1, false}, {{}, 1, false},
  };
  for (const auto& c : cases) {
    TPlainList list;
    fill(list, c.ids);
    TPlain* item = list.Find(c.find);
    EXPECT_EQ(item != nullptr, c.found) << c.find;
    if (item) {
      EXPECT_EQ(item->FID, c.find);
    }
  }
}

TEST(CatalogList, AddNewTakesTheIdAboveTheLast) {
  TPlainList empty;
  EXPECT_EQ(empty.AddNew()->FID, 1);
  TPlainList list;
  fill(list, {1, 5});
  EXPECT_EQ(list.AddNew()->FID, 6);
  EXPECT_EQ(ids(list), (std::vector<int32_t>{1, 5, 6}));
}

TEST(CatalogList, DeleteRenumbersTheItemsAfterIt) {
  TPlainList list;
  fill(list, {1, 2, 3, 4});
  // The argument is an id, not an index: n2 goes, n3 becomes id 2 and n4 id 3. An id kept
  // elsewhere for a later item would now name its neighbour. An id that is not in the list, such
  // as 9, changes nothing.
  list.Delete(2);
  EXPECT_EQ(ids(list), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(list.Find(2)->FName, "n3");
  EXPECT_EQ(list.Find(3)->FName, "n4");
  list.Delete(9);
  EXPECT_EQ(ids(list), (std::vector<int32_t>{1, 2, 3}));
}

TEST(CatalogList, DeleteRenumbersThroughSetID) {
  struct TCounted : TCatalogItem {
    explicit TCounted(int32_t id) : TCatalogItem(id) {}
    void DescribeField(int32_t, TCatalogVarData&, bool) override {}
    void SetID(int32_t id) override {
      TCatalogItem::SetID(id);
      ++renumbered;
    }
    int renumbered = 0;
  };
  TCatalogOf<TCounted> list;
  for (int i = 0; i < 3; ++i) list.AddNew();
  // Ids 2 and 3 become 1 and 2 through the virtual SetID, so a class can react to its new number;
  // each item gets one call.
  list.Delete(1);
  EXPECT_EQ(list.ItemAt(0)->renumbered, 1);
  EXPECT_EQ(list.ItemAt(1)->renumbered, 1);
}

TEST(CatalogList, ItemAtGivesNoneBeyondTheEndAndRaisesBelowZero) {
  TPlainList list;
  fill(list, {4, 8});
  EXPECT_EQ(list.ItemAt(1)->FID, 8);
  EXPECT_EQ(list.ItemAt(2), nullptr);
  EXPECT_THROW(list.ItemAt(-1), EListError);
}

TEST(CatalogList, LoadItemAndSaveItemWorkOnAnIndex) {
  TPlainList list;
  fill(list, {4, 8});
  TMemoryStream out;
  list.SaveItem(1, out);
  EXPECT_EQ(out.Bytes(), hex("01 02 6E 38 00"));
  // Writing left the position at the end, so it goes back to 0 before reading. The record holds no
  // id: item 4 takes the name n8 and keeps its own id.
  out.SetPosition(0);
  list.LoadItem(0, out);
  EXPECT_EQ(list.ItemAt(0)->FName, "n8");
  EXPECT_EQ(list.ItemAt(0)->FID, 4);
  EXPECT_THROW(list.SaveItem(2, out), EListError);
  EXPECT_THROW(list.LoadItem(-1, out), EListError);
}

TEST(CatalogList, AssignCopiesEveryItem) {
  TPlainList source;
  fill(source, {2, 6});
  TCatalogOf<TTown> towns;
  towns.GetOrAdd(1)->level = 3;
  // Item 1 is dropped, and the new items are made as TTown from the chunks a TPlain writes. The
  // name arrives; the level, for which the source has no chunk, is the Clear value 7.
  towns.Assign(source);
  EXPECT_EQ(ids(towns), (std::vector<int32_t>{2, 6}));
  EXPECT_EQ(towns.Find(6)->FName, "n6");
  EXPECT_EQ(towns.Find(6)->level, 7);
  source.Assign(source);
  EXPECT_EQ(ids(source), (std::vector<int32_t>{2, 6}));
}

TEST(CatalogList, MakesItemsThroughItsFactory) {
  struct TOwned : TCatalogItem {
    TOwned(int32_t id, int tag) : TCatalogItem(id), tag(tag) {}
    void DescribeField(int32_t, TCatalogVarData&, bool) override {}
    int tag;
  };
  TCatalogOf<TOwned> list([](int32_t id) { return std::make_unique<TOwned>(id, 42); });
  load(list, "01 05 00");
  EXPECT_EQ(list.Find(5)->tag, 42);
}

// A visit that reads on to the end of the stream: the run resumes at the next chunk all the same.
TEST(ForEachChunk, VisitsEachChunkAndResumesAtTheNextWhateverTheVisitRead) {
  struct Case {
    const char* name;
    TChunkRunEnd end;
    const char* bytes;
    int32_t stopAt;  // the id whose visit answers stop; -1 for none
    std::vector<int32_t> visited;
    bool whole;
    int64_t endsAt;
  };
  // The first run takes 4 + 2 + 1 bytes and ends at 7, leaving 7F unread. The third ends at 3 + 4
  // = 7, just before chunk 0D, although the visit had read to the end of the stream. A stop makes
  // the result false even though no error occurred.
  const Case cases[] = {
      {"a record ends at its 0 id",
       TChunkRunEnd::kZeroId,
       "01 02 AA BB 03 00 00 7F",
       -1,
       {1, 3},
       true,
       7},
      {"file sections run to the end, an id 0 among them",
       TChunkRunEnd::kStreamEnd,
       "0B 01 AA 00 00 0C 00",
       -1,
       {11, 0, 12},
       true,
       7},
      {"a stop leaves the stream at the next chunk",
       TChunkRunEnd::kStreamEnd,
       "0B 01 AA 0C 02 BB CC 0D 00",
       12,
       {11, 12},
       false,
       7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream stream(hex(c.bytes));
    std::vector<int32_t> visited;
    const bool whole = ForEachChunk(stream, c.end, [&](int32_t id, int32_t) {
      visited.push_back(id);
      std::vector<uint8_t> rest(static_cast<size_t>(stream.Remaining()));
      stream.ReadBuffer(rest.data(), static_cast<int64_t>(rest.size()));
      return id != c.stopAt;
    });
    EXPECT_EQ(visited, c.visited);
    EXPECT_EQ(whole, c.whole);
    EXPECT_EQ(stream.Position(), c.endsAt);
  }
}

TEST(ForEachChunk, ALengthPastTheEndOrAMissingEndRaisesReadError) {
  const std::pair<TChunkRunEnd, const char*> cases[] = {
      {TChunkRunEnd::kStreamEnd, "0B 05 AA"},
      {TChunkRunEnd::kZeroId, "01 01 AA"},
      {TChunkRunEnd::kStreamEnd, "0B"},
  };
  for (const auto& [end, bytes] : cases) {
    TMemoryStream stream(hex(bytes));
    EXPECT_THROW(ForEachChunk(stream, end, [](int32_t, int32_t) { return true; }), EReadError)
        << bytes;
  }
}

}  // namespace
