/*
 * Keeps the places that teleport and escape can lead to, and carries the party there. The list
 * always holds entry 0 for the escape target, restored after a reset or a load, and the menu
 * checks at the end rely on that. Targets are keyed by map id, so each map has at most one.
 */
#include "state/world/QGD_Teleport.h"

#include <algorithm>

#include "data/CommonUtils.h"
#include "data/QD_MapTree.h"
#include "state/QGD_System.h"
#include "state/world/QGD_Character.h"
#include "state/world/QGD_Map.h"

TQelgTeleport* GameTeleport = nullptr;

void TQelgTeleportItem::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  switch (id) {
    case 1:
      varData.SetInteger(&FMapId, 0);
      break;
    case 2:
      varData.SetInteger(&FTileX, 0);
      break;
    case 3:
      varData.SetInteger(&FTileY, 0);
      break;
    case 4:
      varData.SetBoolean(&FSwitchOn, 0);
      break;
    case 5:
      varData.SetInteger(&FSwitchId, 0);
      break;
    default:
      break;
  }
}

void TQelgTeleportItem::Clear() {
  FMapId = 0;
  FTileX = 0;
  FTileY = 0;
  FSwitchOn = 0;
  FSwitchId = 0;
}

void TQelgTeleportItem::TeleportParty() {
  if (GamePartyLink) {
    GamePartyLink->LeaveVehicle();
    // The id may name an area inside a map. The party cannot stand on an area, so its parent map
    // is used with the same coordinates.
    const TQelMapTreeItem& node = MapTree->Find(FMapId);
    TQelgCharacter& party = GamePartyLink->PartyCharacter();
    party.SetPosition(node.IsArea() ? node.FParent : FMapId, FTileX, FTileY);
    party.FDirection = kDirDown;
    party.FFacing = kDirDown;
  }
  // Before the refresh, so that event pages depending on this switch are chosen by its new value.
  if (FSwitchOn) GameSystem->SetSwitch(FSwitchId, 1);
  if (GameMap) GameMap->FEvents.RefreshPages();
}

void TQelgTeleport::Reset() {
  Clear();
  EnsureEscapeEntry();
}

void TQelgTeleport::LoadFromStream(TStream& Stream) {
  TCatalog::LoadFromStream(Stream);
  EnsureEscapeEntry();
}

void TQelgTeleport::EnsureEscapeEntry() {
  // A damaged save may hold keys below 0, which would sort before the escape target.
  std::erase_if(FItems, [](const auto& item) { return item->FID < 0; });
  // Leaves a loaded escape entry as it is and adds an empty one only when it is missing.
  GetOrAdd(0);
}

TQelgTeleportItem& TQelgTeleport::GetByIndex(int32_t Index) const {
  TQelgTeleportItem* item = Index >= 0 ? ItemAt(Index) : nullptr;
  if (!item) AssertionFailure("QGD_Teleport", 169);
  return *item;
}

TQelgTeleportItem& TQelgTeleport::GetById(int32_t MapId) const {
  TQelgTeleportItem* item = Find(MapId);
  if (!item) AssertionFailure("QGD_Teleport", 176);
  return *item;
}

void TQelgTeleport::AddTarget(int32_t MapId, int32_t X, int32_t Y, bool SwitchOn,
                              int32_t SwitchId) {
  if (MapId < 1) return;
  TQelgTeleportItem& item = *GetOrAdd(MapId);
  item.FMapId = MapId;
  item.FTileX = X;
  item.FTileY = Y;
  item.FSwitchOn = SwitchOn;
  item.FSwitchId = SwitchId;
}

void TQelgTeleport::RemoveTarget(int32_t MapId) {
  if (MapId < 1) return;
  // Not Delete: that renumbers the later entries, and the keys are map ids.
  std::erase_if(FItems, [MapId](const auto& item) { return item->FID == MapId; });
}

namespace {

bool partyFlying() {
  return GamePartyLink && GamePartyLink->PartyCharacter().FFlying;
}

}  // namespace

bool CanTeleportNow() {
  // The escape entry is always counted, so a count of 1 means there are no teleport targets.
  return GameSystem->FTeleportAllowed && GameTeleport->Count() > 1 && !partyFlying();
}

bool CanEscapeNow() {
  // The escape entry exists even when unset; its map id of 0, given by Clear, tells that there is
  // nowhere to escape to.
  return GameSystem->FEscapeAllowed && GameTeleport->GetEscapeTarget().FMapId > 0 && !partyFlying();
}
