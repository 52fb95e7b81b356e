/*
 * Moves the party over the map and turns each frame's input into walking, event starts, random
 * battles, vehicle rides, menu requests and camera pans. The frame enters at Update, which runs
 * the base character's update, completes boarding or leaving once the step has ended, carries the
 * vehicle along and then pans the camera. UpdateSelf takes the player's input, and its early
 * returns set the priority: airship altitude, running script, battle, menu, events, walking,
 * action key. A vehicle ride is held in FVehicle, FAboard, FBoarding, FLeaving and the airship's
 * two counters, which have to change together. FPanX and FPanY hold the party's distance from the
 * display's left and top edges, so scrolling the map right makes FPanX smaller.
 */
#include "state/world/QGD_Party.h"
#include "state/RunFlags.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "data/QD_ChipSet.h"
#include "data/QD_Ground.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "data/QD_MonGroup.h"
#include "data/QD_System.h"
#include "media/MultiInput.h"
#include "media/Rounding.h"
#include "state/QGD_System.h"
#include "state/Random.h"
#include "state/SceneServices.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/actors/QGD_Player.h"
#include "state/script/QGD_CommonEvent.h"
#include "state/script/QGD_Scripter.h"
#include "state/world/QGD_Event.h"
#include "state/world/QGD_Screen.h"
#include "state/world/QGD_Ship.h"

TQelgParty* GameParty = nullptr;

namespace {

constexpr int32_t kTileUnits = 256;
constexpr int32_t kDefaultPanSpeed = 16;
constexpr int32_t kDefaultWalkingSpeed = 4;
// The action key reaches across at most this many tiles, counters included.
constexpr int32_t kReachTiles = 4;
constexpr int32_t kPassCounter = 0x40;
constexpr int32_t kPassSides = 0x0F;
// Display units per frame for speeds 1 to 6. At 256 units a tile, speed 1 needs 64 frames for one
// tile and speed 6 needs 2.
constexpr std::array<int32_t, 6> kPanSteps{4, 8, 16, 32, 64, 128};

// The passability bit of a tile's side that faces the given direction, and of the opposite side.
int32_t sideToward(int32_t direction) {
  // Indexed by direction in the order up, right, down, left. A diagonal would read past the end,
  // which is why BoardOrLeaveVehicle turns away anything above kDirLeft before these tables are
  // used.
  static constexpr std::array<int32_t, 4> kSide{kPassUp, kPassRight, kPassDown, kPassLeft};
  return kSide[static_cast<size_t>(direction)];
}

int32_t sideFacing(int32_t direction) {
  // The same order with opposite sides: walking up enters the next tile through its lower side.
  static constexpr std::array<int32_t, 4> kSide{kPassDown, kPassLeft, kPassUp, kPassRight};
  return kSide[static_cast<size_t>(direction)];
}

const TQelGroundItem* terrainAt(const TQelgCharacter& character) {
  // May be null when the database has no such terrain, so the callers test the result.
  return DbGround->Find(character.GetTerrainId());
}

bool controlHeldInTestPlay() {
  return TestPlayMode && (GameInput->FHeld & kButtonControl) != 0;
}

// A looping axis measures the short way round: within minus half up to below half its size.
int32_t shortestOffset(int32_t offset, bool loops, int32_t tiles) {
  const int32_t size = tiles * kTileUnits;
  if (!loops || size <= 0) return offset;
  // On a looping axis of 40 tiles the size is 10240. A party that has just crossed from tile 39 to
  // tile 0 can give an offset of -9984, which wraps to 256: one tile onward instead of 39 tiles
  // back.
  int32_t rest = WrapInt(offset, size);
  if (rest >= size / 2) rest -= size;
  return rest;
}

bool anyEventStartPending() {
  for (int32_t i = 0; i < GameMap->FEvents.Count(); ++i)
    if (GameMap->FEvents.ItemAt(i)->FStartPending) return true;
  return false;
}

bool anyCommonEventReady() {
  for (int32_t i = 0; i < GameCommonEvent->Count(); ++i)
    if (GameCommonEvent->ItemAt(i)->IsAutorunReady()) return true;
  return false;
}

bool eventWithPageAt(int32_t x, int32_t y, bool heroLevelOnly) {
  for (int32_t i = 0; i < GameMap->FEvents.Count(); ++i) {
    const TQelgEventItem& event = *GameMap->FEvents.ItemAt(i);
    // Events that are inactive or have no page in force do not count. With heroLevelOnly, events
    // below or above the characters are passed over as well.
    if (event.FActive && event.FPage && event.FX == x && event.FY == y &&
        (!heroLevelOnly || event.FLayer == 1))
      return true;
  }
  return false;
}

void playMusicBeforeVehicle() {
  // Without a fade-in the remembered music is back at full volume as soon as the ride ends.
  GameSystem->FMusicBeforeVehicle.FFadeIn = 0;
  GameSystem->PlayMusic(GameSystem->FMusicBeforeVehicle, false);
}

bool vehicleStandsAt(const TQelgShip* vehicle, int32_t mapId, int32_t x, int32_t y) {
  // A vehicle that does not exist stands nowhere, so callers can pass the global pointers
  // untested.
  return vehicle && vehicle->FMapId == mapId && vehicle->FX == x && vehicle->FY == y;
}

}  // namespace

