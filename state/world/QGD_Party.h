#pragma once

#include <cstdint>
#include <string>

#include "state/world/QGD_Character.h"
#include "state/world/QGD_Map.h"

class TQelgShip;

// The chance of a random battle on a step onto ground of that encounter rate (percent), with
// Sum the rates of the steps since the last battle (this one's included) and Steps the map's
// encounter steps: it grows as the steps without a battle add up.
double EncounterChance(int32_t Rate, int64_t Sum, int64_t Steps);

// The pan movement per frame, in 1/16 pixel, of pan speeds 1 to 6; other speeds take the
// nearest entry.
int32_t PanSpeedTable(int32_t Speed);

// The player's map character: the party leader's sprite. Once a frame it turns the input into
// steps, starts the events the hero touches or examines, counts steps, hurts or heals on
// damaging ground, rolls random encounters, asks for the menu, boards and leaves the vehicles
// and keeps the camera on the hero. While it lives it is the map's party.
class TQelgParty : public TQelgCharacter, public TQelgPartyLink {
 public:
  // The hero's place on the screen, from its left and top edges, in 1/16 pixel.
  static constexpr int32_t kHomePanX = 2304;
  static constexpr int32_t kHomePanY = 1792;

  TQelgParty();
  TQelgParty(const TQelgParty&) = delete;
  TQelgParty& operator=(const TQelgParty&) = delete;

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;
  // Also loads the party's map and rebuilds the map state.
  void LoadFromStream(TStream& stream) override;
  // Stores the save counts of the map file and the database with the record.
  void SaveToStream(TStream& stream) override;

  bool CollidesWith(TQelgCharacter& Other, bool AlsoSameLevel) override;
  bool CanMove(int32_t FromX, int32_t FromY, int32_t ToX, int32_t ToY) override;
  void Move(int32_t Direction) override;
  void AdvanceStep(int32_t Amount) override;
  void UpdateSelf() override;
  void SetGraphic(const std::string& Name, int32_t Index) override;
  // On another map, loads it and takes the map tree's music, permissions and backdrop.
  void SetPosition(int32_t MapId, int32_t X, int32_t Y) override;
  void Update() override;
  void Draw(TCaldraBoard& Board) override;

  TQelgCharacter& PartyCharacter() override { return *this; }
  void RefreshGraphic() override;
  void LeaveVehicle() override;
  void SetPanX(int32_t Value) override;
  void SetPanY(int32_t Value) override;
  int32_t GetMapSaveCount() const override { return FMapSaveCount; }
  int32_t GetDatabaseSaveCount() const override { return FDatabaseSaveCount; }

  // Frame 1, animation count 0.
  void ResetAnimation();
  // The decision key's vehicle action; true when it did something.
  bool BoardOrLeaveVehicle();
  bool CanLandAirship() const;
  // True while the airship rises or lands.
  bool UpdateAirshipAltitude();
  // The vehicle ridden, none while walking.
  TQelgShip* GetVehicle() const;
  // Stepping onto or off a vehicle, or the airship rising or landing: scripts wait for it.
  bool IsChangingVehicle() const override;
  int32_t RiddenVehicle() const override { return FAboard ? FVehicle : kVehicleNone; }

  // Trigger is a page trigger (0 action key, 1 touched by the hero, 2 touched by either);
  // each answers whether an event started.
  bool TriggerEventsHere(int32_t Trigger, bool ByActionKey);
  bool TriggerEventsAhead(int32_t Trigger, bool ByActionKey);

  void CheckEncounter();
  void StartRandomBattle();

  // Direction 0 up, 1 right, 2 down, 3 left; speed 1 to 6.
  void PanScreen(int32_t Direction, int32_t Tiles, int32_t Speed);
  void ResetPan(int32_t Speed);
  int32_t GetPanFramesLeft() const;

  uint8_t FBoarding;
  uint8_t FAboard;
  int32_t FVehicle;
  uint8_t FLeaving;
  int32_t FWalkingSpeed;
  uint8_t FMenuRequest;
  uint8_t FCameraFollows;
  int32_t FPanX, FPanY;
  int32_t FPanTargetX, FPanTargetY;
  int32_t FPanSpeed;
  int32_t FEncounterSum;
  uint8_t FEncounterPending;
  int32_t FMapSaveCount;
  int32_t FDatabaseSaveCount;

 private:
  void UpdatePan();
  void FollowWithCamera(int32_t Amount);
  void ApplyTerrainDamage();
  bool StartEventsAt(int32_t X, int32_t Y, int32_t Trigger, bool ByActionKey, bool OnHeroLevel);
  void EndVehicleRide();
  bool LeaveBoat(int32_t AheadX, int32_t AheadY, int32_t Direction);
  bool BoardBoat(int32_t AheadX, int32_t AheadY, int32_t Direction);
  void BoardAirship();
  void ReadMapTreeSettings();
  // The pan speed in use, never 0 whatever a save holds.
  int32_t PanStep() const;
};

extern TQelgParty* GameParty;
