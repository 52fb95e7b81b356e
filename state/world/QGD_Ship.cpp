/*
 * Gives the boat, ship and airship their start place, look, passage rules and drawing on top of
 * the general map character. Clear and loading both end in RefreshGraphic, which turns the
 * override or the database's choice into the sprite that drawing uses. CanMove joins the map
 * limits, other characters, terrain and upper tiles into one answer, with fewer tests for the
 * airship. While flying, the vehicle is drawn by its own path, with a shadow and a height taken
 * from the rise and landing counters.
 */
#include "state/world/QGD_Ship.h"

#include <cmath>

#include "data/CommonUtils.h"
#include "data/QD_ChipSet.h"
#include "data/QD_Ground.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "data/QD_System.h"
#include "state/QGD_System.h"
#include "state/world/QGD_Map.h"
#include "state/world/QGD_Screen.h"

TQelgShip* GameBoat = nullptr;
TQelgShip* GameShip = nullptr;
TQelgShip* GameAirship = nullptr;

namespace {

// The upper tile's passability bit that lets a boat or ship float there.
constexpr int32_t kPassDeferToLower = 0x10;

// May be null. IsOnScreen then answers false, and CollidesWith simply finds no party to exempt.
TQelgCharacter* partyCharacter() {
  return GamePartyLink ? &GamePartyLink->PartyCharacter() : nullptr;
}

// A tile outside the upper table, or a map without a chipset, has no bits set, so DeckLets refuses
// it.
int32_t upperPass(int32_t tile) {
  if (!GameMap->FChipset || tile < TQelgMap::kUpperTileBase ||
      tile >= TQelgMap::kUpperTileBase + TQelgMap::kTileTableSize)
    return 0;
  return GameMap->FChipset->UpperPassOfTile(tile);
}

}  // namespace

// The kind has to be set before Clear, which chooses place, speed and look by it. DbSystem must
// already be there, since the look is read from it.
TQelgShip::TQelgShip(int32_t Kind) : TQelgCharacter(0), FKind(Kind) {
  if (FKind < kVehicleBoat || FKind > kVehicleAirship) AssertionFailure("QGD_Ship", __LINE__);
  Clear();
}

void TQelgShip::DescribeField(int32_t id, TCatalogVarData& varData, bool reading) {
  switch (id) {
    case 101:
      // The kind is read back from the save as well, which is why the switches on it all have a
      // default branch.
      varData.SetInteger(&FKind, 0);
      break;
    case 106:
      varData.SetInteger(&FRiseCounter, 0);
      break;
    case 107:
      varData.SetInteger(&FLandCounter, 0);
      break;
    case 111:
      varData.SetString(&FGraphicName, true);
      break;
    case 112:
      varData.SetInteger(&FGraphicIndex, 0);
      break;
    default:
      TQelgCharacter::DescribeField(id, varData, reading);
      break;
  }
}

void TQelgShip::Clear() {
  TQelgCharacter::Clear();
  // Without a map tree, or with none set in it, the vehicle stands on no map.
  if (MapTree && MapTree->FStartPosition) {
    const TQelMapStartPosition& start = *MapTree->FStartPosition;
    switch (FKind) {
      case kVehicleBoat:
        SetPosition(start.FBoatMap, start.FBoatX, start.FBoatY);
        break;
      case kVehicleShip:
        SetPosition(start.FShipMap, start.FShipX, start.FShipY);
        break;
      default:
        SetPosition(start.FAirshipMap, start.FAirshipX, start.FAirshipY);
        break;
    }
  }
  FSpeed = FKind == kVehicleAirship ? 5 : 4;
  FaceLeft();
  FRiseCounter = FLandCounter = 0;
  // The override must go before RefreshGraphic, which would otherwise bring the old look back.
  FGraphicName.clear();
  FGraphicIndex = 0;
  RefreshGraphic();
}

void TQelgShip::LoadFromStream(TStream& stream) {
  TQelgCharacter::LoadFromStream(stream);
  // The sprite is worked out afresh from the loaded override or, without one, from the present
  // database.
  RefreshGraphic();
}

// ---- look ----

std::string TQelgShip::DatabaseGraphicName() const {
  switch (FKind) {
    case kVehicleBoat:
      return DbSystem->FBoatName;
    case kVehicleShip:
      return DbSystem->FShipName;
    case kVehicleAirship:
      return DbSystem->FAirshipName;
    default:
      return {};
  }
}