double EncounterChance(int32_t Rate, int64_t Sum, int64_t Steps) {
  // Guards the divisions below; 0 steps means no encounters.
  if (Steps == 0) return 0;
  const double n = static_cast<double>(Steps);
  double factor;
  // The factor grows with the rates summed since the last encounter, measured against the step
  // setting. With Rate 100 and Steps 25, a Sum of 400 is below 500 and gives 1 / 25 / 2 = 0.02, so
  // the chance is 0.02. At a Sum of 500 the next band applies and the chance is about 0.027.
  if (Sum < 20 * Steps) {
    factor = 1 / n / 2;
  } else if (Sum < 50 * Steps) {
    factor = 1 / n / 1.5;
  } else if (Sum < 100 * Steps) {
    factor = 1 / n / 1.2;
  } else if (Sum < 200 * Steps) {
    factor = 1.2 / n;
  } else {
    factor = 1.5 / n;
  }
  return Rate * factor / 100;
}

int32_t PanSpeedTable(int32_t Speed) {
  // Speeds outside 1 to 6 take the nearest end: 0 gives 4 and 9 gives 128.
  return kPanSteps[static_cast<size_t>(std::clamp(Speed, 1, 6) - 1)];
}

TQelgParty::TQelgParty() : TQelgCharacter(0) {
  TQelgParty::Clear();
}

void TQelgParty::DescribeField(int32_t id, TCatalogVarData& varData, bool reading) {
  // The defaults given here match the values set in Clear; change both together. Ids not listed
  // belong to the base character.
  switch (id) {
    case 101:
      return varData.SetBoolean(&FBoarding, 0);
    case 102:
      return varData.SetBoolean(&FAboard, 0);
    case 103:
      return varData.SetInteger(&FVehicle, 0);
    case 104:
      return varData.SetBoolean(&FLeaving, 0);
    case 105:
      return varData.SetInteger(&FWalkingSpeed, kDefaultWalkingSpeed);
    case 108:
      return varData.SetBoolean(&FMenuRequest, 0);
    case 111:
      return varData.SetBoolean(&FCameraFollows, 1);
    case 112:
      return varData.SetInteger(&FPanX, kHomePanX);
    case 113:
      return varData.SetInteger(&FPanY, kHomePanY);
    case 114:
      return varData.SetInteger(&FPanTargetX, kHomePanX);
    case 115:
      return varData.SetInteger(&FPanTargetY, kHomePanY);
    case 121:
      return varData.SetInteger(&FPanSpeed, kDefaultPanSpeed);
    case 124:
      return varData.SetInteger(&FEncounterSum, 0);
    case 125:
      return varData.SetBoolean(&FEncounterPending, 0);
    case 131:
      return varData.SetInteger(&FMapSaveCount, 0);
    case 132:
      return varData.SetInteger(&FDatabaseSaveCount, 0);
    default:
      return TQelgCharacter::DescribeField(id, varData, reading);
  }
}

void TQelgParty::Clear() {
  TQelgCharacter::Clear();
  FSpeed = FWalkingSpeed = kDefaultWalkingSpeed;
  FBoarding = FAboard = FLeaving = 0;
  FVehicle = kVehicleNone;
  FMenuRequest = 0;
  FCameraFollows = 1;
  FPanX = FPanTargetX = kHomePanX;
  FPanY = FPanTargetY = kHomePanY;
  FPanSpeed = kDefaultPanSpeed;
  FEncounterSum = 0;
  FEncounterPending = 0;
  FMapSaveCount = FDatabaseSaveCount = 0;
}

void TQelgParty::LoadFromStream(TStream& stream) {
  TQelgCharacter::LoadFromStream(stream);
  // The map's set-up puts the camera home; a pan saved under way goes on from where it was.
  const std::array<int32_t, 4> pan{FPanX, FPanY, FPanTargetX, FPanTargetY};
  // Setup loads the map the party is on, so the base must have read the map id first.
  GameMap->Setup(true);
  FPanX = pan[0];
  FPanY = pan[1];
  FPanTargetX = pan[2];
  FPanTargetY = pan[3];
}

void TQelgParty::SaveToStream(TStream& stream) {
  // Both counts are taken before the base writes the fields, so the record holds the state of the
  // map file and database at the moment of saving.
  FMapSaveCount = CurrentMapData->FSaveCount;
  FDatabaseSaveCount = DbSystem->FSaveCount;
  TQelgCharacter::SaveToStream(stream);
}

