#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "data/Catalog.h"
#include "data/GR_CharSet.h"
#include "data/GR_ChipSet.h"
#include "data/GlobalSlot.h"
#include "data/QD_ChipSet.h"
#include "data/QD_Map.h"
#include "state/world/CharacterNumbers.h"
#include "state/world/QGD_Character.h"
#include "state/world/QGD_Event.h"

// The running state of the map the party is on: the part of it on screen, the per-visit
// overrides of the map file, the run-time map events and the passability test of every move.
//
// The display position is in sixteenths of a pixel: a tile is 256, the screen 5120 x 3840.

// The party as the map and its events need it. The party's unit builds on this one and
// implements it; the party's owner sets GamePartyLink to it.
class TQelgPartyLink {
 public:
  virtual ~TQelgPartyLink() = default;
  // The party's map character: its map id and tile are the party's.
  virtual TQelgCharacter& PartyCharacter() = 0;
  // Takes the sprite of the party leader.
  virtual void RefreshGraphic() = 0;
  // Steps off the boat, ship or airship it rides, if any.
  virtual void LeaveVehicle() = 0;
  virtual void SetPanX(int32_t Value) = 0;
  virtual void SetPanY(int32_t Value) = 0;
  // The save counts of the map file and of the database stored with the party's record.
  virtual int32_t GetMapSaveCount() const = 0;
  virtual int32_t GetDatabaseSaveCount() const = 0;
  // Stepping onto or off a vehicle, or the airship rising or landing: scripts wait for it.
  virtual bool IsChangingVehicle() const { return false; }
  // The vehicle kind the party travels in, kVehicleNone while walking.
  virtual int32_t RiddenVehicle() const { return kVehicleNone; }
};
extern TQelgPartyLink* GamePartyLink;

// The boat, the ship and the airship (0 to 2) join the map's characters here; their owner sets
// them while they exist. An unset vehicle is on no map.
extern std::array<TQelgCharacter*, kVehicleCount> GameVehicleLinks;

// The panorama as the map drives it. The panorama's unit builds on this one and implements it;
// its owner sets GamePanoramaLink to it. While unset the map scrolls without one.
class TQelgPanoramaLink {
 public:
  virtual ~TQelgPanoramaLink() = default;
  virtual void ScrollDown(int32_t N) = 0;
  virtual void ScrollLeft(int32_t N) = 0;
  virtual void ScrollRight(int32_t N) = 0;
  virtual void ScrollUp(int32_t N) = 0;
  virtual void Reload() = 0;
  // Offsets in 1/32 pixel, wrapped to the picture's size.
  virtual int32_t GetX() const = 0;
  virtual int32_t GetY() const = 0;
  virtual void SetX(int32_t Value) = 0;
  virtual void SetY(int32_t Value) = 0;
  virtual void FollowMap() = 0;
};
extern TQelgPanoramaLink* GamePanoramaLink;

class TQelgAnimationTargets;

class TQelgMap : public TCatalogBaseItem, public TQelPanoramaSettings {
 public:
  static constexpr int32_t kTileTableSize = 144;
  static constexpr int32_t kLowerTileBase = 5000;
  static constexpr int32_t kUpperTileBase = 10000;
  static constexpr int32_t kScreenWidth = 5120;
  static constexpr int32_t kScreenHeight = 3840;

  TQelgMap();
  ~TQelgMap() override;

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  // The overrides and the display; the chipset reference and the events stay.
  void Clear() override;
  // Also puts a saved chipset override in force and keeps the display on the map.
  void LoadFromStream(TStream& stream) override;

  // Loads the party's map and rebuilds the map state; "Invalid Map" for map id 0.
  void Setup(bool ClearFirst);

  void SetDisplayX(int32_t Value);
  void SetDisplayY(int32_t Value);
  // Each answers whether the display moved; when it did, the panorama, the pictures and the
  // weather follow by the whole amount.
  bool ScrollDown(int32_t Amount);
  bool ScrollLeft(int32_t Amount);
  bool ScrollRight(int32_t Amount);
  bool ScrollUp(int32_t Amount);

