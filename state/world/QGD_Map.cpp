/*
 * Holds the state of the map being played and answers for its scrolling, tiles, characters and
 * passability. Setup loads the party's map file, places the display, chooses the chipset and
 * builds the run-time events, in that order because the later steps read the loaded data. Chipset,
 * panorama and encounter steps have overrides here that win over the map file's values, and tile
 * ids pass through substitution tables before they are drawn or tested. The party, vehicles and
 * panorama are reached through global links that may be null. Characters are addressed in two
 * ways, by running index and by number.
 */
#include "state/world/QGD_Map.h"

#include <stdexcept>

#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "media/Rounding.h"
#include "state/world/QGD_Picture.h"
#include "state/world/QGD_Screen.h"

// The links start out null, so code here tests them before use or, as in Setup, first makes sure
// of the party through its map id.
TQelgMap* GameMap = nullptr;
TQelgPartyLink* GamePartyLink = nullptr;
std::array<TQelgCharacter*, kVehicleCount> GameVehicleLinks{};
TQelgPanoramaLink* GamePanoramaLink = nullptr;

namespace {

// Display positions and pans count 256 units to a tile, so the set-up pan is 2304 by 1792.
constexpr int32_t kTileUnits = 256;
// The party's pan after a map set-up: 9 tiles right and 7 down of the screen's corner.
constexpr int32_t kSetupPanX = 9 * kTileUnits;
constexpr int32_t kSetupPanY = 7 * kTileUnits;

// Lower autotile variants (id mod 50) that let a tile with bit 0x20 pass under an upper tile
// that defers to it.
constexpr std::array<uint8_t, 50> kVariantPasses = [] {
  // Built at compile time; the 13 listed variants hold 1 and the other entries 0.
  std::array<uint8_t, 50> table{};
  for (int variant : {20, 21, 22, 23, 33, 34, 35, 36, 37, 42, 43, 45, 46}) table[variant] = 1;
  return table;
}();

// These bits lie above the four direction bits, which fill 0x0F. The first is read from upper
// tiles, the second from lower ones.
constexpr uint8_t kPassDeferToLower = 0x10;
constexpr uint8_t kPassAutotileVariant = 0x20;

// Entry i holding i means that no tile is substituted. The 144 entries fit a byte.
std::array<uint8_t, TQelgMap::kTileTableSize> identityTable() {
  std::array<uint8_t, TQelgMap::kTileTableSize> table{};
  for (int32_t i = 0; i < TQelgMap::kTileTableSize; ++i) table[i] = static_cast<uint8_t>(i);
  return table;
}

// A tile id of the table's range goes through the table; every other id stays as it is.
int32_t substitute(int32_t tile, int32_t base, const std::array<uint8_t, 144>& table) {
  if (tile < base || tile >= base + TQelgMap::kTileTableSize) return tile;
  // With entry 5 set to 9, tile base + 5 becomes base + 9.
  return base + table[tile - base];
}

TQelgCharacter* partyCharacter() {
  return GamePartyLink ? &GamePartyLink->PartyCharacter() : nullptr;
}

// Answers 0, meaning no map, while no party is linked.
int32_t partyMapId() {
  const TQelgCharacter* party = partyCharacter();
  return party ? party->FMapId : 0;
}

}  // namespace

// Lets animations reach map characters by number. The character is looked up on each call instead
// of being kept, so a target that has left the map gives an empty point and ignores the flash.
class TQelgMap::TAnimationTargets : public TQelgAnimationTargets {
 public:
  explicit TAnimationTargets(const TQelgMap& map) : FMap(map) {}

  bool HasTarget(int32_t Target) const override {
    return FMap.FindCharacterByNumber(Target) != nullptr;
  }
  TPoint GetTargetScreenPosition(int32_t Target) const override {
    const TQelgCharacter* character = FMap.FindCharacterByNumber(Target);
    return character ? TPoint{character->GetScreenX(), character->GetScreenY()} : TPoint{};
  }
  void SetTargetFlash(int32_t Target, int32_t Red, int32_t Green, int32_t Blue, double Level,
                      int32_t Frames) override {
    if (TQelgCharacter* character = FMap.FindCharacterByNumber(Target))
      character->SetFlash(Red, Green, Blue, Level, Frames);
  }

 private:
  const TQelgMap& FMap;
};