// ---- look ----

void TQelgParty::RefreshGraphic() {
  // The fields are set directly and not through SetGraphic, which would hand the leader's sprite
  // to the vehicle during a ride.
  if (!GamePlayer || !GamePartyInfo) return;
  TQelgPlayerItem* leader = GamePartyInfo->GetMember(0);
  if (!leader) {
    FSpriteName.clear();
    FSpriteIndex = 0;
    FTransparency = 0;
    return;
  }
  const std::string name = leader->GetGraphicName();
  // The picture is loaded into the current map's character graphics, so after a map change this
  // has to run once the new map is in place.
  if (!name.empty()) CurrentMapData->FCharSetGraphic->Load(name);
  FSpriteName = name;
  FSpriteIndex = leader->GetGraphicIndex();
  FTransparency = leader->GetGraphicTransparency();
}

void TQelgParty::SetGraphic(const std::string& Name, int32_t Index) {
  // During a ride, the boarding step included, a graphic change goes to the vehicle and leaves the
  // party's own sprite alone.
  if (TQelgShip* vehicle = GetVehicle()) return vehicle->SetGraphic(Name, Index);
  TQelgCharacter::SetGraphic(Name, Index);
}

void TQelgParty::ResetAnimation() {
  FFrame = 1;
  FAnimationCount = 0;
}

void TQelgParty::Draw(TCaldraBoard& Board) {
  // FAboard is set when the boarding step has ended, so the party stays visible while it steps
  // onto a boat.
  if (!FAboard && !FHidden) TQelgCharacter::Draw(Board);
}

// ---- moving ----

TQelgShip* TQelgParty::GetVehicle() const {
  // Goes by FVehicle and not by FAboard, so it already answers during the boarding step. The
  // result is also null when the chosen vehicle does not exist.
  switch (FVehicle) {
    case kVehicleBoat:
      return GameBoat;
    case kVehicleShip:
      return GameShip;
    case kVehicleAirship:
      return GameAirship;
    default:
      return nullptr;
  }
}

bool TQelgParty::IsChangingVehicle() const {
  return FBoarding || FLeaving || (GameAirship && GameAirship->IsChangingAltitude());
}

bool TQelgParty::CollidesWith(TQelgCharacter& Other, bool AlsoSameLevel) {
  // The airship never blocks the party, which has to be able to walk onto its tile to board it.
  if (&Other == GameAirship) return false;
  return TQelgCharacter::CollidesWith(Other, AlsoSameLevel);
}

bool TQelgParty::CanMove(int32_t FromX, int32_t FromY, int32_t ToX, int32_t ToY) {
  // Aboard, the vehicle's own rules decide. If the vehicle is missing, no move is possible.
  if (!FAboard) return TQelgCharacter::CanMove(FromX, FromY, ToX, ToY);
  TQelgShip* vehicle = GetVehicle();
  return vehicle && vehicle->CanMove(FromX, FromY, ToX, ToY);
}

void TQelgParty::Move(int32_t Direction) {
  // A call during a step is dropped. Without this, the test after the base call would take the old
  // step for a new one and apply the ground's damage again.
  if (IsStepping()) return;
  TQelgCharacter::Move(Direction);
  if (IsStepping() && FVehicle != kVehicleAirship) ApplyTerrainDamage();
}

void TQelgParty::ApplyTerrainDamage() {
  const TQelGroundItem* terrain = terrainAt(*this);
  if (!terrain || terrain->FDamage == 0) return;
  bool hurt = false;
  for (int32_t slot = 0; slot < GamePartyInfo->GetMemberCount(); ++slot) {
    TQelgPlayerItem* member = GamePartyInfo->GetMember(slot);
    if (!member) continue;
    // Negative damage heals, and members protected from terrain damage are healed too. The sign is
    // turned in 64 bits because the lowest 32-bit value has no positive counterpart.
    if (terrain->FDamage < 0) {
      member->Heal(SaturateToInt(-int64_t{terrain->FDamage}));
    } else if (!member->NoTerrainDamage()) {
      // Like the walking damage of a condition, the ground wears down but never kills.
      member->Damage(terrain->FDamage, false);
      hurt = true;
    }
  }
  // One flash for the whole party, and none when the ground healed or everyone was protected.
  if (hurt) GameScreen->Flash(31, 10, 10, 20, 6);
}

void TQelgParty::AdvanceStep(int32_t Amount) {
  TQelgCharacter::AdvanceStep(Amount);
  // The camera moves before the test for the end of the step, so the last part of a step scrolls
  // as well.
  if (FCameraFollows) FollowWithCamera(Amount);
  // Arriving on a tile starts the touch events below or above the characters. During a custom
  // route they are left alone.
  if (!FCustomRoute && !IsStepping()) {
    TriggerEventsHere(kTriggerTouched, false);
    TriggerEventsHere(kTriggerTouchEither, false);
  }
}

