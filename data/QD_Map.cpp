/*
 * Holds a map with its two tile layers, panorama settings and events, and keeps the graphics it
 * needs ready. Loading clears the map, checks the file header, reads the chunks, turns the layer
 * bytes into tiles and then sets the looping flags, the chip set graphic and the character sheets.
 * The layers carry their own copies of the map's size and looping, which must stay in step with
 * it: LoadFromStream settles the sizes and SetScrollType the flags. Saving uses the same chunk
 * descriptions, with the tiles turned back into bytes.
 */
#include "data/QD_Map.h"

#include <algorithm>
#include <cstdio>

#include "data/CommonUtils.h"
#include "data/FileHeaders.h"
#include "data/ResourceFile.h"
#include "media/ByteOrder.h"
#include "media/Rounding.h"
#include "platform/GamePath.h"

TQelMap* CurrentMapData = nullptr;

namespace {

constexpr int32_t kDefaultWidth = 20;
constexpr int32_t kDefaultHeight = 15;

// The sides are taken as 64-bit values so that the product of two 32-bit sides cannot overflow.
bool sizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxMapSide && height <= kMaxMapSide &&
         width * height <= kMaxMapCells;
}

}  // namespace

// ---- TQelMapLayer ----

void TQelMapLayer::Reset() {
  Resize(kDefaultWidth, kDefaultHeight);
  // Resize keeps the tiles that fit the new size, so the fill is needed to wipe them.
  Fill();
}

void TQelMapLayer::Fill() {
  std::fill(FTiles.begin(), FTiles.end(), FFill);
}

// Starts a new grid full of FFill and copies the shared part row by row, because the row starts
// move with the width: from 20 to 30 columns, row 1 moves from offset 20 to offset 30. Tiles
// outside the new size are lost, and a negative side counts as 0.
void TQelMapLayer::Resize(int32_t Width, int32_t Height) {
  Width = std::max(Width, 0);
  Height = std::max(Height, 0);
  std::vector<uint16_t> tiles(static_cast<size_t>(Width) * static_cast<size_t>(Height), FFill);
  const int32_t columns = std::min(Width, FWidth), rows = std::min(Height, FHeight);
  for (int32_t y = 0; y < rows; ++y)
    std::copy_n(FTiles.begin() + static_cast<ptrdiff_t>(y) * FWidth, columns,
                tiles.begin() + static_cast<ptrdiff_t>(y) * Width);
  FTiles = std::move(tiles);
  FWidth = Width;
  FHeight = Height;
}

// On a looping axis of 20 columns, X 21 reads column 1. Off the map on an axis that does not loop
// the result is -1, which no stored tile can equal since tiles are unsigned.
int32_t TQelMapLayer::GetTile(int32_t X, int32_t Y) const {
  // A looping axis of no cells has nothing to wrap onto.
  if (FLoopX && FWidth > 0) X = WrapInt(X, FWidth);
  if (FLoopY && FHeight > 0) Y = WrapInt(Y, FHeight);
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return -1;
  return FTiles[static_cast<size_t>(Y) * FWidth + X];
}

// Unlike GetTile this does not wrap, even on a looping axis; a position outside the grid is
// ignored.
void TQelMapLayer::SetTile(int32_t X, int32_t Y, uint16_t Tile) {
  if (X >= 0 && Y >= 0 && X < FWidth && Y < FHeight)
    FTiles[static_cast<size_t>(Y) * FWidth + X] = Tile;
}

// ---- TQelBaseMapUnit ----

void TQelBaseMapUnit::Clear() {
  FModified = false;
}

void TQelBaseMapUnit::LoadFromFile(const std::string& Path) {
  // Runs before the file is opened, so a file that cannot be opened leaves a cleared unit rather
  // than the former contents.
  Clear();
  NameFileErrors(Path, [&] {
    TFileStream stream(Path, TFileStream::fmOpenRead);
    CheckFileHeader(stream, kMapUnitHeader);
    LoadFromStream(stream);
  });
}

void TQelBaseMapUnit::SaveToFile(const std::string& Path) {
  TFileStream stream(Path, TFileStream::fmCreate);
  WriteFileHeader(stream, kMapUnitHeader);
  SaveToStream(stream);
  // Reached only if nothing above threw, so a failed save leaves the modified flag as it was.
  FModified = false;
}

