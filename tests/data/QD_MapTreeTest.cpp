/*
 * Checks the map tree file: its catalogue of maps and areas, the display order, the active map and
 * the start positions. A sample tree is saved through the builder and loaded into a second tree,
 * while hand-written bodies supply contents that saving a valid tree would not give. Load reads
 * from the current game's folder, so each test writes its file before calling it. Items are found
 * by id, but the display order holds pointers to them, which ties it to the catalogue it was
 * loaded with.
 */
#include "data/QD_MapTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "builder/DatabaseBuilder.h"
#include "builder/MapBuilder.h"
#include "data/FileHeaders.h"
#include "data/StreamUtils.h"
#include "tests/fixtures/GameBuilder.h"
#include "tests/fixtures/RecordBytes.h"
#include "tests/fixtures/ScopedEnv.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A world map with a town inside it and an area of the town.
void buildTree(TQelMapTree& tree) {
  // These references are held while more items are added, and their addresses go into FOrder, so
  // items must stay at the same address when the tree grows.
  TQelMapTreeItem& world = *tree.GetOrAdd(1);
  world.FName = "World";
  world.FMusicMode = 2;
  world.FMusic.FName = "Field";
  world.FMusic.FTempo = 90;
  world.FBackdropMode = 1;
  world.FEncounters.GetOrAdd(1)->FMonGroup = 4;
  world.FEncounters.GetOrAdd(2)->FMonGroup = 7;
  world.FEncounterSteps = 40;
  TQelMapTreeItem& town = *tree.GetOrAdd(2);
  town.FName = "Town";
  town.FParent = 1;
  town.FTeleportMode = 2;
  town.FEscapeMode = 1;
  town.FSaveMode = 2;
  town.FBackdropMode = 2;
  town.FBackdropName = "Street";
  TQelMapTreeItem& square = *tree.GetOrAdd(5);
  square.FName = "Square";
  square.FParent = 2;
  square.FNodeType = kNodeArea;
  square.SetAreaRect({2, 3, 5, 6});
  // The display order 1, 5, 2 differs from the id order 1, 2, 5. A load that rebuilt it from the
  // catalogue would fail the round trip.
  tree.FOrder = {&world, &square, &town};
  tree.FActiveMap = 2;
  tree.FStartPosition->FPartyMap = 2;
  tree.FStartPosition->FPartyX = 7;
  tree.FStartPosition->FPartyY = 9;
  tree.FStartPosition->FAirshipMap = 1;
  tree.FStartPosition->FAirshipY = 33;
}

// Keeps the tree being loaded apart from the one a test builds and writes, so a value found after
// Load can only come from the file.
class MapTreeTest : public ::testing::Test {
 protected:
  void write(TQelMapTree& tree) { builder::writeMapTree(game, tree); }
  fixtures::GameBuilder game;
  TQelMapTree tree;
};

TEST_F(MapTreeTest, TheTreeRoundTripsThroughItsFile) {
  TQelMapTree source;
  buildTree(source);
  write(source);
  tree.Load();
  ASSERT_EQ(tree.Count(), 3);
  const TQelMapTreeItem& world = tree.Find(1);
  EXPECT_EQ(world.FMusicMode, 2);
  EXPECT_EQ(world.FMusic.FName, "Field");
  EXPECT_EQ(world.FMusic.FTempo, 90);
  ASSERT_EQ(world.FEncounters.Count(), 2);
  // ItemAt takes a position counted from 0, while Find takes an id, so position 1 is the encounter
  // with id 2.
  EXPECT_EQ(world.FEncounters.ItemAt(1)->FMonGroup, 7);
  EXPECT_EQ(world.FEncounterSteps, 40);
  const TQelMapTreeItem& town = tree.Find(2);
  EXPECT_EQ(town.FParent, 1);
  EXPECT_EQ(town.FTeleportMode, 2);
  EXPECT_EQ(town.FEscapeMode, 1);
  EXPECT_EQ(town.FBackdropName, "Street");
  EXPECT_FALSE(town.IsArea());
  EXPECT_TRUE(tree.Find(5).IsArea());
  EXPECT_EQ(tree.Find(5).AreaRect(), (TRect{2, 3, 5, 6}));
  ASSERT_EQ(tree.FOrder.size(), 3u);
  EXPECT_EQ(tree.FOrder[1]->FID, 5);
  EXPECT_EQ(tree.FOrder[2]->FID, 2);
  EXPECT_EQ(tree.FActiveMap, 2);
  EXPECT_EQ(tree.FStartPosition->FPartyX, 7);
  EXPECT_EQ(tree.FStartPosition->FPartyY, 9);
  EXPECT_EQ(tree.FStartPosition->FAirshipY, 33);
  // Comparing the whole files also covers values not checked above, such as the town's save mode
  // and the airship's map.
  EXPECT_EQ(builder::mapTreeFileBytes(tree), builder::mapTreeFileBytes(source));
}

