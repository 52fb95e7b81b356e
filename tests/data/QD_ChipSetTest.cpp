/*
 * Pins down how tile ids map to table cells, what the terrain and pass tables hold by default, and
 * when a table is written or accepted. A table is stored whole or left out, so a record without
 * one falls back on the defaults.
 */
#include "data/QD_ChipSet.h"

#include <gtest/gtest.h>

#include "builder/DatabaseBuilder.h"
#include "tests/fixtures/RecordBytes.h"

namespace {

using fixtures::hexBytes;
using fixtures::loadRecord;
using fixtures::recordBytes;

TEST(ChipSet, TileIdsMapToTableIndices) {
  // From 3000 and 4000 on, 50 ids share a cell: 3149 gives 3 + 149 / 50 = 5, and 4599 gives 6 +
  // 599 / 50 = 17. From 5000 each id has its own, so 5143 gives 18 + 143 = 161. Ids past 10143
  // stay at 143.
  const std::pair<int32_t, int32_t> cases[] = {
      {0, 0},      {999, 0},   {1250, 1},    {2999, 2},    {3000, 3},
      {3050, 4},   {3149, 5},  {4000, 6},    {4599, 17},   {5000, 18},
      {5143, 161}, {10000, 0}, {10143, 143}, {10200, 143}, {65535, 143},
  };
  for (auto [id, index] : cases) EXPECT_EQ(TQelChipSetItem::TileIndex(id), index) << id;
}

TEST(ChipSet, DefaultTablesAndTheirLookUps) {
  TQelChipSetItem chipSet(1);
  EXPECT_EQ(chipSet.UpperPassOfTile(10000), 31);
  EXPECT_EQ(chipSet.UpperPassOfTile(10001), 15);
  EXPECT_EQ(chipSet.LowerPassOfTile(5000), 15);
  EXPECT_EQ(chipSet.TerrainOfTile(4000), 1);
  EXPECT_EQ(chipSet.TerrainAt(162), 0);
  EXPECT_EQ(chipSet.LowerPassAt(-1), 0);
  EXPECT_EQ(chipSet.UpperPassAt(144), 0);
  // Ids beyond the lower tiles fall outside the table.
  EXPECT_EQ(chipSet.LowerPassOfTile(5144), 0);
  EXPECT_EQ(chipSet.TerrainOfTile(9999), 0);
}

TEST(ChipSet, TablesAreWrittenOnlyWhenTheyDifferFromTheDefaults) {
  TQelChipSetItem chipSet(1);
  chipSet.FName = "W";
  chipSet.FAnimType = 1;
  EXPECT_EQ(recordBytes(chipSet), hexBytes("01 01 57 0B 01 01 00"));
  chipSet.FUpperPass[0] = 0;
  EXPECT_EQ(recordBytes(chipSet), hexBytes("01 01 57 0B 01 01 00"))
      << "the empty upper cell is not examined";
  chipSet.FUpperPass[143] = 0x4F;
  chipSet.SetTerrain(161, 300);
  TQelChipSetItem read(1);
  loadRecord(read, recordBytes(chipSet));
  EXPECT_EQ(read.UpperPassAt(143), 0x4F);
  // This 0 alone did not get the table written. Once cell 143 differs, the whole table goes out
  // and carries it along.
  EXPECT_EQ(read.UpperPassAt(0), 0);
  EXPECT_EQ(read.TerrainAt(161), 300);
  EXPECT_EQ(read.TerrainOfTile(5143), 300);
  EXPECT_FALSE(read.HasCustomLowerPass());
  EXPECT_EQ(read.LowerPassAt(161), 15);
}

TEST(ChipSet, ATableChunkOfAnotherLengthIsNotTaken) {
  TQelChipSetItem chipSet(1);
  loadRecord(chipSet, hexBytes("03 02 05 00 04 02 00 00 05 01 00 00"));
  EXPECT_EQ(chipSet.TerrainAt(0), 1);
  EXPECT_EQ(chipSet.LowerPassAt(0), 15);
  EXPECT_EQ(chipSet.UpperPassAt(0), 31);
  // A whole table, then a short chunk of the same id: the whole one stays.
  std::vector<uint8_t> bytes = hexBytes("04 81 22");
  bytes.resize(bytes.size() + 162, 0x03);
  const std::vector<uint8_t> shortTable = hexBytes("04 02 00 00 00");
  bytes.insert(bytes.end(), shortTable.begin(), shortTable.end());
  loadRecord(chipSet, bytes);
  EXPECT_EQ(chipSet.LowerPassAt(0), 3);
  EXPECT_EQ(chipSet.LowerPassAt(161), 3);
}

}  // namespace
