/*
 * Checks tile layers, the map record and whole map files, working upward from single tiles to
 * LoadMap. The record tests feed bytes to a TQelMap, partly from a saved map and partly assembled
 * by hand, and then read its fields, layers and events back. The file tests run inside a fixture
 * that supplies a game folder and a filled database, because loading a map by id also resolves its
 * tile set and loads the pictures its events use. Several tests reuse one map or layer across
 * cases, so the order of steps within a test matters.
 */
#include "data/QD_Map.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "builder/DatabaseBuilder.h"
#include "builder/MapBuilder.h"
#include "data/DataBaseObj.h"
#include "data/FileHeaders.h"
#include "data/ResourceFile.h"
#include "data/StreamUtils.h"
#include "media/ByteOrder.h"
#include "tests/fixtures/GameBuilder.h"
#include "tests/fixtures/RecordBytes.h"
#include "tests/fixtures/ScopedEnv.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The constructor argument is the fill value for cells that have no tile yet. Reset ignores the
// current size and returns to 20 x 15 cells, all 300 holding that fill value.
TEST(MapLayerTest, ResizeKeepsTheOverlapAndFillsTheRest) {
  TQelMapLayer layer(10000);
  layer.Resize(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) layer.SetTile(x, y, static_cast<uint16_t>(10 * y + x + 1));
  // The 3 x 2 layer holds rows 1 2 3 and 11 12 13. Shrinking to two columns drops 3 and 13, and
  // the new third row is filled with 10000. A plain resize of the flat vector would instead leave
  // 1 2 3 11 12 13, with tiles shifted to other cells.
  layer.Resize(2, 3);
  EXPECT_EQ(layer.FTiles, (std::vector<uint16_t>{1, 2, 11, 12, 10000, 10000}));
  layer.Reset();
  EXPECT_EQ(layer.FWidth, 20);
  EXPECT_EQ(layer.FHeight, 15);
  EXPECT_EQ(layer.FTiles, std::vector<uint16_t>(300, 10000));
}

// Each tile is 100 * y + x, so the returned number shows which cell was really read. An
// out-of-range coordinate on an axis that does not loop gives -1, even when the other axis loops.
TEST(MapLayerTest, GetTileWrapsOnlyOnLoopingAxes) {
  TQelMapLayer layer(0);
  layer.Resize(20, 15);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 20; ++x) layer.SetTile(x, y, static_cast<uint16_t>(100 * y + x));
  struct Case {
    bool loopX, loopY;
    int x, y;
    int32_t tile;
  };
  // Wrapping has to give a non-negative remainder, which % alone does not do in C++. For x = -41
  // and width 20, -41 % 20 is -1, which becomes column 19, so row 3 gives 319. In the last case
  // INT_MIN % 20 is -8, giving column 12, and INT_MAX % 15 is 7, giving tile 712; adding the width
  // before taking the remainder just once would not be enough for such values.
  const Case cases[] = {
      {true, false, -1, 3, 319},
      {true, false, 25, 3, 305},
      {true, false, 3, -1, -1},
      {true, true, 3, -1, 1403},
      {true, false, -41, 3, 319},
      {false, false, -1, 3, -1},
      {false, false, 20, 0, -1},
      {false, false, 19, 14, 1419},
      {false, true, 2, 16, 102},
      {true, true, INT_MIN, INT_MAX, 100 * (INT_MAX % 15) + (20 + INT_MIN % 20) % 20},
  };
  for (const Case& c : cases) {
    layer.FLoopX = c.loopX;
    layer.FLoopY = c.loopY;
    EXPECT_EQ(layer.GetTile(c.x, c.y), c.tile) << c.x << "," << c.y;
  }
}

// With a width and height of 0, wrapping would be a remainder by zero, so the empty size has to be
// handled before the looping flags are acted on.
TEST(MapLayerTest, AnEmptyLoopingLayerHasNoTiles) {
  TQelMapLayer layer(0);
  layer.FLoopX = layer.FLoopY = true;
  EXPECT_EQ(layer.GetTile(5, 5), -1);
  EXPECT_EQ(layer.GetTile(0, 0), -1);
}