void TQelgParty::FollowWithCamera(int32_t Amount) {
  // The distance the display still lacks to show the party at its pan position. With a pan of 2304
  // and the display at 0, a party at tile 10 gives 2560 - 2304 = 256, so a step right scrolls. At
  // tile 3 it gives -1536 and the display waits until the party has caught up.
  const int32_t dx = shortestOffset(FX * kTileUnits - GameMap->FDisplayX - FPanX,
                                    GameMap->LoopsHorizontally(), GameMap->GetWidth());
  const int32_t dy = shortestOffset(FY * kTileUnits - GameMap->FDisplayY - FPanY,
                                    GameMap->LoopsVertically(), GameMap->GetHeight());
  const int32_t stepX = DirectionDX(FDirection), stepY = DirectionDY(FDirection);
  // Scrolling needs both the step's direction and the distance to agree. The axes are tested
  // separately, so a diagonal step can scroll both.
  if (stepY < 0 && dy < 0) GameMap->ScrollUp(Amount);
  if (stepX > 0 && dx > 0) GameMap->ScrollRight(Amount);
  if (stepY > 0 && dy > 0) GameMap->ScrollDown(Amount);
  if (stepX < 0 && dx < 0) GameMap->ScrollLeft(Amount);
}

// ---- frame ----

void TQelgParty::UpdateSelf() {
  // While the airship rises or lands, the rest of the frame's work, move routes included, is held
  // back.
  if (UpdateAirshipAltitude()) return;
  ExecuteMoveRoute(FMoveRoute, FRouteIndex, true);
  if (GameScripter->IsRunning()) {
    FMenuRequest = 0;
    return;
  }
  if (FExecuting || FCustomRoute || GameScenes->MessageIsVisible()) return;
  if (FEncounterPending) {
    FMenuRequest = 0;
    // With no suitable monster group the scene stays the same and the frame goes on as if nothing
    // had been pending.
    StartRandomBattle();
    if (GameSystem->FScene == kSceneBattle) return;
  }
  if (FMenuRequest) {
    FMenuRequest = 0;
    GameScenes->OpenMenu();
    ResetAnimation();
    GameSystem->PlaySound(GameSystem->GetDecisionSound());
    return;
  }
  TriggerEventsHere(kTriggerTouchEither, false);
  // A script is about to start. Reading the input now would let the party walk off first.
  if (anyCommonEventReady() || anyEventStartPending()) return;

  // Set for this one move and taken back right after it, so that holding control does not leave
  // the party passing through things.
  FThroughNow = FThrough || controlHeldInTestPlay();
  switch (GameInput->FDirection) {
    case kDirectionDown:
      Move(kDirDown);
      break;
    case kDirectionLeft:
      Move(kDirLeft);
      break;
    case kDirectionRight:
      Move(kDirRight);
      break;
    case kDirectionUp:
      Move(kDirUp);
      break;
    default:
      break;
  }
  FThroughNow = FThrough;

  // The input move succeeded. Steps, condition damage and encounters are counted here and not in
  // Move, so steps made by a move route do not count. The return leaves the action key for a later
  // frame.
  if (IsStepping()) {
    GamePartyInfo->CountStep();
    for (int32_t slot = 0; slot < GamePartyInfo->GetMemberCount(); ++slot)
      if (TQelgPlayerItem* member = GamePartyInfo->GetMember(slot))
        member->ApplyWalkingConditionDamage();
    CheckEncounter();
    return;
  }
  // The party pushed against something that did not let it through, which counts as touching an
  // event standing ahead.
  if (GameInput->FDirection != kDirectionNone) {
    TriggerEventsAhead(kTriggerTouched, false);
    TriggerEventsAhead(kTriggerTouchEither, false);
  }
  // Boarding or leaving uses up the key press. Otherwise the key also starts touch events ahead,
  // marked as started by the action key.
  if ((GameInput->FPressed & kButtonDecision) && !BoardOrLeaveVehicle()) {
    TriggerEventsAhead(kTriggerTouched, true);
    TriggerEventsAhead(kTriggerTouchEither, true);
    TriggerEventsHere(kTriggerActionKey, true);
    TriggerEventsAhead(kTriggerActionKey, true);
  }
}

