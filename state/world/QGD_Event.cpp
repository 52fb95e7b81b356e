/*
 * Gives map events their behaviour: chooses the page in force, copies its look and movement onto
 * the character, and then walks, turns or starts the event by it. RefreshPage is the hinge, run on
 * set-up, on load and through RefreshPages, and it calls TakePage when the chosen page is not the
 * one in FPage. Update runs a parallel page on the event's own FScripter, while Start just sets
 * marks for the foreground interpreter. FDefinition and FPage point into CurrentMapData, so the
 * map file must be loaded before an item is built, and no item may outlive those records.
 */
#include "state/world/QGD_Event.h"

#include <stdexcept>

#include "data/QD_Map.h"
#include "state/QGD_System.h"
#include "state/Random.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/script/QGD_Scripter.h"
#include "state/world/QGD_Map.h"

namespace {

constexpr const char* kInvalidEvent = "Invalid Event!";

enum : uint8_t {
  kMoveFixed = 0,
  kMoveRandom = 1,
  kMoveVertical = 2,
  kMoveHorizontal = 3,
  kMoveTowardHero = 4,
  kMoveAwayFromHero = 5,
  kMoveOwnRoute = 6,
};

// Types 2 to 4 lock the facing, which TakePage tests as a range, so the order of these numbers
// matters.
enum : uint8_t { kAnimFixedFacingFirst = 2, kAnimFixed = 4, kAnimSpinning = 5 };
constexpr uint8_t kLayerSameAsHero = 1;
constexpr int32_t kTransparentLevel = 3;

// The page's facing; a stored value outside up, right, down and left would draw the rows of
// another character of the sheet, so it stands for the default, down.
uint8_t pageFacing(const TQelEventPageItem& page) {
  return page.FDirection <= kDirLeft ? page.FDirection : kDirDown;
}

// Conditions without their flag are skipped, so a page with no flags holds. The variable test is
// "at least FValue", the timer test "at most FTimer seconds".
bool conditionHolds(const TQelEventCondition& condition) {
  const uint8_t flags = condition.FFlags;
  if ((flags & TQelEventCondition::kSwitchA) && !GameSystem->GetSwitch(condition.FSwitchA))
    return false;
  if ((flags & TQelEventCondition::kSwitchB) && !GameSystem->GetSwitch(condition.FSwitchB))
    return false;
  if ((flags & TQelEventCondition::kVariable) &&
      GameSystem->GetVariable(condition.FVariable) < condition.FValue)
    return false;
  if ((flags & TQelEventCondition::kItem) && !GamePartyInfo->HasItem(condition.FItem)) return false;
  if ((flags & TQelEventCondition::kHero) && !GamePartyInfo->IsMember(condition.FHero))
    return false;
  if ((flags & TQelEventCondition::kTimer) && GamePartyInfo->GetTimerSeconds() > condition.FTimer)
    return false;
  return true;
}

// The wait before a random walker's next step varies from 3/5 to 6/5 of its frequency's.
int32_t randomWalkWait(int32_t frequency) {
  // Multiplying before dividing keeps the fraction: a wait of 64 gives 38, 51, 64 or 76.
  return (Random(4) + 3) * FrequencyWaitTable(frequency) / 5;
}

const TQelgCharacter* party() {
  return GamePartyLink ? &GamePartyLink->PartyCharacter() : nullptr;
}

}  // namespace

// ---- TQelgEventItem ----

TQelgEventItem::TQelgEventItem(int32_t Id)
    : TQelgCharacter(Id), FScripter(std::make_unique<TQelgRegularScripter>()) {
  // The base constructor cannot reach this override, hence the call here. FScripter must already
  // exist, because taking a page clears it.
  TQelgEventItem::Clear();
}

// Defined here, where the scripter's type is complete; the header only declares it, and unique_ptr
// needs the full type to delete it.
TQelgEventItem::~TQelgEventItem() = default;

