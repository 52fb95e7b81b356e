#pragma once

#include <cstdint>
#include <string>

#include "data/QD_Music.h"
#include "state/world/CharacterNumbers.h"
#include "state/world/QGD_Character.h"

// A vehicle on the map: the boat, the ship or the airship. It stands where it was left, on
// whatever map; while the party rides it, it follows the party every frame. The kind decides
// the terrain it crosses, its start place and look from the database, and, for the airship,
// the rise and landing with the shadow under it.
class TQelgShip : public TQelgCharacter {
 public:
  // The airship's rise and landing count down from this by kAltitudeStep a frame.
  static constexpr int32_t kAltitudeFull = 256;
  static constexpr int32_t kAltitudeStep = 8;

  // Kind kVehicleBoat, kVehicleShip or kVehicleAirship.
  explicit TQelgShip(int32_t Kind);
  TQelgShip(const TQelgShip&) = delete;
  TQelgShip& operator=(const TQelgShip&) = delete;

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  // Back to its start place and the database's look.
  void Clear() override;
  void LoadFromStream(TStream& stream) override;

  bool IsOnScreen() override;
  bool CollidesWith(TQelgCharacter& Other, bool AlsoSameLevel) override;
  bool CanMove(int32_t FromX, int32_t FromY, int32_t ToX, int32_t ToY) override;
  void UpdateAnimation() override;
  void UpdateSelf() override;
  void Draw(TCaldraBoard& Board) override;

  // The override while its name is set, else the database's graphic of the kind.
  std::string GetGraphicName() const;
  int32_t GetGraphicIndex() const;
  // Setting the database's own graphic clears the override.
  void SetGraphicOverride(const std::string& Name, int32_t Index);
  void RefreshGraphic();
  void FaceLeft();
  // Takes the party's place, direction and step, and counts as updated this frame.
  void PlaceAtParty(TQelgCharacter& Party);
  // The music that plays while the party rides it.
  TQelMusic& GetMusic() const;
  // The airship is rising or landing.
  bool IsChangingAltitude() const { return FRiseCounter > 0 || FLandCounter > 0; }

  int32_t FKind;
  int32_t FRiseCounter;
  int32_t FLandCounter;
  std::string FGraphicName;
  int32_t FGraphicIndex;

 private:
  std::string DatabaseGraphicName() const;
  int32_t DatabaseGraphicIndex() const;
  bool TerrainLets(int32_t X, int32_t Y) const;
  bool DeckLets(int32_t X, int32_t Y) const;
  void DrawFlying(TCaldraBoard& Board);
};

extern TQelgShip* GameBoat;
extern TQelgShip* GameShip;
extern TQelgShip* GameAirship;