void TQelgParty::Update() {
  // Another character's move may have brought the party up to date already; the rest of the
  // frame's work is done once.
  const bool first = FActive && !FUpdated;
  TQelgCharacter::Update();
  if (!first) return;
  // Boarding ends with the step onto the boat. Until then the party walks at its own speed; from
  // here it takes the vehicle's.
  if (FBoarding && !IsStepping()) {
    FBoarding = 0;
    FAboard = 1;
    FDirection = FFacing = kDirLeft;
    if (const TQelgShip* vehicle = GetVehicle()) FSpeed = vehicle->FSpeed;
  }
  if (FLeaving && !IsStepping()) FLeaving = 0;
  if (FAboard)
    if (TQelgShip* vehicle = GetVehicle()) vehicle->PlaceAtParty(*this);
  UpdatePan();
  // The wish is noted here and carried out by UpdateSelf, which can still drop it for a script or
  // a pending battle.
  if ((GameInput->FPressed & kButtonCancel) && GameSystem->FMenuAllowed &&
      !GameScenes->MessageIsVisible() && !GameScripter->IsRunning())
    FMenuRequest = 1;
}

// ---- camera ----

int32_t TQelgParty::PanStep() const {
  // A speed of 0 or less, which a save may hold, falls back to the default. This also keeps
  // GetPanFramesLeft from dividing by 0.
  return FPanSpeed > 0 ? FPanSpeed : kDefaultPanSpeed;
}

void TQelgParty::UpdatePan() {
  const int32_t step = PanStep();
  if (FPanTargetX < FPanX) {
    const int32_t next = std::max(FPanX - step, FPanTargetX);
    // The pan advances only if the map really scrolled, so FPanX keeps matching the display when
    // the map's edge stops it. From 2304 toward 2048 at 16 a frame, the first frame gives 2288 and
    // the whole way takes 16 frames.
    if (GameMap->ScrollRight(FPanX - next)) FPanX = next;
  }
  if (FPanX < FPanTargetX) {
    const int32_t next = std::min(FPanX + step, FPanTargetX);
    if (GameMap->ScrollLeft(next - FPanX)) FPanX = next;
  }
  if (FPanTargetY < FPanY) {
    const int32_t next = std::max(FPanY - step, FPanTargetY);
    if (GameMap->ScrollDown(FPanY - next)) FPanY = next;
  }
  if (FPanY < FPanTargetY) {
    const int32_t next = std::min(FPanY + step, FPanTargetY);
    if (GameMap->ScrollUp(next - FPanY)) FPanY = next;
  }
}

void TQelgParty::PanScreen(int32_t Direction, int32_t Tiles, int32_t Speed) {
  // The distance is added to the target and not to the current pan, so successive calls add up.
  // Two tiles right lower FPanTargetX by 512. The 64-bit sum is saturated because Tiles may be
  // very large.
  const int64_t distance = int64_t{Tiles} * kTileUnits;
  switch (Direction) {
    case kDirUp:
      FPanTargetY = SaturateToInt(FPanTargetY + distance);
      break;
    case kDirRight:
      FPanTargetX = SaturateToInt(FPanTargetX - distance);
      break;
    case kDirDown:
      FPanTargetY = SaturateToInt(FPanTargetY - distance);
      break;
    case kDirLeft:
      FPanTargetX = SaturateToInt(FPanTargetX + distance);
      break;
    default:
      break;
  }
  FPanSpeed = PanSpeedTable(Speed);
}

void TQelgParty::ResetPan(int32_t Speed) {
  FPanTargetX = kHomePanX;
  FPanTargetY = kHomePanY;
  FPanSpeed = PanSpeedTable(Speed);
}

int32_t TQelgParty::GetPanFramesLeft() const {
  const int64_t step = PanStep();
  const auto frames = [step](int32_t target, int32_t current) {
    // Rounds up, and the slower axis decides: 300 and 64 units left at 16 a frame give 19 and 4,
    // so the answer is 19.
    return (std::abs(int64_t{target} - current) + step - 1) / step;
  };
  return SaturateToInt(std::max(frames(FPanTargetX, FPanX), frames(FPanTargetY, FPanY)));
}

void TQelgParty::SetPanX(int32_t Value) {
  // The target moves along; otherwise UpdatePan would pull the camera back to the old one.
  FPanX = FPanTargetX = Value;
}

void TQelgParty::SetPanY(int32_t Value) {
  FPanY = FPanTargetY = Value;
}

// ---- events ----

bool TQelgParty::StartEventsAt(int32_t X, int32_t Y, int32_t Trigger, bool ByActionKey,
                               bool OnHeroLevel) {
  bool started = false;
  for (int32_t i = 0; i < GameMap->FEvents.Count(); ++i) {
    TQelgEventItem& event = *GameMap->FEvents.ItemAt(i);
    // The loop goes on after a match, so several events on one tile can start together.
    if (!event.FActive || !event.FPage || event.FX != X || event.FY != Y) continue;
    if ((event.FLayer == 1) != OnHeroLevel || event.PageTrigger() != Trigger) continue;
    // An event takes precedence over a random battle that is still waiting.
    FEncounterPending = 0;
    event.Start();
    event.FStartedByActionKey = ByActionKey;
    started = true;
  }
  return started;
}