  int32_t GetEncounterSteps() const;
  void SetEncounterSteps(int32_t Value) { FEncounterSteps = Value; }

  bool HasPanorama() const;
  std::string GetPanoramaName() const;
  void SetPanoramaName(const std::string& Name);
  bool GetPanoramaHLoop() const;
  bool GetPanoramaVLoop() const;
  bool GetPanoramaHAutoScroll() const;
  int32_t GetPanoramaHSpeed() const;
  bool GetPanoramaVAutoScroll() const;
  int32_t GetPanoramaVSpeed() const;
  void SetPanoramaHLoop(bool Value) { FPanoramaHLoop = Value; }
  void SetPanoramaVLoop(bool Value) { FPanoramaVLoop = Value; }
  void SetPanoramaHAutoScroll(bool Value) { FPanoramaHAutoScroll = Value; }
  void SetPanoramaHSpeed(int32_t Value) { FPanoramaHSpeed = Value; }
  void SetPanoramaVAutoScroll(bool Value) { FPanoramaVAutoScroll = Value; }
  void SetPanoramaVSpeed(int32_t Value) { FPanoramaVSpeed = Value; }

  int32_t GetChipsetId() const;
  // "Invalid ChipSet" for a tile set the database lacks.
  void SetChipset(int32_t Id);
  TQelChipSetGraphic& GetChipsetGraphic() const;
  TQelCharSetGraphic& GetCharsetGraphic() const;

  bool LoopsHorizontally() const;
  bool LoopsVertically() const;
  // In tiles.
  int32_t GetWidth() const;
  int32_t GetHeight() const;
  bool IsValid(int32_t X, int32_t Y) const;
  int32_t WrapX(int32_t X) const;
  int32_t WrapY(int32_t Y) const;

  // The map file's tile after substitution; -1 outside the map.
  int32_t GetLowerTile(int32_t X, int32_t Y) const;
  int32_t GetUpperTile(int32_t X, int32_t Y) const;
  // Layer 0 lower, 1 upper; indices 0 to 143.
  void SubstituteTile(int32_t Layer, int32_t OldIndex, int32_t NewIndex);

  int32_t GetEventIdAt(int32_t X, int32_t Y) const;
  // The upper tile (10000 + index) that a tile event on the layer below the characters shows
  // there, or 0.
  int32_t GetTileEventAt(int32_t X, int32_t Y, int32_t IgnoreId) const;
  // The events, the party, then the boat, the ship and the airship that are on the party's map.
  int32_t GetCharacterCount() const;
  // None beyond the count.
  TQelgCharacter* GetCharacter(int32_t Index) const;
  // The party (10001), a vehicle on the party's map (10002 to 10004) or the event of that
  // number; none when the map has no such character.
  TQelgCharacter* FindCharacterByNumber(int32_t Number) const;

  // Direction is a passability bit (TQelgPassBit); other values never pass.
  bool CanPass(int32_t X, int32_t Y, int32_t Direction, int32_t IgnoreId) const;

  int32_t FDisplayX;
  int32_t FDisplayY;
  int32_t FEncounterSteps;
  int32_t FChipsetId;
  TQelChipSetItem* FChipset = nullptr;
  TQelgEvent FEvents;
  std::array<uint8_t, kTileTableSize> FLowerTileMap;
  std::array<uint8_t, kTileTableSize> FUpperTileMap;

 private:
  class TAnimationTargets;

  // The display range of one axis: a looping axis wraps, another clamps to the map.
  int32_t PlaceDisplay(int32_t Value, int32_t Tiles, bool Loops, int32_t ScreenSize) const;
  // The override while it names a picture, else the map file's settings.
  const TQelPanoramaSettings& PanoramaInForce() const;
  bool PartyOnMap(const TQelgCharacter* Vehicle) const;

  // What a map animation plays on, installed as GameAnimationTargets while the map exists.
  std::unique_ptr<TAnimationTargets> FAnimationTargets;
  GlobalLink<TQelgAnimationTargets> FAnimationTargetsLink;
};

extern TQelgMap* GameMap;