// The scroll type works as two bits: 1 loops vertically, 2 loops horizontally, and 3 does both.
TEST(MapTest, ScrollTypeSetsTheLayersLooping) {
  TQelMap map(1);
  struct Case {
    int type;
    bool horizontal, vertical;
  };
  for (const Case& c :
       {Case{0, false, false}, Case{1, false, true}, Case{2, true, false}, Case{3, true, true}}) {
    // The setter has to pass the flags on to both layers, since GetTile wraps by the flags of its
    // own layer and not by the map's scroll type.
    map.SetScrollType(c.type);
    EXPECT_EQ(map.LoopsHorizontally(), c.horizontal);
    EXPECT_EQ(map.LoopsVertically(), c.vertical);
    for (const TQelMapLayer* layer : {&map.FLowerLayer, &map.FUpperLayer}) {
      EXPECT_EQ(layer->FLoopX, c.horizontal);
      EXPECT_EQ(layer->FLoopY, c.vertical);
    }
  }
}

// Constructing a map allocates no tiles. Tests that save a map therefore call Clear first, and
// tests that load one can start from this empty state.
TEST(MapTest, TheMapObjectStartsEmpty) {
  TQelMap map(0);
  EXPECT_EQ(map.FLowerLayer.FWidth, 0);
  EXPECT_TRUE(map.FUpperLayer.FTiles.empty());
  EXPECT_EQ(map.FEvents.Count(), 0);
}

// Gives the saved form of a map in memory, so two maps can be compared in full, including fields
// that a test does not check one by one.
Bytes recordBytes(TQelMap& map) {
  TMemoryStream stream;
  map.SaveToStream(stream);
  return stream.Bytes();
}

TEST(MapTest, AMapRoundTripsThroughItsRecord) {
  TQelMap map(4);
  map.Clear();
  builder::fillWithEveryTileKind(map, 30, 20);
  map.FChipSetId = 3;
  map.FScrollType = 3;
  map.FUsePanorama = 1;
  map.FPanoramaName = "Sky";
  map.FPanoramaHLoop = 1;
  map.FPanoramaHAutoScroll = 1;
  map.FPanoramaHSpeed = -3;
  map.FPanoramaVSpeed = 4;
  map.FSaveCount = 17;
  builder::addEvent(map, 4, 5, "People");
  // Cell (29, 19) is the last one of a 30 x 20 map, and the empty name covers an event without a
  // character sheet.
  builder::addEvent(map, 29, 19, "");
  const Bytes bytes = recordBytes(map);

  TQelMap copy(0);
  TMemoryStream stream(bytes);
  copy.LoadFromStream(stream);
  // Loading must stop exactly behind the record's end marker. Leftover bytes would mean that some
  // chunk was not consumed.
  EXPECT_EQ(stream.Remaining(), 0);
  EXPECT_EQ(copy.FWidth, 30);
  EXPECT_EQ(copy.FHeight, 20);
  EXPECT_EQ(copy.FChipSetId, 3);
  EXPECT_EQ(copy.FPanoramaName, "Sky");
  EXPECT_EQ(copy.FPanoramaHSpeed, -3);
  EXPECT_EQ(copy.FSaveCount, 17);
  EXPECT_EQ(copy.FLowerLayer.FTiles, map.FLowerLayer.FTiles);
  EXPECT_EQ(copy.FUpperLayer.FTiles, map.FUpperLayer.FTiles);
  ASSERT_EQ(copy.FEvents.Count(), 2);
  EXPECT_EQ(copy.FEvents.EventAt(1).FX, 29);
  EXPECT_EQ(copy.FEvents.EventAt(0).FPages.PageAt(0).FCharSetName, "People");
  // Saving the copy again covers what the checks above leave out, such as the panorama loop and
  // auto-scroll switches and the vertical speed.
  EXPECT_EQ(recordBytes(copy), bytes);
}