// The link takes a raw pointer out of FAnimationTargets, so that member has to be built first;
// members are built in the order of their declaration, not of this list.
TQelgMap::TQelgMap()
    : FAnimationTargets(std::make_unique<TAnimationTargets>(*this)),
      FAnimationTargetsLink(GameAnimationTargets, FAnimationTargets.get()) {
  Clear();
}

TQelgMap::~TQelgMap() = default;

void TQelgMap::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  switch (id) {
    case 1:
      varData.SetInteger(&FDisplayX, 0);
      break;
    case 2:
      varData.SetInteger(&FDisplayY, 0);
      break;
    case 3:
      // The default is -1, since 0 is a possible override.
      varData.SetInteger(&FEncounterSteps, -1);
      break;
    case 5:
      varData.SetInteger(&FChipsetId, 0);
      break;
    case 11:
      varData.SetList(&FEvents);
      break;
    case 21:
      varData.SetFixed(&FLowerTileMap);
      break;
    case 22:
      varData.SetFixed(&FUpperTileMap);
      break;
    default:
      DescribePanorama(id, varData);
      break;
  }
}

// Puts back the values that mean "no override". FEvents and FChipset are left alone; Setup
// replaces them.
void TQelgMap::Clear() {
  FDisplayX = 0;
  FDisplayY = 0;
  FEncounterSteps = -1;
  FChipsetId = 0;
  FLowerTileMap = identityTable();
  FUpperTileMap = identityTable();
  ClearPanorama();
}

// The map file must be loaded before this runs: the display is fitted to its size, the chipset
// goes to its graphic, and the saved events look up its records.
void TQelgMap::LoadFromStream(TStream& stream) {
  TCatalogBaseItem::LoadFromStream(stream);
  // A damaged display position is brought back onto the map before anything scrolls from it.
  SetDisplayX(FDisplayX);
  SetDisplayY(FDisplayY);
  // The saved tile set override draws and passes as it did before the save.
  if (FChipsetId != 0) SetChipset(FChipsetId);
}

// Without ClearFirst the overrides and tile substitutions carry over into the newly loaded map.
void TQelgMap::Setup(bool ClearFirst) {
  if (ClearFirst) Clear();
  const int32_t mapId = partyMapId();
  // A missing party link also ends here, which is why GamePartyLink is used below without a test.
  if (mapId == 0) throw std::runtime_error("Invalid Map");
  // The events refer into the map file's records: none may outlive the old map.
  FEvents.Clear();
  FChipset = nullptr;
  CurrentMapData->LoadMap(mapId);
  CurrentMapData->FCharSetGraphic->FTransparent = 1;
  CurrentMapData->FChipSetGraphic->SetTransparent(true);

  TQelgCharacter& party = GamePartyLink->PartyCharacter();
  GamePartyLink->RefreshGraphic();
  GamePartyLink->SetPanX(kSetupPanX);
  GamePartyLink->SetPanY(kSetupPanY);
  // A party at column 20 gives 5120 - 2304 = 2816. At column 4 the result is -1280, which
  // SetDisplayX brings to 0 on a large map that does not loop.
  SetDisplayX(party.FX * kTileUnits - kSetupPanX);
  SetDisplayY(party.FY * kTileUnits - kSetupPanY);

  // The panorama takes its offsets from the display, so it comes after the display has been
  // placed.
  if (GamePanoramaLink) {
    GamePanoramaLink->Reload();
    GamePanoramaLink->SetX(FDisplayX);
    GamePanoramaLink->SetY(FDisplayY);
    GamePanoramaLink->FollowMap();
  }
  // An id of 0 selects the map's own chipset and still fills FChipset, which was set to null
  // above.
  SetChipset(FChipsetId);
  for (int32_t i = 0; i < CurrentMapData->FEvents.Count(); ++i)
    FEvents.GetOrAdd(CurrentMapData->FEvents.EventAt(i).FID);
}

// ---- display ----

int32_t TQelgMap::PlaceDisplay(int32_t Value, int32_t Tiles, bool Loops, int32_t ScreenSize) const {
  // The size is worked out in 64 bits so that a huge tile count cannot overflow.
  const int64_t size = int64_t{Tiles} * kTileUnits;
  // A looping map has no edge to stop at. On others the result stays between 0 and size -
  // ScreenSize, and a smaller map gets a negative position: 2560 units on a screen of 5120 give
  // -1280.
  if (Loops) return WrapInt(Value, size);
  // A map smaller than the screen stands still, centred.
  if (size < ScreenSize) return static_cast<int32_t>((size - ScreenSize) / 2);
  return ClampInt(Value, 0, static_cast<int32_t>(size - ScreenSize));
}