bool TQelgParty::TriggerEventsHere(int32_t Trigger, bool ByActionKey) {
  if (FVehicle == kVehicleAirship) return false;
  return StartEventsAt(FX, FY, Trigger, ByActionKey, false);
}

bool TQelgParty::TriggerEventsAhead(int32_t Trigger, bool ByActionKey) {
  if (FVehicle == kVehicleAirship) return false;
  // With the action key and one counter in between, the first tile starts nothing but is a
  // counter, so the second is tried. Outside the map the upper tile is -1, which is no counter and
  // ends the search.
  int32_t x = FX, y = FY;
  for (int32_t tile = 0; tile < kReachTiles; ++tile) {
    x = GameMap->WrapX(x + DirectionDX(FDirection));
    y = GameMap->WrapY(y + DirectionDY(FDirection));
    if (StartEventsAt(x, y, Trigger, ByActionKey, true)) return true;
    // Only the action key reaches across a counter.
    const int32_t upper = GameMap->GetUpperTile(x, y);
    const bool counter = GameMap->FChipset && upper >= TQelgMap::kUpperTileBase &&
                         (GameMap->FChipset->UpperPassOfTile(upper) & kPassCounter);
    if (Trigger != kTriggerActionKey || !counter) return false;
  }
  return false;
}

// ---- encounters ----

void TQelgParty::CheckEncounter() {
  const int64_t steps = GameMap->GetEncounterSteps();
  if (controlHeldInTestPlay() || FFlying || steps == 0) return;
  const TQelGroundItem* terrain = terrainAt(*this);
  const int32_t rate = terrain ? terrain->FEncounterRate : 0;
  FEncounterSum = SaturateToInt(int64_t{FEncounterSum} + rate);
  const double chance = EncounterChance(rate, FEncounterSum, steps);
  // A chance of 0.02 gives 20, which about 20 of 1000 draws fall below. The sum then starts over,
  // which makes the next encounter unlikely at first.
  if (chance * 1000 > Random(1000)) {
    FEncounterSum = 0;
    FEncounterPending = 1;
  }
}

void TQelgParty::StartRandomBattle() {
  FEncounterPending = 0;
  const int32_t terrainId = GetTerrainId();
  std::vector<int32_t> groups;
  for (int32_t i = 0; i < MapTree->Count(); ++i) {
    const TQelMapTreeItem& item = MapTree->ItemAt(i);
    // The map's own entry counts, and so does each area of this map that contains the party's
    // tile. A group listed more than once is kept each time and is drawn more often.
    const bool here = item.FID == FMapId ||
                      (item.IsArea() && item.FParent == FMapId && item.AreaContains(FX, FY));
    if (!here) continue;
    for (int32_t j = 0; j < item.FEncounters.Count(); ++j) {
      const int32_t id = item.FEncounters.ItemAt(j)->FMonGroup;
      const TQelMonGroupItem* group = DbMonGroup->Find(id);
      if (group && group->TerrainAllowed(terrainId)) groups.push_back(id);
    }
  }
  if (groups.empty()) return;
  TBattleRequest request;
  request.FMonsterGroupId =
      groups[static_cast<size_t>(Random(static_cast<int32_t>(groups.size())))];
  const TQelGroundItem* terrain = DbGround->Find(terrainId);
  // A backdrop set by the map tree wins over the terrain's; an empty one leaves the choice to the
  // terrain.
  request.FBackdropName = !GameSystem->FBattleBackdrop.empty() ? GameSystem->FBattleBackdrop
                          : terrain                            ? terrain->FBackdropName
                                                               : std::string();
  request.FEscapeAllowed = true;
  request.FDefeatAllowed = false;
  request.FFirstStrike = Random(32) == 0;
  GameScenes->StartBattle(request);
}

// ---- vehicles ----

bool TQelgParty::BoardOrLeaveVehicle() {
  if (FDirection > kDirLeft) FDirection = FFacing;
  const int32_t direction = FDirection;
  // A damaged save may hold any facing.
  if (direction > kDirLeft) return false;
  const int32_t aheadX = GameMap->WrapX(FX + DirectionDX(direction));
  const int32_t aheadY = GameMap->WrapY(FY + DirectionDY(direction));
  if (FAboard && FVehicle == kVehicleAirship) {
    // The airship is boarded and landed on the party's own tile, while boats use the tile ahead.
    if (GameAirship->IsChangingAltitude()) return false;
    FDirection = FFacing = kDirLeft;
    // This only starts the descent. Whether the ground allows a landing is decided in
    // UpdateAirshipAltitude when the counter has run out.
    GameAirship->FLandCounter = TQelgShip::kAltitudeFull;
    return true;
  }
  if (FAboard) return LeaveBoat(aheadX, aheadY, direction);
  if (GameAirship && GameAirship->FMapId == FMapId && SamePositionAs(*GameAirship)) {
    BoardAirship();
    return true;
  }
  return BoardBoat(aheadX, aheadY, direction);
}