// Id 7 gives Map0007.qmu; an id above 9999 just takes more digits.
std::string MapFileName(int32_t Id) {
  char name[32];
  std::snprintf(name, sizeof name, "Map%.4d.qmu", Id);
  return name;
}

void TQelBaseMapUnit::LoadMap(int32_t Id) {
  LoadFromFile(GameFolder + MapFileName(Id));
  // Comes last so that the new id is set only once the file has loaded.
  SetID(Id);
}

// Besides deleting the file, this makes Id the id of the unit.
void TQelBaseMapUnit::DeleteScratchCopy(int32_t Id) {
  platform::deleteFile(GetTempFolder() + "QLM_TEMP\\" + MapFileName(Id));
  SetID(Id);
}

// ---- TQelPanoramaSettings ----

void TQelPanoramaSettings::DescribePanorama(int32_t id, TCatalogVarData& varData) {
  switch (id) {
    case 32:
      varData.SetString(&FPanoramaName, true);
      break;
    case 33:
      varData.SetBoolean(&FPanoramaHLoop, 0);
      break;
    case 34:
      varData.SetBoolean(&FPanoramaVLoop, 0);
      break;
    case 35:
      varData.SetBoolean(&FPanoramaHAutoScroll, 0);
      break;
    case 36:
      varData.SetInteger(&FPanoramaHSpeed, 0);
      break;
    case 37:
      varData.SetBoolean(&FPanoramaVAutoScroll, 0);
      break;
    case 38:
      varData.SetInteger(&FPanoramaVSpeed, 0);
      break;
  }
}

// ---- TQelMap ----

TQelMap::TQelMap(int32_t Id)
    : TQelBaseMapUnit(Id),
      FChipSetId(1),
      FWidth(kDefaultWidth),
      FHeight(kDefaultHeight),
      FScrollType(0),
      FUsePanorama(0),
      FSaveCount(0),
      FChipSetGraphic(std::make_unique<TQelChipSetGraphic>()),
      FCharSetGraphic(std::make_unique<TQelCharSetGraphic>()) {}

void TQelMap::DescribeLayer(TQelMapLayer& Layer, std::vector<uint8_t>& Bytes,
                            TCatalogVarData& varData, bool reading) {
  if (reading) {
    // The layer takes its size from the chunks read so far, and the size is checked before memory
    // is requested for it.
    CheckSize();
    Layer.Resize(FWidth, FHeight);
    Layer.Fill();
  }
  // Read into the little-endian form, which keeps the fill values unless the chunk has
  // exactly the layer's size; LoadFromStream turns it back into tiles.
  Bytes.resize(Layer.FTiles.size() * 2);
  for (size_t i = 0; i < Layer.FTiles.size(); ++i) writeLe16(&Bytes[2 * i], Layer.FTiles[i]);
  // Only a pointer into the buffer is handed over, so the buffer must outlive this call, which is
  // why the caller passes a member instead of a local.
  varData.SetFixed(Bytes.data(), static_cast<int32_t>(Bytes.size()));
}

void TQelMap::DescribeField(int32_t id, TCatalogVarData& varData, bool reading) {
  switch (id) {
    case 1:
      varData.SetInteger(&FChipSetId, 1);
      break;
    case 2:
      varData.SetInteger(&FWidth, kDefaultWidth);
      break;
    case 3:
      varData.SetInteger(&FHeight, kDefaultHeight);
      break;
    case 11:
      varData.SetFixed(&FScrollType, 1);
      break;
    case 31:
      varData.SetBoolean(&FUsePanorama, 0);
      break;
    case 71:
      DescribeLayer(FLowerLayer, FLowerBytes, varData, reading);
      break;
    case 72:
      DescribeLayer(FUpperLayer, FUpperBytes, varData, reading);
      break;
    case 81:
      varData.SetList(&FEvents);
      break;
    case 91:
      varData.SetInteger(&FSaveCount, 0);
      break;
    default:
      DescribePanorama(id, varData);
      break;
  }
}