// The right and bottom edges are exclusive. For 2, 3, 5, 6 the last cell inside is (4, 5); x = 5
// and y = 6 are already outside.
TEST_F(MapTreeTest, AnAreaCoversItsRectangleWithoutTheRightAndBottomEdges) {
  TQelMapTreeItem area(1);
  area.SetAreaRect({2, 3, 5, 6});
  // The rectangle is kept as it is stored, four little-endian 32-bit numbers in the order left,
  // top, right, bottom.
  EXPECT_EQ(area.FAreaRect,
            (std::array<uint8_t, 16>{2, 0, 0, 0, 3, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0}));
  struct Case {
    int x, y;
    bool inside;
  };
  for (const Case& c : {Case{2, 3, true}, Case{4, 5, true}, Case{5, 5, false}, Case{4, 6, false},
                        Case{1, 4, false}, Case{3, 2, false}})
    EXPECT_EQ(area.AreaContains(c.x, c.y), c.inside) << c.x << "," << c.y;
  // Negative values need the sign kept, and 70000 does not fit in 16 bits, so all four bytes of
  // each number have to take part.
  area.SetAreaRect({-1, -70000, 1, 70000});
  EXPECT_EQ(area.AreaRect(), (TRect{-1, -70000, 1, 70000}));
}

// Some chunks hold nested records with their own end marker. 0C 04 01 01 46 00 is the music with
// the name F, and 29 06 01 01 01 01 0C 00 is one encounter, id 1, whose chunk 1 gives monster
// group 12. The node type 2 in chunk 4 is what makes the item an area.
TEST(MapTreeItemTest, EachFieldReadsFromItsOwnChunk) {
  TQelMapTreeItem item(1);
  // Distinct values, so a field under a neighbour's chunk id shows as a mismatch.
  fixtures::loadRecord(item, fixtures::hexBytes("01 01 57 02 01 07 03 01 08 04 01 02 05 01 09 "
                                                "06 01 0A 07 01 01 0B 01 03 0C 04 01 01 46 00 "
                                                "15 01 04 16 01 42 1F 01 05 20 01 06 21 01 07 "
                                                "29 06 01 01 01 01 0C 00 2C 01 0D "
                                                "33 10 02 00 00 00 03 00 00 00 05 00 00 00 06 "
                                                "00 00 00 00"));
  EXPECT_EQ(item.FName, "W");
  EXPECT_EQ(item.FParent, 7);
  EXPECT_EQ(item.FInfo3, 8);
  EXPECT_TRUE(item.IsArea());
  EXPECT_EQ(item.FInfo5, 9);
  EXPECT_EQ(item.FInfo6, 10);
  EXPECT_EQ(item.FInfo7, 1);
  EXPECT_EQ(item.FMusicMode, 3);
  EXPECT_EQ(item.FMusic.FName, "F");
  EXPECT_EQ(item.FBackdropMode, 4);
  EXPECT_EQ(item.FBackdropName, "B");
  EXPECT_EQ(item.FTeleportMode, 5);
  EXPECT_EQ(item.FEscapeMode, 6);
  EXPECT_EQ(item.FSaveMode, 7);
  ASSERT_EQ(item.FEncounters.Count(), 1);
  EXPECT_EQ(item.FEncounters.ItemAt(0)->FMonGroup, 12);
  EXPECT_EQ(item.FEncounterSteps, 13);
  EXPECT_EQ(item.AreaRect(), (TRect{2, 3, 5, 6}));
}