TEST(MapTest, EachFieldReadsFromItsOwnChunk) {
  TQelMap map(0);
  // Distinct values, so a field under a neighbour's chunk id shows as a mismatch. A 2 x 1 map:
  // lower tiles 5001 and 5002, upper tiles 10001 and 10002, one event of id 5.
  fixtures::loadRecord(map, fixtures::hexBytes("01 01 03 02 01 02 03 01 01 0B 01 02 20 01 50 "
                                               "24 01 05 26 01 06 47 04 89 13 8A 13 "
                                               "48 04 11 27 12 27 51 03 01 05 00 5B 01 09 00"));
  // The record is a run of chunks, each an id, a byte length and a payload, closed by a zero id.
  // For example 47 04 89 13 8A 13 is chunk 71 with four bytes, the little-endian tiles 0x1389 =
  // 5001 and 0x138A = 5002. In chunk 81 the payload 01 05 00 is one event, its id 5, and the end
  // marker of an event without chunks.
  EXPECT_EQ(map.FChipSetId, 3);
  EXPECT_EQ(map.FWidth, 2);
  EXPECT_EQ(map.FHeight, 1);
  EXPECT_EQ(map.FScrollType, 2);
  EXPECT_EQ(map.FPanoramaName, "P");
  EXPECT_EQ(map.FPanoramaHSpeed, 5);
  EXPECT_EQ(map.FPanoramaVSpeed, 6);
  EXPECT_EQ(map.FLowerLayer.FTiles, (std::vector<uint16_t>{5001, 5002}));
  EXPECT_EQ(map.FUpperLayer.FTiles, (std::vector<uint16_t>{10001, 10002}));
  ASSERT_EQ(map.FEvents.Count(), 1);
  EXPECT_EQ(map.FEvents.EventAt(0).FID, 5);
  EXPECT_EQ(map.FSaveCount, 9);
}

// Five switches of the same type are easy to mix up, so each case sets one chunk and checks all
// five fields through member pointers. The others must stay 0.
TEST(MapTest, EachPanoramaSwitchReadsFromItsOwnChunk) {
  struct Case {
    int chunk;
    uint8_t TQelMap::*field;
  };
  const Case cases[] = {{31, &TQelMap::FUsePanorama},
                        {33, &TQelMap::FPanoramaHLoop},
                        {34, &TQelMap::FPanoramaVLoop},
                        {35, &TQelMap::FPanoramaHAutoScroll},
                        {37, &TQelMap::FPanoramaVAutoScroll}};
  for (const Case& c : cases) {
    // A new map for each case keeps a switch set by an earlier chunk from showing up in a later
    // one.
    TQelMap map(0);
    fixtures::loadRecord(map, {static_cast<uint8_t>(c.chunk), 1, 1, 0});
    for (const Case& other : cases)
      EXPECT_EQ(map.*other.field, other.chunk == c.chunk ? 1 : 0)
          << "chunk " << c.chunk << ", field of chunk " << other.chunk;
  }
}

// A map record of the given size whose layer chunks hold the given numbers of bytes (tile n of
// the lower layer is n + 1, of the upper layer 10000 + n).
Bytes layeredRecord(int32_t width, int32_t height, int64_t lowerBytes, int64_t upperBytes) {
  // A negative byte count leaves that layer's chunk out altogether, while 0 would write an empty
  // chunk.
  TMemoryStream s;
  const auto chunk = [&s](int32_t id, const Bytes& payload) {
    WritePackedInt(s, id);
    WritePackedInt(s, static_cast<int32_t>(payload.size()));
    s.WriteBuffer(payload.data(), static_cast<int64_t>(payload.size()));
  };
  const auto integer = [&chunk](int32_t id, int32_t value) {
    TMemoryStream v;
    WritePackedInt(v, value);
    chunk(id, v.Bytes());
  };
  // Writes whole 16-bit tiles until the size is reached, then trims to the exact byte count. For
  // 1199 bytes it appends 600 tiles, or 1200 bytes, and cuts the last byte; for 1201 it appends
  // 601 tiles and cuts one byte as well.
  const auto layer = [](int64_t size, int base) {
    Bytes out;
    for (int64_t n = 0; 2 * n < size; ++n) appendLe16(out, static_cast<uint16_t>(base + n));
    out.resize(static_cast<size_t>(size));
    return out;
  };
  integer(2, width);
  integer(3, height);
  if (lowerBytes >= 0) chunk(71, layer(lowerBytes, 1));
  if (upperBytes >= 0) chunk(72, layer(upperBytes, 10000));
  WritePackedInt(s, 0);
  return s.Bytes();
}