int32_t TQelgShip::DatabaseGraphicIndex() const {
  switch (FKind) {
    case kVehicleBoat:
      return DbSystem->FBoatIndex;
    case kVehicleShip:
      return DbSystem->FShipIndex;
    case kVehicleAirship:
      return DbSystem->FAirshipIndex;
    default:
      return 0;
  }
}

std::string TQelgShip::GetGraphicName() const {
  return FGraphicName.empty() ? DatabaseGraphicName() : FGraphicName;
}

// The name decides for the index too, because 0 is a valid index and cannot mark a missing
// override. With an empty name, a stored index of 3 is ignored.
int32_t TQelgShip::GetGraphicIndex() const {
  return FGraphicName.empty() ? DatabaseGraphicIndex() : FGraphicIndex;
}

// Stores the choice only; the sprite on the map changes at the next RefreshGraphic. An empty name
// amounts to no override.
void TQelgShip::SetGraphicOverride(const std::string& Name, int32_t Index) {
  FGraphicName = Name;
  FGraphicIndex = Index;
  // The database's own look is no override: a later change of the database shows through.
  if (Name == DatabaseGraphicName() && Index == DatabaseGraphicIndex()) {
    FGraphicName.clear();
    FGraphicIndex = 0;
  }
}

void TQelgShip::RefreshGraphic() {
  const std::string name = GetGraphicName();
  // The map state may not exist yet: the sprite cache belongs to the map file.
  if (!name.empty()) CurrentMapData->FCharSetGraphic->Load(name);
  FSpriteName = name;
  FSpriteIndex = GetGraphicIndex();
}

void TQelgShip::FaceLeft() {
  FDirection = FFacing = kDirLeft;
}

TQelMusic& TQelgShip::GetMusic() const {
  switch (FKind) {
    case kVehicleBoat:
      return GameSystem->GetVehicle1Music();
    case kVehicleShip:
      return GameSystem->GetVehicle2Music();
    default:
      return GameSystem->GetVehicle3Music();
  }
}

// The vehicle is marked as updated, so its animation is advanced here. Dropping its move route
// leaves the party alone to decide where it goes.
void TQelgShip::PlaceAtParty(TQelgCharacter& Party) {
  FUpdated = 1;
  FMapId = Party.FMapId;
  FX = Party.FX;
  FY = Party.FY;
  FDirection = Party.FDirection;
  FFacing = Party.FFacing;
  FStepProgress = Party.FStepProgress;
  UpdateAnimation();
  CancelMoveRoute();
}

// ---- moving ----

bool TQelgShip::IsOnScreen() {
  const TQelgCharacter* party = partyCharacter();
  // A vehicle may stand on another map, where its coordinates say nothing about the present view,
  // so the maps are compared first.
  return party && FMapId == party->FMapId && TQelgCharacter::IsOnScreen();
}

bool TQelgShip::CollidesWith(TQelgCharacter& Other, bool AlsoSameLevel) {
  // The party shares the vehicle's tile while riding, so it must never block the vehicle.
  if (&Other == partyCharacter()) return false;
  return TQelgCharacter::CollidesWith(Other, AlsoSameLevel);
}

// Goes from the lower tile to its terrain number and on to the database entry, whose flag for this
// kind decides. A gap anywhere on that way counts as impassable.
bool TQelgShip::TerrainLets(int32_t X, int32_t Y) const {
  const int32_t tile = GameMap->GetLowerTile(X, Y);
  if (tile < 0 || !GameMap->FChipset) return false;
  const TQelGroundItem* terrain = DbGround->Find(GameMap->FChipset->TerrainOfTile(tile));
  if (!terrain) return false;
  switch (FKind) {
    case kVehicleBoat:
      return terrain->FBoatPass != 0;
    case kVehicleShip:
      return terrain->FShipPass != 0;
    case kVehicleAirship:
      return terrain->FAirshipPass != 0;
    default:
      return false;
  }
}

bool TQelgShip::DeckLets(int32_t X, int32_t Y) const {
  int32_t upper = GameMap->GetUpperTile(X, Y);
  const int32_t tileEvent = GameMap->GetTileEventAt(X, Y, FID);
  // A tile event takes the place of the map's upper tile only when it lacks the bit, so both must
  // have it. With 0x10 on the map tile and 0x0F on the event, the event decides and the way is
  // closed.
  if (tileEvent > 0 && !(upperPass(tileEvent) & kPassDeferToLower)) upper = tileEvent;
  return (upperPass(upper) & kPassDeferToLower) != 0;
}