// The chunk ids come in groups of three, 1 to 3, 11 to 13, 21 to 23 and 31 to 33, each holding a
// map, x and y. The payloads count from 1 to 12.
TEST(MapTreeItemTest, EachStartPositionReadsFromItsOwnChunk) {
  TQelMapStartPosition start;
  fixtures::loadRecord(start, fixtures::hexBytes("01 01 01 02 01 02 03 01 03 0B 01 04 0C 01 05 "
                                                 "0D 01 06 15 01 07 16 01 08 17 01 09 "
                                                 "1F 01 0A 20 01 0B 21 01 0C 00"));
  // Must list the fields in chunk order, since the loop expects the value n + 1 at index n.
  const int32_t values[] = {start.FPartyMap, start.FPartyX,     start.FPartyY,   start.FBoatMap,
                            start.FBoatX,    start.FBoatY,      start.FShipMap,  start.FShipX,
                            start.FShipY,    start.FAirshipMap, start.FAirshipX, start.FAirshipY};
  for (int n = 0; n < 12; ++n) EXPECT_EQ(values[n], n + 1) << n;
}

// The tree file's bytes after the header, written by hand.
Bytes treeBody(const std::vector<std::vector<uint8_t>>& items, std::vector<int32_t> order) {
  // The result begins with the file header, so it can be written to disk as it is.
  TMemoryStream s;
  WriteFileHeader(s, kMapUnitHeader);
  WritePackedInt(s, static_cast<int32_t>(items.size()));
  for (size_t n = 0; n < items.size(); ++n) {
    // Ids follow the position, starting at 1. Each item's bytes must bring their own closing zero,
    // as none is added here.
    WritePackedInt(s, static_cast<int32_t>(n + 1));
    s.WriteBuffer(items[n].data(), static_cast<int64_t>(items[n].size()));
  }
  WritePackedInt(s, static_cast<int32_t>(order.size()));
  for (int32_t id : order) WritePackedInt(s, id);
  WritePackedInt(s, 0);  // active map
  WritePackedInt(s, 0);  // an empty start position
  return s.Bytes();
}

// The second item's bytes are chunk 41 with length 3, holding a count of 1, the id 1 and the zero
// that ends the encounter, followed by the zero that ends the item. The defaults expected are 25
// encounter steps, the music name (OFF) and monster group 1.
TEST_F(MapTreeTest, MissingChunksTakeTheirDefaults) {
  // An item with no chunks, and one whose encounter list holds one empty entry.
  game.writeFile(kMapTreeFileName, treeBody({{0x00}, {41, 3, 1, 1, 0, 0}}, {1, 2}));
  tree.Load();
  EXPECT_EQ(tree.Find(1).FEncounterSteps, 25);
  EXPECT_EQ(tree.Find(1).FMusic.FName, "(OFF)");
  ASSERT_EQ(tree.Find(2).FEncounters.Count(), 1);
  EXPECT_EQ(tree.Find(2).FEncounters.ItemAt(0)->FMonGroup, 1);
}

// The order lists id 3 while the catalogue holds just 1 and 2. Load must refuse this, because
// FOrder stores item pointers and there is none to store.
TEST_F(MapTreeTest, ADisplayOrderNamingNoItemIsRefused) {
  game.writeFile(kMapTreeFileName, treeBody({{0x00}, {0x00}}, {1, 3}));
  try {
    tree.Load();
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Invalid Map");
  }
}