// A 30 x 20 map needs 30 * 20 * 2 = 1200 bytes for each layer. A chunk of another length is
// skipped without an error, and that layer keeps the map's size with its fill tile, 0 below and
// 10000 above. The two layers are judged separately.
TEST(MapTest, LayersAreTakenOnlyAtTheirExactLength) {
  struct Case {
    const char* what;
    int64_t lowerBytes, upperBytes;
    bool lowerTaken, upperTaken;
  };
  const Case cases[] = {
      {"both exact", 1200, 1200, true, true},
      {"lower one byte short", 1199, 1200, false, true},
      {"upper one byte long", 1200, 1201, true, false},
      {"no layer chunks", -1, -1, false, false},
  };
  for (const Case& c : cases) {
    TQelMap map(1);
    TMemoryStream stream(layeredRecord(30, 20, c.lowerBytes, c.upperBytes));
    map.LoadFromStream(stream);
    ASSERT_EQ(map.FLowerLayer.FTiles.size(), 600u) << c.what;
    ASSERT_EQ(map.FUpperLayer.FTiles.size(), 600u) << c.what;
    EXPECT_EQ(map.FLowerLayer.FWidth, 30) << c.what;
    // Cell (5, 2) has index 2 * 30 + 5 = 65, so the lower layer holds 66 there. Cell (29, 19) has
    // index 599, so the upper layer holds 10599.
    EXPECT_EQ(map.FLowerLayer.GetTile(5, 2), c.lowerTaken ? 66 : 0) << c.what;
    EXPECT_EQ(map.FUpperLayer.GetTile(29, 19), c.upperTaken ? 10599 : 10000) << c.what;
  }
}

// Each side needs its own check, as the product can look harmless: -2 x -2 gives 4, and INT_MAX x
// INT_MAX wraps to 1 in 32 bits, which the two-byte layer chunk would even match. 6000 x 1 is
// refused although it has far fewer cells than the accepted 2048 x 2048.
TEST(MapTest, UnreasonableSizesAreRefused) {
  struct Case {
    int32_t width, height;
    bool withLayers;
  };
  const Case cases[] = {{-1, 15, true},   {20, 0, true},       {0, 0, false},
                        {6000, 1, false}, {5000, 5000, false}, {INT_MAX, INT_MAX, true},
                        {-2, -2, false},  {INT_MIN, 15, true}};
  for (const Case& c : cases) {
    TQelMap map(1);
    TMemoryStream stream(layeredRecord(c.width, c.height, c.withLayers ? 2 : -1, -1));
    EXPECT_THROW(map.LoadFromStream(stream), EReadError) << c.width << "x" << c.height;
  }
  TQelMap map(1);
  TMemoryStream largest(layeredRecord(2048, 2048, -1, -1));
  EXPECT_NO_THROW(map.LoadFromStream(largest));
}

// Ids are padded with zeros to four digits, and longer ones are kept whole rather than cut.
TEST(MapTest, MapFilesAreNamedWithAtLeastFourDigits) {
  EXPECT_EQ(MapFileName(7), "Map0007.qmu");
  EXPECT_EQ(MapFileName(12345), "Map12345.qmu");
  EXPECT_EQ(MapFileName(0), "Map0000.qmu");
}

// Supplies what LoadMap needs besides the map file: the pictures on disk and a database whose tile
// set 1 names one of them. The database is reset before the tile set is edited. The game is
// declared first, so it outlives the database.
class MapFileTest : public ::testing::Test {
 protected:
  MapFileTest() {
    builder::writeBuilderPictures(game);
    database.Reset();
    DbChipSet->GetByID(1).FImageName = builder::kBuilderChipSet;
  }
  fixtures::GameBuilder game;
  TQelDataBase database;
};

// Loading by id sets FID, reads the file, passes the scroll type on to the layers, and then finds
// the tile set and the character sheets.
TEST_F(MapFileTest, LoadMapReadsTheMapAndItsPictures) {
  TQelMap source(7);
  source.Clear();
  builder::fillWithEveryTileKind(source, 25, 18);
  source.FScrollType = 2;
  builder::addEvent(source, 1, 1, "People");
  // The three spellings of the sheet differ only in case, and one of them is on a second page.
  // They must share a single cache entry, and the event with an empty name must add none, hence
  // the count of 1 below.
  builder::addEvent(source, 2, 2, "PEOPLE").FPages.GetOrAdd(2)->FCharSetName = "people";
  builder::addEvent(source, 3, 3, "");
  builder::writeMap(game, 7, source);

  TQelMap map(0);
  map.LoadMap(7);
  EXPECT_EQ(map.FID, 7);
  EXPECT_EQ(map.FLowerLayer.FTiles, source.FLowerLayer.FTiles);
  EXPECT_TRUE(map.FLowerLayer.FLoopX);
  EXPECT_FALSE(map.FUpperLayer.FLoopY);
  EXPECT_EQ(map.FChipSetGraphic->FChipSet, &DbChipSet->GetByID(1));
  EXPECT_EQ(map.FChipSetGraphic->FImageName, builder::kBuilderChipSet);
  ASSERT_EQ(map.FCharSetGraphic->Count(), 1);
  EXPECT_TRUE(map.FCharSetGraphic->FEntries[0].Used);
}

