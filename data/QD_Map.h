#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/Catalog.h"
#include "data/GR_CharSet.h"
#include "data/GR_ChipSet.h"
#include "data/QD_Event.h"

// Map files ("Map%.4d.qmu" in the game folder): the map header text, then one map record with
// the tile set, size, scrolling, panorama, two tile layers and the events.

// The largest map the reader accepts: a bound far beyond what games use, small enough that a
// hostile size cannot exhaust memory.
inline constexpr int32_t kMaxMapSide = 5000;
inline constexpr int64_t kMaxMapCells = int64_t{1} << 22;

// One layer of tile ids, row by row, top row first.
class TQelMapLayer {
 public:
  explicit TQelMapLayer(uint16_t fill) : FFill(fill) {}

  // 20 x 15 cells of the fill value.
  void Reset();
  void Fill();
  // Keeps the tiles inside both the old and the new size; the rest take the fill value.
  void Resize(int32_t Width, int32_t Height);
  // The tile, wrapping on looping axes; -1 outside.
  int32_t GetTile(int32_t X, int32_t Y) const;
  void SetTile(int32_t X, int32_t Y, uint16_t Tile);

  int32_t FWidth = 0;
  int32_t FHeight = 0;
  bool FLoopX = false;
  bool FLoopY = false;
  std::vector<uint16_t> FTiles;
  uint16_t FFill;
};

// A record that lives in a file of its own, after the map header text.
class TQelBaseMapUnit : public TCatalogItem {
 public:
  using TCatalogItem::TCatalogItem;

  void Clear() override;
  // Raises the file-open error for a missing file, EHeaderError for a wrong header and
  // EReadError for a malformed record.
  virtual void LoadFromFile(const std::string& Path);
  virtual void SaveToFile(const std::string& Path);
  // The map of that id from the game folder.
  void LoadMap(int32_t Id);
  // Deletes the map's scratch copy in the temporary folder, if there is one.
  void DeleteScratchCopy(int32_t Id);

  bool FModified = false;
};

// The file name of a map: "Map" and the id in at least four digits, ".qmu".
std::string MapFileName(int32_t Id);

// The picture behind a map and how it scrolls, as the map file sets it and as the running map
// overrides it: the same fields under the same chunk ids in both records.
struct TQelPanoramaSettings {
  // Chunks 32 to 38; any other id is left undescribed.
  void DescribePanorama(int32_t id, TCatalogVarData& varData);
  void ClearPanorama() { *this = TQelPanoramaSettings(); }

  std::string FPanoramaName;
  uint8_t FPanoramaHLoop = 0;
  uint8_t FPanoramaVLoop = 0;
  uint8_t FPanoramaHAutoScroll = 0;
  int32_t FPanoramaHSpeed = 0;
  uint8_t FPanoramaVAutoScroll = 0;
  int32_t FPanoramaVSpeed = 0;
};

class TQelMap : public TQelBaseMapUnit, public TQelPanoramaSettings {
 public:
  // An empty map object: layers of 0 x 0 cells and no events until the first load.
  explicit TQelMap(int32_t Id);

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;
  // Also refuses sizes that are not positive or beyond kMaxMapSide and kMaxMapCells.
  void LoadFromStream(TStream& stream) override;
  // The map, its tile set's picture (raising "Invalid ChipSet" for a tile set the database
  // lacks) and the sprite sheets its event pages name.
  void LoadFromFile(const std::string& Path) override;
  void SaveToFile(const std::string& Path) override;
  void PreloadCharSets();
  // 0 no looping, 1 vertical, 2 horizontal, 3 both.
  void SetScrollType(int32_t Type);
  bool LoopsHorizontally() const;
  bool LoopsVertically() const;

  int32_t FChipSetId;
  int32_t FWidth;
  int32_t FHeight;
  uint8_t FScrollType;
  uint8_t FUsePanorama;
  TQelMapLayer FLowerLayer{0};
  TQelMapLayer FUpperLayer{10000};
  TQelEvent FEvents;
  int32_t FSaveCount;
  std::unique_ptr<TQelChipSetGraphic> FChipSetGraphic;
  std::unique_ptr<TQelCharSetGraphic> FCharSetGraphic;

 private:
  void DescribeLayer(TQelMapLayer& Layer, std::vector<uint8_t>& Bytes, TCatalogVarData& varData,
                     bool reading);
  void CheckSize() const;

  // The little-endian form of each layer while the record is read or written.
  std::vector<uint8_t> FLowerBytes, FUpperBytes;
};

// The map the party is on; the main form creates it with id 0 and owns it.
extern TQelMap* CurrentMapData;