bool TQelgShip::CanMove(int32_t, int32_t, int32_t ToX, int32_t ToY) {
  if (!GameMap->IsValid(ToX, ToY)) return false;
  // Passing through skips characters, terrain and upper tiles, but not the limits of the map
  // tested before it.
  if (FThroughNow) return true;
  // On a looping map the target may lie past the edge. It is wrapped before the comparisons below,
  // since characters are matched by exact coordinates.
  ToX = GameMap->WrapX(ToX);
  ToY = GameMap->WrapY(ToY);
  if (FKind != kVehicleAirship) {
    const int32_t count = GameMap->GetCharacterCount();
    for (int32_t i = 0; i < count; ++i) {
      TQelgCharacter* other = GameMap->GetCharacter(i);
      if (!other || other == this || other->FX != ToX || other->FY != ToY) continue;
      // The other character may still have to move this frame. It is updated first and its place
      // compared again, so one that steps off the tile no longer blocks it.
      other->Update();
      if (other->FX == ToX && other->FY == ToY && CollidesWith(*other, false)) return false;
    }
  }
  // The airship skips characters and upper tiles but still needs terrain that lets it pass.
  if (!TerrainLets(ToX, ToY)) return false;
  return FKind == kVehicleAirship || DeckLets(ToX, ToY);
}

void TQelgShip::UpdateSelf() {
  ExecuteMoveRoute(FMoveRoute, FRouteIndex, true);
}

void TQelgShip::UpdateAnimation() {
  // A grounded airship holds its middle frame, with the count at 0 so that its animation starts
  // evenly on take-off.
  if (FKind == kVehicleAirship && !FFlying) {
    FFrame = 1;
    FAnimationCount = 0;
    return;
  }
  ++FAnimationCount;
  // The count has just been raised, so the frame changes on every 12th call while FStopCount is 0
  // and on every 16th while it is above. A full round of four frames takes 48 or 64 calls.
  if ((FStopCount == 0 && FAnimationCount > 11) || (FStopCount > 0 && FAnimationCount > 15)) {
    FFrame = (FFrame + 1) % 4;
    FAnimationCount = 0;
  }
  // Comes last so that a jump overrides whatever frame was chosen above.
  if (FJumping) {
    FFrame = 1;
    FAnimationCount = 0;
  }
}

// ---- drawing ----

void TQelgShip::Draw(TCaldraBoard& Board) {
  if (FFlying) {
    DrawFlying(Board);
  } else {
    TQelgCharacter::Draw(Board);
  }
}

void TQelgShip::DrawFlying(TCaldraBoard& Board) {
  const int32_t x = GetScreenX();
  int32_t y = GetScreenY() - GetJumpHeight();
  // The shadow darkens as the airship climbs and fades as it comes down.
  const int32_t height = FLandCounter <= 0 ? kAltitudeFull - FRiseCounter : FLandCounter;
  GameSystem->FSystemGraphic->DrawShadow(Board, x - 8, y - 16, height);
  // Only after the shadow is drawn, so the shadow stays on the ground and the sprite covers it.
  y -= height / 16;
  if (FSpriteName.empty()) return;
  TQelCharSetGraphic& cache = GameMap->GetCharsetGraphic();
  int index = cache.IndexOf(FSpriteName);
  if (index < 0) index = cache.Load(FSpriteName);
  TCaldraSheet& sheet = cache.GetSheet(index);
  // The cached sheet can serve other characters too, so tone and flash are set again just before
  // drawing.
  sheet.FColorControl2->SetAll(GameScreen->GetToneRed(), GameScreen->GetToneGreen(),
                               GameScreen->GetToneBlue(), GameScreen->GetToneSaturation(),
                               GameScreen->FFlashRed, GameScreen->FFlashGreen,
                               GameScreen->FFlashBlue, GameScreen->GetFlashLevel(), true);
  cache.FTransparencyLevel = FTransparency;
  cache.Draw(Board, x, y, index, FSpriteIndex, FFacing, FFrame, GetTerrainDrawMode());
}