void TQelgEventItem::DescribeField(int32_t id, TCatalogVarData& varData, bool reading) {
  switch (id) {
    case 101:
      varData.SetBoolean(&FStartPending, 0);
      break;
    case 102:
      varData.SetInteger(&FRoutePosition, 0);
      break;
    case 103:
      varData.SetBoolean(&FStartedByActionKey, 0);
      break;
    case 108:
      varData.SetRecord(FScripter.get());
      break;
    default:
      TQelgCharacter::DescribeField(id, varData, reading);
      break;
  }
}

void TQelgEventItem::Clear() {
  TQelgCharacter::Clear();
  FDefinition = &CurrentMapData->FEvents.GetByID(FID);
  FX = FDefinition->FX;
  FY = FDefinition->FY;
  FStartPending = 0;
  FRoutePosition = 0;
  FStartedByActionKey = 0;
  // The look was just reset, so the page is taken afresh.
  FPage = nullptr;
  RefreshPage();
}

// FPage is not among the fields described here, so it is worked out again from the game state.
// When the chosen page is already in FPage, the loaded look, route position and script stay;
// otherwise TakePage overwrites them.
void TQelgEventItem::LoadFromStream(TStream& stream) {
  TQelgCharacter::LoadFromStream(stream);
  FDefinition = &CurrentMapData->FEvents.GetByID(FID);
  RefreshPage();
}

TQelEventPageItem* TQelgEventItem::ChoosePage() const {
  const TQelEventPage& pages = FDefinition->FPages;
  // Searching from the end gives later pages priority: if pages 1 and 2 of three hold, page 2 is
  // taken.
  for (int32_t i = pages.Count() - 1; i >= 0; --i) {
    TQelEventPageItem* page = pages.ItemAt(i);
    if (conditionHolds(page->FCondition)) return page;
  }
  return nullptr;
}

void TQelgEventItem::RefreshPage() {
  TQelEventPageItem* page = ChoosePage();
  if (!page) {
    FStartPending = 0;
    FExecuting = 0;
    FPage = nullptr;
    // An event without a page blocks nobody, and GetTileEventAt of the map passes over it.
    FThroughNow = 1;
    return;
  }
  // Keeping the same page leaves a pending start, the route and a running script untouched, so
  // refreshing often does no harm.
  if (page != FPage) TakePage(*page);
}

void TQelgEventItem::TakePage(TQelEventPageItem& Page) {
  // The old page is kept for the comparisons below; without one, both the facing and the route
  // count as changed.
  const TQelEventPageItem* old = FPage;
  FPage = &Page;
  FStartPending = 0;
  FExecuting = 0;
  FSpriteName = Page.FCharSetName;
  FSpriteIndex = Page.FCharSetIndex;
  // A step under way keeps its direction, as does an event whose new page has the same direction
  // and pattern. An event that has turned while walking is thus not snapped back.
  if (!IsStepping() &&
      (!old || old->FDirection != Page.FDirection || old->FPattern != Page.FPattern)) {
    FDirection = pageFacing(Page);
    FFacing = FDirection;
  }
  if (Page.FAnimType == kAnimFixed || Page.FAnimType == kAnimSpinning) FFrame = Page.FPattern;
  FTransparency = Page.FTransparent ? kTransparentLevel : 0;
  FFrequency = Page.FFrequency;
  FLayer = Page.FLayer;
  FNoOverlap = Page.FNoOverlap;
  FAnimationType = Page.FAnimType;
  FFacingLocked = Page.FAnimType >= kAnimFixedFacingFirst && Page.FAnimType <= kAnimFixed;
  if (FFacingLocked) FFacing = pageFacing(Page);
  FSpeed = Page.FSpeed;
  const int32_t wait = FrequencyWaitTable(FFrequency);
  FMoveWait = Page.FMoveType == kMoveRandom     ? randomWalkWait(FFrequency)
              : Page.FMoveType == kMoveOwnRoute ? wait / 2
                                                : wait;
  // With the same commands on both pages the route goes on from where it was.
  if (!old || !Page.FMoveRoute.SameCommands(old->FMoveRoute)) FRoutePosition = 0;
  // Undoes the value 1 that RefreshPage sets while there is no page.
  FThroughNow = FThrough;
  // A parallel script of the old page stops here.
  FScripter->Clear();
}