void TQelgMap::SetDisplayX(int32_t Value) {
  FDisplayX = PlaceDisplay(Value, GetWidth(), LoopsHorizontally(), kScreenWidth);
}

void TQelgMap::SetDisplayY(int32_t Value) {
  FDisplayY = PlaceDisplay(Value, GetHeight(), LoopsVertically(), kScreenHeight);
}

// False means that the display did not move, as at the map's edge; the panorama, pictures and
// weather then stay put too, so they do not drift from the map. The other three directions work
// alike.
bool TQelgMap::ScrollDown(int32_t Amount) {
  const int32_t old = FDisplayY;
  SetDisplayY(FDisplayY + Amount);
  if (FDisplayY == old) return false;
  if (GamePanoramaLink) GamePanoramaLink->ScrollDown(Amount);
  GamePicture->ShiftAllUp(Amount);
  GameScreen->ShiftWeatherUp(Amount);
  return true;
}

bool TQelgMap::ScrollLeft(int32_t Amount) {
  const int32_t old = FDisplayX;
  SetDisplayX(FDisplayX - Amount);
  if (FDisplayX == old) return false;
  if (GamePanoramaLink) GamePanoramaLink->ScrollLeft(Amount);
  // Pictures and weather shift against the display: when the view goes left, they go right.
  GamePicture->ShiftAllRight(Amount);
  GameScreen->ShiftWeatherRight(Amount);
  return true;
}

bool TQelgMap::ScrollRight(int32_t Amount) {
  const int32_t old = FDisplayX;
  SetDisplayX(FDisplayX + Amount);
  if (FDisplayX == old) return false;
  if (GamePanoramaLink) GamePanoramaLink->ScrollRight(Amount);
  GamePicture->ShiftAllLeft(Amount);
  GameScreen->ShiftWeatherLeft(Amount);
  return true;
}

bool TQelgMap::ScrollUp(int32_t Amount) {
  const int32_t old = FDisplayY;
  SetDisplayY(FDisplayY - Amount);
  if (FDisplayY == old) return false;
  if (GamePanoramaLink) GamePanoramaLink->ScrollUp(Amount);
  GamePicture->ShiftAllDown(Amount);
  GameScreen->ShiftWeatherDown(Amount);
  return true;
}

// ---- overrides ----

int32_t TQelgMap::GetEncounterSteps() const {
  if (FEncounterSteps != -1) return FEncounterSteps;
  return MapTree->Find(partyMapId()).FEncounterSteps;
}

bool TQelgMap::HasPanorama() const {
  return !FPanoramaName.empty() || CurrentMapData->FUsePanorama;
}

// The name decides for the whole set. While the override name is empty, the loop and scroll
// settings come from the map file too, whatever this object holds in those fields.
const TQelPanoramaSettings& TQelgMap::PanoramaInForce() const {
  if (FPanoramaName.empty()) return *CurrentMapData;
  return *this;
}

std::string TQelgMap::GetPanoramaName() const {
  return PanoramaInForce().FPanoramaName;
}

void TQelgMap::SetPanoramaName(const std::string& Name) {
  // Compared before the assignment, because GetPanoramaName would otherwise read the new name. An
  // override equal to the name in force causes no reload.
  const bool changed = GetPanoramaName() != Name;
  FPanoramaName = Name;
  if (!changed || !GamePanoramaLink) return;
  GamePanoramaLink->Reload();
  // The offsets wrap to the new picture's size.
  GamePanoramaLink->SetX(GamePanoramaLink->GetX());
  GamePanoramaLink->SetY(GamePanoramaLink->GetY());
}

bool TQelgMap::GetPanoramaHLoop() const {
  return PanoramaInForce().FPanoramaHLoop;
}

bool TQelgMap::GetPanoramaVLoop() const {
  return PanoramaInForce().FPanoramaVLoop;
}

bool TQelgMap::GetPanoramaHAutoScroll() const {
  return PanoramaInForce().FPanoramaHAutoScroll;
}

int32_t TQelgMap::GetPanoramaHSpeed() const {
  return PanoramaInForce().FPanoramaHSpeed;
}

bool TQelgMap::GetPanoramaVAutoScroll() const {
  return PanoramaInForce().FPanoramaVAutoScroll;
}

int32_t TQelgMap::GetPanoramaVSpeed() const {
  return PanoramaInForce().FPanoramaVSpeed;
}

