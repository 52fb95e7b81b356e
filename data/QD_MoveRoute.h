#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/Catalog.h"

// The move-route codes that carry arguments.
enum TQelMoveCode : int32_t {
  mcSwitchOn = 32,
  mcSwitchOff = 33,
  mcChangeGraphic = 34,
  mcPlaySound = 35,
};

// One parsed move-route command; the fields a code does not use stay 0 or empty.
class TQelMoveRouteItem {
 public:
  void Clear() { *this = TQelMoveRouteItem(); }
  // A command cut short raises EReadError.
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;

  int32_t FCode = 0;
  int32_t FParam = 0;
  std::string FGraphicName;
  int32_t FGraphicIndex = 0;
  std::string FSoundName;
  int32_t FSoundVolume = 0;
  int32_t FSoundTempo = 0;
  int32_t FSoundBalance = 0;
};

// A move route: the stored command bytes and the commands parsed from them.
class TQelMoveRoute : public TCatalogBaseItem {
 public:
  TQelMoveRoute() { Clear(); }

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;
  // The chunks, then the commands parsed from the bytes.
  void LoadFromStream(TStream& stream) override;
  // The bytes built from the commands, then the chunks.
  void SaveToStream(TStream& stream) override;

  int32_t CommandCount() const { return static_cast<int32_t>(FCommands.size()); }
  // None outside the route.
  TQelMoveRouteItem* CommandAt(int32_t index) const;
  void AddCommand(std::unique_ptr<TQelMoveRouteItem> item);
  // Parses the stored bytes (as many as both the byte count and the block hold).
  void ParseCommands();
  void BuildCommandData();
  void SetCommandData(const uint8_t* bytes, int32_t count);
  // The same number of commands with the same codes; arguments are not compared.
  bool SameCommands(const TQelMoveRoute& other) const;

  int32_t FDataSize;
  std::vector<uint8_t> FData;
  uint8_t FRepeat;
  uint8_t FSkippable;
  std::vector<std::unique_ptr<TQelMoveRouteItem>> FCommands;
};