void TQelMap::Clear() {
  TQelBaseMapUnit::Clear();
  FChipSetId = 1;
  FWidth = kDefaultWidth;
  FHeight = kDefaultHeight;
  FScrollType = 0;
  FUsePanorama = 0;
  ClearPanorama();
  FLowerLayer.Reset();
  FUpperLayer.Reset();
  FEvents.Clear();
  FSaveCount = 0;
}

void TQelMap::CheckSize() const {
  if (!sizeAllowed(FWidth, FHeight)) throw EReadError();
}

void TQelMap::LoadFromStream(TStream& stream) {
  // Saving leaves these buffers filled. Without this, a file that lacks a layer chunk could pass
  // the size test below with the old bytes.
  FLowerBytes.clear();
  FUpperBytes.clear();
  TQelBaseMapUnit::LoadFromStream(stream);
  // The check in DescribeLayer does not cover a size chunk that comes after the layers, nor a file
  // without layer chunks.
  CheckSize();
  for (auto [layer, bytes] :
       {std::pair{&FLowerLayer, &FLowerBytes}, {&FUpperLayer, &FUpperBytes}}) {
    // A size chunk after the layer's, or no layer chunk at all: the layer takes the map's size.
    if (layer->FWidth != FWidth || layer->FHeight != FHeight ||
        bytes->size() != layer->FTiles.size() * 2) {
      layer->Resize(FWidth, FHeight);
      layer->Fill();
    } else {
      for (size_t i = 0; i < layer->FTiles.size(); ++i)
        layer->FTiles[i] = readLe16(&(*bytes)[2 * i]);
    }
    bytes->clear();
    // Clearing alone would keep the capacity, and with it a second copy's worth of memory for each
    // layer.
    bytes->shrink_to_fit();
  }
}

void TQelMap::LoadFromFile(const std::string& Path) {
  TQelBaseMapUnit::LoadFromFile(Path);
  // Reading the chunk sets only FScrollType; this passes the looping on to the layers.
  SetScrollType(FScrollType);
  FChipSetGraphic->SetChipSet(DbChipSet ? &DbChipSet->GetByID(FChipSetId) : nullptr);
  PreloadCharSets();
}

void TQelMap::SaveToFile(const std::string& Path) {
  // Raised before writing so that the file holds the new count; it stays raised if the save fails.
  ++FSaveCount;
  TQelBaseMapUnit::SaveToFile(Path);
}

void TQelMap::PreloadCharSets() {
  // Starting from cleared marks, each sheet named by a page is loaded and marked, so sheets left
  // from an earlier map go unless this one names them too.
  FCharSetGraphic->ClearUsedFlags();
  // The sheets in use are marked even when one of them fails to load.
  struct FreeUnusedAtEnd {
    TQelCharSetGraphic& cache;
    // The destructor also runs when Load throws, so the unused sheets are freed on that path as
    // well.
    ~FreeUnusedAtEnd() { cache.FreeUnused(); }
  } freeAtEnd{*FCharSetGraphic};
  for (int32_t e = 0; e < FEvents.Count(); ++e) {
    const TQelEventPage& pages = FEvents.EventAt(e).FPages;
    for (int32_t p = 0; p < pages.Count(); ++p) {
      const std::string& name = pages.PageAt(p).FCharSetName;
      if (!name.empty()) FCharSetGraphic->Load(name);
    }
  }
}

// Type 1 loops vertically, 2 horizontally, 3 both ways and 0 not at all. Assigning FScrollType
// directly would leave the layers' flags, which GetTile relies on, at their old values.
void TQelMap::SetScrollType(int32_t Type) {
  FScrollType = static_cast<uint8_t>(Type);
  const bool horizontal = Type == 2 || Type == 3;
  const bool vertical = Type == 1 || Type == 3;
  for (TQelMapLayer* layer : {&FLowerLayer, &FUpperLayer}) {
    layer->FLoopX = horizontal;
    layer->FLoopY = vertical;
  }
}

// Answers from FScrollType and not from the layers' flags, so the two agree only once
// SetScrollType has run.
bool TQelMap::LoopsHorizontally() const {
  return FScrollType == 2 || FScrollType == 3;
}

bool TQelMap::LoopsVertically() const {
  return FScrollType == 1 || FScrollType == 3;
}