bool TQelgParty::LeaveBoat(int32_t AheadX, int32_t AheadY, int32_t Direction) {
  // The tile ahead must let the party in from this side and hold no event at the characters'
  // level. A refusal changes nothing, so the key press can still start events.
  if (!GameMap->CanPass(AheadX, AheadY, sideFacing(Direction), 0) ||
      eventWithPageAt(AheadX, AheadY, true))
    return false;
  if (TQelgShip* vehicle = GetVehicle()) vehicle->FaceLeft();
  // FAboard goes first so that Move follows the walking rules, and FThroughNow lets the step leave
  // a tile that cannot be walked on. FVehicle is cleared last, after GetVehicle has been used.
  FAboard = 0;
  FLeaving = 1;
  FSpeed = FWalkingSpeed;
  FThroughNow = 1;
  Move(Direction);
  FThroughNow = FThrough;
  FVehicle = kVehicleNone;
  playMusicBeforeVehicle();
  return true;
}

bool TQelgParty::BoardBoat(int32_t AheadX, int32_t AheadY, int32_t Direction) {
  // Only the side of the party's own tile is tested, because the boat's tile need not be walkable.
  // For the same reason the step below passes through everything.
  if (!GameMap->CanPass(FX, FY, sideToward(Direction), 0)) return false;
  FVehicle = kVehicleNone;
  // If both stand there, the ship is taken.
  if (vehicleStandsAt(GameBoat, FMapId, AheadX, AheadY)) FVehicle = kVehicleBoat;
  if (vehicleStandsAt(GameShip, FMapId, AheadX, AheadY)) FVehicle = kVehicleShip;
  if (FVehicle == kVehicleNone) return false;
  FThroughNow = 1;
  Move(Direction);
  FThroughNow = FHidden || FThrough;
  FBoarding = 1;
  FWalkingSpeed = FSpeed;
  // Remembered before the vehicle's music starts, or leaving would bring back the wrong piece.
  GameSystem->FMusicBeforeVehicle.Assign(GameSystem->FCurrentMusic);
  GameSystem->PlayMusic(GetVehicle()->GetMusic(), false);
  return true;
}

void TQelgParty::BoardAirship() {
  FVehicle = kVehicleAirship;
  FAboard = 1;
  FDirection = FFacing = kDirLeft;
  // There is no boarding step: the party is aboard at once, and the rise counter holds back its
  // input until the airship is up.
  GameAirship->FRiseCounter = TQelgShip::kAltitudeFull;
  FFlying = GameAirship->FFlying = 1;
  // Landing gives back the speed the party walked with.
  FWalkingSpeed = FSpeed;
  FSpeed = GameAirship->FSpeed;
  GameSystem->FMusicBeforeVehicle.Assign(GameSystem->FCurrentMusic);
  GameSystem->PlayMusic(GameAirship->GetMusic(), false);
}

void TQelgParty::EndVehicleRide() {
  FAboard = 0;
  // Needs FVehicle, so it has to come before FVehicle is cleared.
  if (TQelgShip* vehicle = GetVehicle()) vehicle->FaceLeft();
  FVehicle = kVehicleNone;
  FSpeed = FWalkingSpeed;
  FFlying = 0;
  if (GameAirship) GameAirship->FFlying = 0;
  playMusicBeforeVehicle();
}

bool TQelgParty::UpdateAirshipAltitude() {
  // Answers whether the altitude takes up this frame. Rising and landing each count down from
  // kAltitudeFull by kAltitudeStep.
  if (!FFlying || !GameAirship) return false;
  TQelgShip& airship = *GameAirship;
  bool changing = false;
  if (airship.FRiseCounter > 0) {
    airship.FRiseCounter -= TQelgShip::kAltitudeStep;
    changing = true;
  }
  if (airship.FLandCounter < 1) return changing;
  airship.FLandCounter -= TQelgShip::kAltitudeStep;
  if (airship.FLandCounter > 0) return true;
  // The ground is tested at the end of the descent. If it does not allow a landing, the airship
  // rises again and the ride goes on.
  if (CanLandAirship()) {
    EndVehicleRide();
    FDirection = FFacing = kDirDown;
  } else {
    airship.FRiseCounter = TQelgShip::kAltitudeFull;
  }
  return true;
}