int32_t TQelgEventItem::PageNumber() const {
  return FPage ? FPage->FID : 0;
}

int32_t TQelgEventItem::PageTrigger() const {
  return FPage ? FPage->FTrigger : kTriggerNone;
}

// FStartPending makes repeated calls harmless, which the autorun check in UpdateSelf relies on.
void TQelgEventItem::Start() {
  // A script of only its end line has nothing to run.
  if (!FActive || FStartPending || !FPage || FPage->FScript.Count() <= 1) return;
  FStartPending = 1;
  FExecuting = 1;
  if (FPage->FTrigger <= kTriggerTouchEither && !FFacingLocked &&
      FPage->FAnimType != kAnimSpinning) {
    // FaceHero writes FDirection, so the field is borrowed for the facing and put back. An event
    // moving right (1) with the hero to its left ends with FFacing 3 and FDirection still 1.
    const uint8_t direction = FDirection;
    FaceHero();
    FFacing = FDirection;
    FDirection = direction;
  }
}

// Covers events on another layer than the hero, which can share his tile. True means that the
// touch matched, even if Start then declined.
bool TQelgEventItem::CheckTouchOnTile() {
  if (GameScripter->IsRunning()) return false;
  const TQelgCharacter* hero = party();
  if (!hero || hero->FX != FX || hero->FY != FY || FLayer == kLayerSameAsHero ||
      PageTrigger() != kTriggerTouchEither || hero->HasForcedRoute())
    return false;
  FStopCount = 0;
  Start();
  return true;
}

bool TQelgEventItem::CheckTouchAhead() {
  if (GameScripter->IsRunning()) return false;
  const TQelgCharacter* hero = party();
  // Events on the hero's layer meet him on the next tile. Wrapping lets an event on the last
  // column of a looping map touch a hero on the first.
  const int32_t x = GameMap->WrapX(FX + DirectionDX(FDirection));
  const int32_t y = GameMap->WrapY(FY + DirectionDY(FDirection));
  if (!hero || hero->FX != x || hero->FY != y || FLayer != kLayerSameAsHero ||
      PageTrigger() != kTriggerTouchEither)
    return false;
  FStopCount = 0;
  Start();
  return true;
}

void TQelgEventItem::Move(int32_t Direction) {
  TQelgCharacter::Move(Direction);
  // No step after the move means that the way was blocked, perhaps by the hero.
  if (!IsStepping()) CheckTouchAhead();
}

void TQelgEventItem::UpdateSelf() {
  if (!FPage) return;
  if (FCustomRoute) ExecuteMoveRoute(FMoveRoute, FRouteIndex, true);
  // A switch set by the route may have taken the page away.
  if (!FPage) return;
  if (PageTrigger() == kTriggerAutorun) Start();
  if (IsStepping()) return;
  CheckTouchOnTile();
  const uint8_t moveType = FPage->FMoveType;
  // A started event stands still until FExecuting is cleared, and a forced route replaces the
  // page's own movement.
  if (FExecuting || FCustomRoute || moveType == kMoveFixed || FStopCount < FMoveWait) return;
  if (GameScripter->IsRunning() && !GameSystem->FMessageEventsMove) return;
  MoveByType(moveType);
}