int32_t TQelgMap::GetChipsetId() const {
  return FChipsetId != 0 ? FChipsetId : CurrentMapData->FChipSetId;
}

void TQelgMap::SetChipset(int32_t Id) {
  // Stored first because GetChipsetId reads it. The raw id is kept, so 0 goes on meaning the map's
  // own chipset.
  FChipsetId = Id;
  FChipset = &DbChipSet->GetByID(GetChipsetId());
  CurrentMapData->FChipSetGraphic->SetChipSet(FChipset);
}

TQelChipSetGraphic& TQelgMap::GetChipsetGraphic() const {
  return *CurrentMapData->FChipSetGraphic;
}

TQelCharSetGraphic& TQelgMap::GetCharsetGraphic() const {
  return *CurrentMapData->FCharSetGraphic;
}

// ---- geometry ----

bool TQelgMap::LoopsHorizontally() const {
  return CurrentMapData->LoopsHorizontally();
}

bool TQelgMap::LoopsVertically() const {
  return CurrentMapData->LoopsVertically();
}

int32_t TQelgMap::GetWidth() const {
  return CurrentMapData->FWidth;
}

int32_t TQelgMap::GetHeight() const {
  return CurrentMapData->FHeight;
}

// On a looping axis every coordinate is valid; callers bring it into range with WrapX or WrapY.
bool TQelgMap::IsValid(int32_t X, int32_t Y) const {
  return (LoopsHorizontally() || (X >= 0 && X < GetWidth())) &&
         (LoopsVertically() || (Y >= 0 && Y < GetHeight()));
}

int32_t TQelgMap::WrapX(int32_t X) const {
  // The size test avoids wrapping by zero. On a looping map 20 tiles wide, column 20 becomes 0;
  // without a loop the value comes back unchanged, even outside the map.
  return LoopsHorizontally() && GetWidth() > 0 ? WrapInt(X, GetWidth()) : X;
}

int32_t TQelgMap::WrapY(int32_t Y) const {
  return LoopsVertically() && GetHeight() > 0 ? WrapInt(Y, GetHeight()) : Y;
}

// ---- tiles ----

int32_t TQelgMap::GetLowerTile(int32_t X, int32_t Y) const {
  return substitute(CurrentMapData->FLowerLayer.GetTile(X, Y), kLowerTileBase, FLowerTileMap);
}

int32_t TQelgMap::GetUpperTile(int32_t X, int32_t Y) const {
  return substitute(CurrentMapData->FUpperLayer.GetTile(X, Y), kUpperTileBase, FUpperTileMap);
}

void TQelgMap::SubstituteTile(int32_t Layer, int32_t OldIndex, int32_t NewIndex) {
  // A new index beyond the tiles would send the table out of its range.
  if (NewIndex < 0 || NewIndex >= kTileTableSize) return;
  std::array<uint8_t, kTileTableSize>* table = Layer == 0   ? &FLowerTileMap
                                               : Layer == 1 ? &FUpperTileMap
                                                            : nullptr;
  if (!table) return;
  // The search goes by what an entry shows now, not by its place. After 3 becomes 7, a change of 7
  // to 9 turns both 3 and 7 into 9.
  for (uint8_t& entry : *table)
    if (entry == OldIndex) entry = static_cast<uint8_t>(NewIndex);
}

// ---- events and characters ----

int32_t TQelgMap::GetEventIdAt(int32_t X, int32_t Y) const {
  // Goes by position alone; where events share a tile, the last in the list wins. 0 means none.
  for (int32_t i = FEvents.Count() - 1; i >= 0; --i) {
    const TQelgEventItem& event = *FEvents.ItemAt(i);
    if (event.FX == X && event.FY == Y) return event.FID;
  }
  return 0;
}

// Finds a solid event that looks like an upper tile: without a sprite name, FSpriteIndex is the
// tile's index. The loop runs to the end, so the last match wins, and 0 means none. IgnoreId
// leaves one event out of the search.
int32_t TQelgMap::GetTileEventAt(int32_t X, int32_t Y, int32_t IgnoreId) const {
  int32_t tile = 0;
  for (const auto& item : FEvents.FItems) {
    const auto& event = static_cast<const TQelgEventItem&>(*item);
    // An erased event is gone from the map: it no longer decides the passage.
    if (event.FX == X && event.FY == Y && event.FActive && !event.FThroughNow &&
        event.FLayer == 0 && event.FSpriteName.empty() && event.FID != IgnoreId)
      tile = kUpperTileBase + event.FSpriteIndex;
  }
  return tile;
}