// The map file itself is valid; only its tile set id 9 has no entry in the database. The error is
// caught by hand because its text is checked too.
TEST_F(MapFileTest, AMissingTileSetIsRefused) {
  TQelMap source(2);
  source.Clear();
  source.FChipSetId = 9;
  builder::writeMap(game, 2, source);
  TQelMap map(0);
  try {
    map.LoadMap(2);
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Invalid ChipSet");
  }
}

TEST_F(MapFileTest, BadFilesRaiseTheirErrors) {
  TQelMap source(3);
  source.Clear();
  Bytes good = builder::mapFileBytes(source);
  Bytes wrongHeader = good;
  // Changes a single byte of the header and keeps the length, so the header comparison has to
  // catch it.
  wrongHeader[3] ^= 0x20;
  // Without its last three bytes the file also lacks the zero that ends the record, so the reader
  // runs out of data.
  Bytes truncated(good.begin(), good.end() - 3);
  game.writeFile("Map0004.qmu", wrongHeader);
  game.writeFile("Map0005.qmu", truncated);
  TQelMap map(0);
  // Map 3 is not written to the game folder, so its load fails at opening the file.
  EXPECT_THROW(map.LoadMap(3), EFOpenError);
  EXPECT_THROW(map.LoadMap(4), EHeaderError);
  EXPECT_THROW(map.LoadMap(5), EReadError);
}

// The count must be raised before the record is written, since the loaded copy is expected to hold
// 1 as well. Reading it back through LoadMap also proves that the header was written.
TEST_F(MapFileTest, SavingCountsTheSaveAndWritesTheHeader) {
  TQelMap map(6);
  map.Clear();
  map.FModified = true;
  map.SaveToFile(GameFolder + "Map0006.qmu");
  EXPECT_EQ(map.FSaveCount, 1);
  EXPECT_FALSE(map.FModified);
  TQelMap copy(0);
  copy.LoadMap(6);
  EXPECT_EQ(copy.FSaveCount, 1);
}

// The sheet that loads must survive the failure of the next one. The failed sheet keeps its entry
// too, which makes the count 2, and the first stays at index 0 under a lookup that ignores case.
TEST_F(MapFileTest, PreloadingKeepsTheCacheWhenASheetFails) {
  TQelMap source(8);
  source.Clear();
  builder::addEvent(source, 1, 1, "People");
  builder::addEvent(source, 1, 2, "Nobody");
  builder::writeMap(game, 8, source);
  TQelMap map(0);
  EXPECT_THROW(map.LoadMap(8), std::exception);
  ASSERT_EQ(map.FCharSetGraphic->Count(), 2);
  EXPECT_EQ(map.FCharSetGraphic->IndexOf("people"), 0);
}

TEST_F(MapFileTest, DeleteScratchCopyRemovesTheTemporaryMapFile) {
  // Points the temporary folder at the game's own folder for the length of this test, so no file
  // outside it is touched.
  fixtures::ScopedEnv temp("TMPDIR", game.root().string());
  const std::filesystem::path scratch = game.root() / "QLM_TEMP" / "Map0003.qmu";
  std::filesystem::create_directories(scratch.parent_path());
  // The unnamed stream closes at the end of this statement, so the file is not open any more when
  // it is deleted.
  std::ofstream(scratch) << "x";
  TQelMap map(0);
  // The call also takes over the given id as the map's FID. The repeat below finds no file and
  // must still return quietly.
  map.DeleteScratchCopy(3);
  EXPECT_FALSE(std::filesystem::exists(scratch));
  EXPECT_EQ(map.FID, 3);
  EXPECT_NO_THROW(map.DeleteScratchCopy(3));
}

}  // namespace
