#pragma once

#include <cstdint>

#include "data/Catalog.h"
#include "platform/Stream.h"

// One place a teleport skill or item can take the party to. Its catalog id is the map id of
// the target, 0 for the escape target.
class TQelgTeleportItem : public TCatalogItem {
 public:
  explicit TQelgTeleportItem(int32_t id) : TCatalogItem(id) { Clear(); }

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;
  // Leaves any vehicle and places the party there facing down (on the parent map of an area),
  // turns the switch on when asked, then refreshes the pages of the map's events.
  void TeleportParty();

  int32_t FMapId;
  int32_t FTileX;
  int32_t FTileY;
  uint8_t FSwitchOn;
  int32_t FSwitchId;
};

// The teleport targets by map id. Entry 0, the escape target, always exists, so list index 0
// is the escape target and the indices after it the teleport targets in map id order.
class TQelgTeleport : public TCatalogOf<TQelgTeleportItem> {
 public:
  TQelgTeleport() { Reset(); }

  void Reset();
  void LoadFromStream(TStream& Stream) override;

  TQelgTeleportItem& GetEscapeTarget() const { return GetByIndex(0); }
  // Both fail the consistency check when the entry is missing.
  TQelgTeleportItem& GetByIndex(int32_t Index) const;
  TQelgTeleportItem& GetById(int32_t MapId) const;
  // Creates or overwrites the target of that map. Map ids below 1 are refused: key 0 is the
  // escape target, which its own command sets.
  void AddTarget(int32_t MapId, int32_t X, int32_t Y, bool SwitchOn, int32_t SwitchId);
  // The other targets keep their keys; the escape target cannot be removed.
  void RemoveTarget(int32_t MapId);

 private:
  void EnsureEscapeEntry();
};

// Whether a teleport or an escape skill can be used from the menu now: the system state allows
// it, there is somewhere to go, and the party is not flying.
bool CanTeleportNow();
bool CanEscapeNow();

extern TQelgTeleport* GameTeleport;
