// The builder's small game, read the way the player reads it at start-up and on entering a map,
// then drawn whole at two frames. The picture is written for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>

#include "builder/ImageWriter.h"
#include "builder/MapBuilder.h"
#include "data/DataBaseObj.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "tests/fixtures/GameBuilder.h"

namespace {

constexpr int kCell = 16;

void drawLayer(TQelMap& map, TQelMapLayer& layer, TCaldraBoard& board, int frame) {
  for (int y = 0; y < map.FHeight; ++y)
    for (int x = 0; x < map.FWidth; ++x)
      map.FChipSetGraphic->DrawTile(board, x * kCell, y * kCell, kCell, layer.GetTile(x, y), frame);
}

void drawMap(TQelMap& map, TCaldraBoard& board, int frame) {
  board.Clear();
  for (TQelMapLayer* layer : {&map.FLowerLayer, &map.FUpperLayer})
    drawLayer(map, *layer, board, frame);
  for (int32_t e = 0; e < map.FEvents.Count(); ++e) {
    const TQelEventItem& event = map.FEvents.EventAt(e);
    const TQelEventPageItem& page = event.FPages.PageAt(0);
    map.FCharSetGraphic->Draw(board, event.FX * kCell + 8, event.FY * kCell + 16,
                              map.FCharSetGraphic->IndexOf(page.FCharSetName), page.FCharSetIndex,
                              2, frame / 10 % 4, 0);
  }
}

bool sameCell(const TCaldraBoard& a, const TCaldraBoard& b, int cx, int cy) {
  for (int y = cy * kCell; y < (cy + 1) * kCell; ++y)
    for (int x = cx * kCell; x < (cx + 1) * kCell; ++x)
      if (a.ScanLine(y)[x] != b.ScanLine(y)[x]) return false;
  return true;
}

TEST(SmallWorldTest, TheBuildersMapLoadsBackAndDrawsEveryKindOfTile) {
  fixtures::GameBuilder game;
  TQelDataBase database;
  database.Reset();
  builder::writeSmallWorld(game, database);
  database.Load();
  TQelMapTree tree;
  tree.Load();
  TQelMap map(0);
  map.LoadMap(tree.FStartPosition->FPartyMap);
  map.FChipSetGraphic->SetTransparent(true);
  map.FCharSetGraphic->FTransparent = 1;

  TQelMap built(0);
  built.Clear();
  builder::fillWithEveryTileKind(built, 20, 15);
  EXPECT_EQ(map.FLowerLayer.FTiles, built.FLowerLayer.FTiles);
  EXPECT_EQ(map.FUpperLayer.FTiles, built.FUpperLayer.FTiles);
  EXPECT_EQ(map.FCharSetGraphic->Count(), 1);

  TCaldraBoard first, later;
  first.SetSize(320, 240);
  later.SetSize(320, 240);
  drawMap(map, first, 0);
  const std::filesystem::path folder = std::filesystem::path(QM_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(folder);
  builder::writeBoardPng(first, folder / "small-world.png");

  // Every pixel of the map is drawn: lower tiles cover their cells.
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_NE(first.ScanLine(y)[x], 0) << x << "," << y;
  // Waters and animated tiles move between the frames; the rest stays.
  first.Clear();
  drawLayer(map, map.FLowerLayer, first, 0);
  drawLayer(map, map.FLowerLayer, later, 30);
  for (int cy = 0; cy < 15; ++cy)
    for (int cx = 0; cx < 20; ++cx) {
      const int tile = map.FLowerLayer.GetTile(cx, cy);
      const bool moves = tile < 3150;
      EXPECT_EQ(!sameCell(first, later, cx, cy), moves)
          << "tile " << tile << " at " << cx << "," << cy;
    }
}

}  // namespace