void TQelgEventItem::MoveByType(uint8_t MoveType) {
  const int32_t wait = FrequencyWaitTable(FFrequency);
  const uint8_t direction = FDirection;
  switch (MoveType) {
    case kMoveRandom: {
      // Of ten draws, 8 and 9 rest, 0 and 1 turn left, 2 and 3 right, 4 turns around, and 5 to 7
      // go straight on.
      const int32_t r = Random(10);
      if (r >= 8) {
        // Starting the count part of the way makes this rest shorter than a full wait.
        FStopCount = Random(FMoveWait);
        return;
      }
      if (r <= 1) TurnLeft();
      if (r == 2 || r == 3) TurnRight();
      if (r == 4) TurnAround();
      Move(FDirection);
      break;
    }
    case kMoveVertical:
    case kMoveHorizontal: {
      const bool vertical = MoveType == kMoveVertical;
      const bool along = vertical ? (FDirection == kDirUp || FDirection == kDirDown)
                                  : (FDirection == kDirRight || FDirection == kDirLeft);
      if (!along) FDirection = vertical ? kDirDown : kDirRight;
      Move(FDirection);
      // With a wait of 64, a blocked event turns back once the count reaches 84. A touch in Move
      // resets FStopCount, so an event that has just met the hero does not turn.
      if (!IsStepping() && FStopCount >= wait + 20) {
        TurnAround();
        Move(FDirection);
      }
      break;
    }
    case kMoveTowardHero:
    case kMoveAwayFromHero: {
      if (!IsOnScreen()) {
        FaceRandomDirection();
      } else {
        // Draw 0 picks a random direction, 1 keeps the present one, and 2 to 9 go by the hero's
        // position.
        const int32_t r = Random(10);
        if (r == 0) FaceRandomDirection();
        if (r >= 2 && MoveType == kMoveTowardHero) FaceHero();
        if (r >= 2 && MoveType == kMoveAwayFromHero) FaceAwayFromHero();
      }
      Move(FDirection);
      break;
    }
    case kMoveOwnRoute:
      // The route keeps its own place in FRoutePosition and skips the wait and facing steps below.
      ExecuteMoveRoute(FPage->FMoveRoute, FRoutePosition, false);
      return;
    default:
      return;
  }
  if (IsStepping()) {
    // After a failed move, a pending start or a count of wait + 60 begins a new wait and keeps the
    // new direction. Before that the old direction returns and FStopCount stands, so the next
    // update can try again.
    FMoveWait = MoveType == kMoveRandom ? randomWalkWait(FFrequency) : wait;
  } else if (FStartPending || FStopCount >= wait + 60) {
    FStopCount = 0;
  } else {
    FDirection = direction;
    UpdateFacing();
  }
}

// A spinning event keeps its facing apart from its move direction.
void TQelgEventItem::UpdateFacing() {
  if (FPage && FPage->FAnimType != kAnimSpinning) TQelgCharacter::UpdateFacing();
}

void TQelgEventItem::Update() {
  // A character another's move brought up to date is not run twice in a frame.
  if (!FActive || !FPage || FUpdated) return;
  if (PageTrigger() == kTriggerParallel) {
    // A finished parallel script starts over here, so it repeats for as long as its page is in
    // force.
    if (!FScripter->IsRunning()) FScripter->StartScript(FID, FPage->FScript);
    FScripter->Update();
  }
  TQelgCharacter::Update();
}

void TQelgEventItem::Draw(TCaldraBoard& Board) {
  if (FPage) TQelgCharacter::Draw(Board);
}

// ---- TQelgEvent ----

TQelgEventItem& TQelgEvent::GetItem(int32_t Index) const {
  TQelgEventItem* item = Index >= 0 ? ItemAt(Index) : nullptr;
  if (!item) throw std::runtime_error(kInvalidEvent);
  return *item;
}

TQelgEventItem& TQelgEvent::FindById(int32_t Number) const {
  TQelgEventItem* item = Find(Number);
  if (!item) throw std::runtime_error(kInvalidEvent);
  return *item;
}

void TQelgEvent::RefreshPages() {
  // Erased events are refreshed too, but Update and Start still refuse them while FActive is 0.
  for (int32_t i = 0; i < Count(); ++i) ItemAt(i)->RefreshPage();
}

void TQelgEvent::LoadFromStream(TStream& stream) {
  // Events saved with another revision of the map file stay as the map set-up placed them.
  if (!GamePartyLink || GamePartyLink->GetMapSaveCount() != CurrentMapData->FSaveCount) return;
  TCatalogOf<TQelgEventItem>::LoadFromStream(stream);
}