TEST_F(MapTreeTest, LookUpsOfMissingItemsRaise) {
  TQelMapTree source;
  buildTree(source);
  write(source);
  tree.Load();
  // The catalogue is kept in id order, so position 2 holds id 5, whereas position 2 of the display
  // order holds id 2.
  EXPECT_EQ(tree.ItemAt(2).FID, 5);
  EXPECT_THROW(tree.Find(3), std::runtime_error);
  // The two ends differ: a position past the last item raises a runtime error, a negative one a
  // list error.
  EXPECT_THROW(tree.ItemAt(3), std::runtime_error);
  EXPECT_THROW(tree.ItemAt(-1), EListError);
}

TEST_F(MapTreeTest, MalformedFilesRaiseReadErrors) {
  TQelMapTree source;
  buildTree(source);
  const Bytes good = builder::mapTreeFileBytes(source);
  Bytes wrongHeader = good;
  wrongHeader[1] = 'q';
  // The display order count follows the item list; make it negative, then huge.
  TMemoryStream prefix;
  WriteFileHeader(prefix, kMapUnitHeader);
  // The qualified call writes the catalogue alone and leaves out the order, active map and start
  // position that the tree adds, so a bad count can follow directly.
  source.TCatalog::SaveToStream(prefix);
  for (int32_t count : {-1, 1000000}) {
    TMemoryStream bad(prefix.Bytes());
    // Moves behind the copied prefix, so the count is appended instead of overwriting the header.
    bad.Seek(0, TSeekOrigin::soEnd);
    WritePackedInt(bad, count);
    game.writeFile(kMapTreeFileName, bad.Bytes());
    // The count of 1000000 has no entries behind it, so the load must end with a read error just
    // as it does for -1.
    EXPECT_THROW(tree.Load(), EReadError) << count;
  }
  // The cuts fall just before the last byte, in the middle, and after 11 bytes. All are expected
  // to give a read error, not a partly loaded tree.
  for (size_t cut : {good.size() - 1, good.size() / 2, size_t{11}}) {
    game.writeFile(kMapTreeFileName, Bytes(good.begin(), good.begin() + cut));
    EXPECT_THROW(tree.Load(), EReadError) << cut;
  }
  game.writeFile(kMapTreeFileName, wrongHeader);
  EXPECT_THROW(tree.Load(), EHeaderError);
}

TEST(MapTreeFileTest, AMissingFileRaisesTheOpenError) {
  fixtures::GameBuilder game;
  TQelMapTree tree;
  EXPECT_THROW(tree.Load(), EFOpenError);
}

// Load removes the scratch copies of the maps the tree held before the call. The first Load starts
// with an empty tree and so leaves Map0001 in place; the second knows ids 1, 2 and 5.
TEST_F(MapTreeTest, ALaterLoadDeletesTheScratchCopiesOfTheLoadedMaps) {
  fixtures::ScopedEnv temp("TMPDIR", game.root().string());
  const std::filesystem::path folder = game.root() / "QLM_TEMP";
  std::filesystem::create_directories(folder);
  for (const char* name : {"Map0001.qmu", "Map0005.qmu", "Map0009.qmu"})
    std::ofstream(folder / name) << "x";
  TQelMapTree source;
  buildTree(source);
  write(source);
  tree.Load();
  EXPECT_TRUE(std::filesystem::exists(folder / "Map0001.qmu"));
  tree.Find(2).FModified = true;
  tree.Load();
  EXPECT_FALSE(std::filesystem::exists(folder / "Map0001.qmu"));
  // Item 5 is an area, yet its copy goes as well. Map 2 has no copy, which must not disturb the
  // load, and Map0009 stays because the tree has no such id.
  EXPECT_FALSE(std::filesystem::exists(folder / "Map0005.qmu"));
  EXPECT_TRUE(std::filesystem::exists(folder / "Map0009.qmu"));
  // The second load replaces the items' state with that of the file, so the mark set above is
  // gone.
  EXPECT_FALSE(tree.Find(2).FModified);
}

}  // namespace