bool TQelgParty::CanLandAirship() const {
  const TQelGroundItem* terrain = terrainAt(*this);
  // An event at any level prevents the landing, unlike leaving a boat, where only events at the
  // characters' level matter.
  if (!terrain || !terrain->FAirshipLand || eventWithPageAt(FX, FY, false)) return false;
  if (vehicleStandsAt(GameBoat, FMapId, FX, FY) || vehicleStandsAt(GameShip, FMapId, FX, FY))
    return false;
  const TQelChipSetItem* chipset = GameMap->FChipset;
  const int32_t lower = GameMap->GetLowerTile(FX, FY), upper = GameMap->GetUpperTile(FX, FY);
  if (!chipset || lower < 0 || upper < TQelgMap::kUpperTileBase) return false;
  // Both layers need at least one side that can be passed, or the party could not walk away after
  // landing.
  return (chipset->UpperPassOfTile(upper) & kPassSides) &&
         (chipset->LowerPassOfTile(lower) & kPassSides);
}

void TQelgParty::LeaveVehicle() {
  if (!FAboard) return;
  // A landing under way is called off; a counter left over would go on counting during the next
  // flight.
  if (GameAirship) GameAirship->FLandCounter = 0;
  EndVehicleRide();
}

// ---- placing ----

void TQelgParty::SetPosition(int32_t MapId, int32_t X, int32_t Y) {
  // Read before the base call overwrites it, since it decides between moving the display and
  // loading a map.
  const int32_t oldMap = FMapId;
  TQelgCharacter::SetPosition(MapId, X, Y);
  FEncounterSum = 0;
  FMenuRequest = 0;
  if (TQelgShip* vehicle = GetVehicle()) vehicle->SetPosition(MapId, X, Y);
  if (MapId == oldMap) {
    GameMap->SetDisplayX(X * kTileUnits - FPanX);
    GameMap->SetDisplayY(Y * kTileUnits - FPanY);
    if (GamePanoramaLink) {
      // The display counts sixteenths of a pixel and the panorama thirty-seconds, so the same
      // number gives half the movement: 512 is 32 pixels on the map and 16 on the panorama.
      // FollowMap then replaces the offset on axes placed in proportion.
      GamePanoramaLink->SetX(GameMap->FDisplayX);
      GamePanoramaLink->SetY(GameMap->FDisplayY);
      GamePanoramaLink->FollowMap();
    }
  } else {
    ResetAnimation();
    GameMap->Setup(true);
    ReadMapTreeSettings();
  }
  RefreshGraphic();
}

void TQelgParty::ReadMapTreeSettings() {
  // A damaged tree whose parents run in a circle ends each walk after one round.
  const int32_t limit = MapTree->Count() + 1;

  // Music: mode 0 asks the parent, up to the tree's root entry.
  TQelMapTreeItem* item = &MapTree->Find(FMapId);
  // Stops at the first entry with a mode of its own or at the root, whose id is 0.
  for (int32_t i = 0; i < limit && item->FMusicMode == kModeAsParent && item->FID > 0; ++i)
    item = &MapTree->Find(item->FParent);
  if (item->FMusicMode == 2) {
    // During a ride the vehicle's music plays on, and the new map's music is kept for getting off.
    if (FAboard) {
      GameSystem->FMusicBeforeVehicle.Assign(item->FMusic);
    } else {
      GameSystem->PlayMusic(item->FMusic, false);
    }
  }

  // The permissions and the backdrop stop before the root: with no entry deciding, they stay.
  const auto firstDeciding = [&](auto mode) -> const TQelMapTreeItem* {
    int32_t id = FMapId;
    for (int32_t i = 0; i < limit && id > 0; ++i) {
      const TQelMapTreeItem& entry = MapTree->Find(id);
      // If map 7 defers to its parent 3 and map 3 has mode 1, the walk returns entry 3 and the
      // permission is granted. Any other deciding mode denies it.
      if (mode(entry) != kModeAsParent) return &entry;
      id = entry.FParent;
    }
    return nullptr;
  };
  if (const auto* e = firstDeciding([](const TQelMapTreeItem& t) { return t.FTeleportMode; }))
    GameSystem->FTeleportAllowed = e->FTeleportMode == 1;
  if (const auto* e = firstDeciding([](const TQelMapTreeItem& t) { return t.FEscapeMode; }))
    GameSystem->FEscapeAllowed = e->FEscapeMode == 1;
  if (const auto* e = firstDeciding([](const TQelMapTreeItem& t) { return t.FSaveMode; }))
    GameSystem->FSaveAllowed = e->FSaveMode == 1;
  if (const auto* e = firstDeciding([](const TQelMapTreeItem& t) { return t.FBackdropMode; })) {
    // Cleared first, so that a deciding mode other than 2 leaves the backdrop to the terrain in
    // StartRandomBattle.
    GameSystem->FBattleBackdrop.clear();
    if (e->FBackdropMode == 2) GameSystem->FBattleBackdrop = e->FBackdropName;
  }
}