// Tells whether the vehicle is on the party's map. The test for 0 keeps a vehicle on no map from
// matching a party on no map.
bool TQelgMap::PartyOnMap(const TQelgCharacter* Vehicle) const {
  return Vehicle && GamePartyLink && Vehicle->FMapId != 0 && Vehicle->FMapId == partyMapId();
}

// Must count the same characters that GetCharacter hands out, so a change to one needs the other.
int32_t TQelgMap::GetCharacterCount() const {
  int32_t count = FEvents.Count() + (GamePartyLink ? 1 : 0);
  for (const TQelgCharacter* vehicle : GameVehicleLinks) count += PartyOnMap(vehicle) ? 1 : 0;
  return count;
}

TQelgCharacter* TQelgMap::GetCharacter(int32_t Index) const {
  if (Index < 0) return nullptr;
  if (Index < FEvents.Count()) return FEvents.ItemAt(Index);
  Index -= FEvents.Count();
  if (!GamePartyLink) return nullptr;
  if (Index == 0) return partyCharacter();
  for (TQelgCharacter* vehicle : GameVehicleLinks) {
    // Absent vehicles take no index. With 5 events and one vehicle present, index 5 is the party
    // and 6 the vehicle, whichever one it is.
    if (!PartyOnMap(vehicle)) continue;
    if (--Index == 0) return vehicle;
  }
  return nullptr;
}

// The party and vehicles have reserved numbers; other numbers are looked up as event ids. A
// vehicle on another map gives null, as GetCharacter leaves it out too.
TQelgCharacter* TQelgMap::FindCharacterByNumber(int32_t Number) const {
  if (Number == kCharacterParty) return partyCharacter();
  if (Number >= kCharacterBoat && Number <= kCharacterAirship) {
    TQelgCharacter* vehicle = GameVehicleLinks[static_cast<size_t>(Number - kCharacterBoat)];
    return PartyOnMap(vehicle) ? vehicle : nullptr;
  }
  return FEvents.Find(Number);
}

// ---- passability ----

namespace {

int32_t lowerPass(const TQelChipSetItem* chipset, int32_t tile) {
  // No chipset or a tile outside the range gives 0, which has no direction bit and so blocks the
  // step.
  if (!chipset || tile < 0 || tile >= TQelgMap::kLowerTileBase + TQelgMap::kTileTableSize) return 0;
  return chipset->LowerPassOfTile(tile);
}

int32_t upperPass(const TQelChipSetItem* chipset, int32_t tile) {
  if (!chipset || tile < TQelgMap::kUpperTileBase ||
      tile >= TQelgMap::kUpperTileBase + TQelgMap::kTileTableSize)
    return 0;
  return chipset->UpperPassAt(tile - TQelgMap::kUpperTileBase);
}

}  // namespace

bool TQelgMap::CanPass(int32_t X, int32_t Y, int32_t Direction, int32_t IgnoreId) const {
  // Direction is a TQelgPassBit, not a move direction: up is 3 here but 0 there.
  if (Direction < kPassDown || Direction > kPassAny) return false;
  const int32_t lower = GetLowerTile(X, Y);
  int32_t upper = GetUpperTile(X, Y);
  const int32_t tileEvent = GetTileEventAt(X, Y, IgnoreId);
  // A tile event stands in for the upper tile, unless its own tile defers downward; then the map's
  // upper tile still counts.
  if (tileEvent > 0 && !(upperPass(FChipset, tileEvent) & kPassDeferToLower)) upper = tileEvent;
  const int32_t lowerBits = lowerPass(FChipset, lower);
  const int32_t upperBits = upperPass(FChipset, upper);
  // Left (1) gives mask 2. kPassAny gives 0x0F, which is met by one open direction.
  const int32_t mask = Direction == kPassAny ? 0x0F : 1 << Direction;
  // The upper tile is asked first: it can refuse outright or, without the defer bit, allow the
  // step regardless of the lower tile.
  if (!(upperBits & mask)) return false;
  if (!(upperBits & kPassDeferToLower)) return true;
  if (lowerBits & mask) return true;
  // A last chance for autotiles whose direction bit is closed: tile 120 is variant 20, which the
  // table lets through if the tile has bit 0x20, while tile 110 is variant 10 and stays blocked.
  return (lowerBits & kPassAutotileVariant) && lower >= 0 && kVariantPasses[lower % 50];
}
