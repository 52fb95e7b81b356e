/*
 * Moves one map character a tile at a time, runs its move route and draws it. Update runs once a
 * frame: a character at rest may start a step, and AdvanceStep then counts FStepProgress down to
 * zero. FX and FY hold the destination from the moment a step starts, while the screen position
 * trails behind by the remaining progress. FStopCount measures the frames spent at rest, and a
 * route command runs once it reaches FMoveWait. FDirection is where the character moves and
 * FFacing is what its sprite shows, so the two can differ.
 */
#include "state/world/QGD_Character.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "data/QD_ChipSet.h"
#include "data/QD_Ground.h"
#include "data/QD_Map.h"
#include "media/Rounding.h"
#include "state/QGD_System.h"
#include "state/Random.h"
#include "state/script/QGD_Scripter.h"
#include "state/world/QGD_Map.h"
#include "state/world/QGD_Screen.h"

namespace {

// Length of one tile in step units. With 16 pixels to a tile, 16 units make one pixel.
constexpr int32_t kStepUnits = 256;
constexpr int32_t kAlwaysWritten = INT32_MAX;
// A fresh route runs its first command at once.
constexpr int32_t kRunAtOnce = 65535;

// The table index counts from 1 and is clamped, so 0 reads the first entry and 9 in a table of six
// reads the last.
template <size_t N>
int32_t lookUp(const std::array<int32_t, N>& table, int32_t oneBased) {
  return table[static_cast<size_t>(std::clamp<int32_t>(oneBased, 1, N) - 1)];
}

// Units taken off FStepProgress each frame, by speed. Speed 4 takes 32, so a tile lasts 256 / 32 =
// 8 frames.
constexpr std::array<int32_t, 6> kWalkSteps{4, 8, 16, 32, 64, 128};
// Jumps use their own rates, and a jump of any length takes the same 256 units. Speed 3 takes 16 a
// frame, so it lands after 16 frames whether it covers one tile or five.
constexpr std::array<int32_t, 6> kJumpSteps{8, 12, 16, 24, 32, 64};
constexpr std::array<int32_t, 6> kWalkFrameFrames{12, 10, 8, 6, 5, 4};
constexpr std::array<int32_t, 6> kStandFrameFrames{16, 12, 10, 8, 7, 6};
constexpr std::array<int32_t, 6> kSpinFrames{24, 16, 12, 8, 6, 4};
// Frames of rest before the next route command, by frequency. The longest is 256, far below
// kRunAtOnce, and frequency 8 does not wait at all.
constexpr std::array<int32_t, 8> kFrequencyWaits{256, 128, 64, 32, 16, 8, 4, 0};

// Move-route codes.
enum : int32_t {
  // Upper end of the codes that move the character. It equals kRouteMoveForward, so a check
  // against it takes in the random, hero and forward moves too.
  kRouteMoveLast = 11,
  kRouteMoveRandom = 8,
  kRouteMoveTowardHero = 9,
  kRouteMoveAwayFromHero = 10,
  kRouteMoveForward = 11,
  kRouteFaceFirst = 12,
  kRouteFaceLast = 22,
  kRouteWait = 23,
  kRouteJumpBegin = 24,
  kRouteJumpEnd = 25,
  kRouteLockFacing = 26,
  kRouteUnlockFacing = 27,
  kRouteSpeedUp = 28,
  kRouteSpeedDown = 29,
  kRouteFrequencyUp = 30,
  kRouteFrequencyDown = 31,
  kRouteThroughOn = 36,
  kRouteThroughOff = 37,
  kRouteAnimationStop = 38,
  kRouteAnimationGo = 39,
  kRouteFainter = 40,
  kRouteClearer = 41,
};

// Returns false and leaves x and y untouched while no party is linked.
bool partyPosition(int32_t& x, int32_t& y) {
  if (!GamePartyLink) return false;
  const TQelgCharacter& party = GamePartyLink->PartyCharacter();
  x = party.FX;
  y = party.FY;
  return true;
}

// Brings a screen coordinate of a looping axis into [low, low + period + extra).
int32_t foldInto(int32_t value, int32_t low, int32_t period, int32_t extra) {
  if (period <= 0) return value;
  // The division rounds up, so the fewest whole periods are added. With low -8 and period 320, -20
  // is 12 short and one period brings it to 300.
  if (value < low) return value + (low - value + period - 1) / period * period;
  const int32_t high = low + period + extra;
  // Takes off just enough whole periods to get below high. With low -8, period 320 and extra 16,
  // high is 328 and 330 becomes 10.
  if (value >= high) return value - ((value - high) / period + 1) * period;
  return value;
}

}  // namespace

// Diagonals have both a horizontal and a vertical part, so they appear here and in DirectionDY. A
// value that is no direction gives 0 in both and so no movement.
int32_t DirectionDX(int32_t Direction) {
  switch (Direction) {
    case kDirRight:
    case kDirUpRight:
    case kDirDownRight:
      return 1;
    case kDirLeft:
    case kDirDownLeft:
    case kDirUpLeft:
      return -1;
    default:
      return 0;
  }
}

int32_t DirectionDY(int32_t Direction) {
  switch (Direction) {
    case kDirUp:
    case kDirUpRight:
    case kDirUpLeft:
      return -1;
    case kDirDown:
    case kDirDownRight:
    case kDirDownLeft:
      return 1;
    default:
      return 0;
  }
}

int32_t WalkStepTable(int32_t Speed) {
  return lookUp(kWalkSteps, Speed);
}

int32_t JumpStepTable(int32_t Speed) {
  return lookUp(kJumpSteps, Speed);
}

int32_t FrequencyWaitTable(int32_t Frequency) {
  return lookUp(kFrequencyWaits, Frequency);
}

// The qualified call sets this class's defaults. A derived class's override could not run here, as
// its part does not exist yet.
TQelgCharacter::TQelgCharacter(int32_t Id) : TCatalogItem(Id) {
  TQelgCharacter::Clear();
}

// Ties each stored field number to a member and its default. The numbers identify the fields in
// saved data, so changing one breaks the reading of existing data.
void TQelgCharacter::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  switch (id) {
    case 1:
      varData.SetBoolean(&FActive, 1);
      break;
    case 11:
      varData.SetInteger(&FMapId, kAlwaysWritten);
      break;
    case 12:
      varData.SetInteger(&FX, kAlwaysWritten);
      break;
    case 13:
      varData.SetInteger(&FY, kAlwaysWritten);
      break;
    case 21:
      varData.SetFixed(&FDirection, 1);
      break;
    case 22:
      varData.SetFixed(&FFacing, 1);
      break;
    case 23:
      varData.SetInteger(&FFrame, 1);
      break;
    case 24:
      varData.SetInteger(&FTransparency, 0);
      break;
    case 31:
      varData.SetInteger(&FStepProgress, 0);
      break;
    case 32:
      varData.SetInteger(&FFrequency, 2);
      break;
    case 33:
      varData.SetFixed(&FLayer, 1);
      break;
    case 34:
      varData.SetBoolean(&FNoOverlap, 0);
      break;
    case 35:
      varData.SetFixed(&FAnimationType, 1);
      break;
    case 36:
      varData.SetBoolean(&FFacingLocked, 0);
      break;
    case 37:
      varData.SetInteger(&FSpeed, kAlwaysWritten);
      break;
    case 41:
      varData.SetRecord(&FMoveRoute);
      break;
    case 42:
      varData.SetBoolean(&FCustomRoute, 0);
      break;
    case 43:
      varData.SetInteger(&FRouteIndex, 0);
      break;
    case 44:
      varData.SetBoolean(&FRouteDone, 0);
      break;
    case 46:
      varData.SetBoolean(&FHidden, 0);
      break;
    case 47:
      varData.SetBoolean(&FThrough, 0);
      break;
    case 48:
      varData.SetBoolean(&FAnimationStopped, 0);
      break;
    case 51:
      varData.SetBoolean(&FThroughNow, 0);
      break;
    case 52:
      varData.SetInteger(&FStopCount, 0);
      break;
    case 53:
      varData.SetInteger(&FAnimationCount, 0);
      break;
    case 54:
      varData.SetInteger(&FMoveWait, 0);
      break;
    case 61:
      varData.SetBoolean(&FJumping, 0);
      break;
    case 62:
      varData.SetInteger(&FJumpFromX, 0);
      break;
    case 63:
      varData.SetInteger(&FJumpFromY, 0);
      break;
    case 71:
      varData.SetBoolean(&FExecuting, 0);
      break;
    case 72:
      varData.SetBoolean(&FFlying, 0);
      break;
    case 73:
      varData.SetString(&FSpriteName, true);
      break;
    case 74:
      varData.SetInteger(&FSpriteIndex, 0);
      break;
    case 75:
      varData.SetBoolean(&FUpdated, 0);
      break;
    case 81:
      varData.SetInteger(&FFlashRed, 100);
      break;
    case 82:
      varData.SetInteger(&FFlashGreen, 100);
      break;
    case 83:
      varData.SetInteger(&FFlashBlue, 100);
      break;
    case 84:
      varData.SetDouble(&FFlashLevel, 0);
      break;
    case 85:
      varData.SetInteger(&FFlashFrames, 0);
      break;
    default:
      break;
  }
}

// Resets to a visible, resting character that faces down on the middle frame. FSavedFrequency is
// set along with FFrequency so that both start out equal.
void TQelgCharacter::Clear() {
  FActive = 1;
  FMapId = FX = FY = 0;
  FDirection = FFacing = kDirDown;
  FFrame = 1;
  FTransparency = 0;
  FStepProgress = 0;
  FFrequency = FSavedFrequency = 2;
  FLayer = 1;
  FNoOverlap = 0;
  FAnimationType = 0;
  FFacingLocked = 0;
  FSpeed = 3;
  FMoveRoute.Clear();
  FCustomRoute = 0;
  FRouteIndex = 0;
  FRouteDone = FHidden = FThrough = FAnimationStopped = FThroughNow = 0;
  FStopCount = FAnimationCount = FMoveWait = 0;
  FJumping = 0;
  FJumpFromX = FJumpFromY = 0;
  FExecuting = FFlying = 0;
  FSpriteName.clear();
  FSpriteIndex = 0;
  FUpdated = 0;
  FFlashRed = FFlashGreen = FFlashBlue = 100;
  FFlashLevel = 0;
  FFlashFrames = 0;
}

void TQelgCharacter::LoadFromStream(TStream& stream) {
  TCatalogItem::LoadFromStream(stream);
  // Tiles beyond the largest map by a map's width on either side still wrap and draw safely.
  constexpr int32_t kReach = 2 * kMaxMapSide;
  for (int32_t* tile : {&FX, &FY, &FJumpFromX, &FJumpFromY})
    *tile = std::clamp(*tile, -kReach, kReach);
  // Progress above one full step would place the sprite more than a tile away from its step, and a
  // negative one is no valid state.
  FStepProgress = std::clamp(FStepProgress, 0, kStepUnits);
  // The negated test also catches NaN, which fails both comparisons and would slip through a plain
  // range check.
  if (!(FFlashLevel >= 0 && FFlashLevel <= 32)) FFlashLevel = 0;
  FFlashFrames = std::max(FFlashFrames, 0);
}

// ---- turning ----

void TQelgCharacter::TurnLeft() {
  // Indexed by up, right and down in that order. Left, and any diagonal, falls through to down.
  static constexpr std::array<uint8_t, 3> kLeftOf{kDirLeft, kDirUp, kDirRight};
  FDirection = FDirection < 3 ? kLeftOf[FDirection] : kDirDown;
}

void TQelgCharacter::TurnRight() {
  FDirection = FDirection == kDirUp     ? kDirRight
               : FDirection == kDirDown ? kDirLeft
               : FDirection == kDirLeft ? kDirUp
                                        : kDirDown;
}

// Only right, down and left are matched. Up gives down, and so does any diagonal.
void TQelgCharacter::TurnAround() {
  FDirection = FDirection == kDirRight  ? kDirLeft
               : FDirection == kDirDown ? kDirUp
               : FDirection == kDirLeft ? kDirRight
                                        : kDirDown;
}

void TQelgCharacter::TurnRandomSide() {
  if (Random(2) != 0) {
    TurnRight();
  } else {
    TurnLeft();
  }
}

void TQelgCharacter::FaceRandomDirection() {
  // The draw is used directly as an index, so the argument to Random must match the table's size.
  static constexpr std::array<uint8_t, 4> kByDraw{kDirUp, kDirRight, kDirLeft, kDirDown};
  FDirection = kByDraw[static_cast<size_t>(Random(4))];
}

// On a looping map the target may be nearer across the edge, so it is shifted by one map size when
// that shortens the distance. With width 20, own column 1 and target 18, the target becomes -2 and
// the character turns left.
void TQelgCharacter::TurnToward(int32_t X, int32_t Y) {
  const auto nearer = [](int32_t own, int32_t& target, int32_t size) {
    if (std::abs(own - (target + size)) < std::abs(own - target)) target += size;
    if (std::abs(own - (target - size)) < std::abs(own - target)) target -= size;
  };
  if (GameMap->LoopsHorizontally()) nearer(FX, X, GameMap->GetWidth());
  if (GameMap->LoopsVertically()) nearer(FY, Y, GameMap->GetHeight());
  // The longer axis wins and a tie goes to the vertical one. A target on the character's own tile
  // therefore turns it down.
  if (std::abs(FX - X) > std::abs(FY - Y)) {
    FDirection = X < FX ? kDirLeft : kDirRight;
  } else {
    FDirection = Y < FY ? kDirUp : kDirDown;
  }
}

void TQelgCharacter::FaceHero() {
  int32_t x = 0, y = 0;
  if (partyPosition(x, y)) TurnToward(x, y);
}

// FaceHero picks one of the four straight directions, which TurnAround can reverse exactly. With
// no party linked, the current direction is reversed instead.
void TQelgCharacter::FaceAwayFromHero() {
  FaceHero();
  TurnAround();
}

// Sprites have four facings, so a diagonal keeps the current one if it is part of the movement and
// otherwise flips it. Moving up-right, a character facing up stays so, while one facing left turns
// right.
void TQelgCharacter::UpdateFacing() {
  if (FFacingLocked) return;
  switch (FDirection) {
    case kDirUp:
    case kDirRight:
    case kDirDown:
    case kDirLeft:
      FFacing = FDirection;
      break;
    case kDirUpRight:
      FFacing = FFacing == kDirDown ? kDirUp : FFacing == kDirLeft ? kDirRight : FFacing;
      break;
    case kDirDownRight:
      FFacing = FFacing == kDirUp ? kDirDown : FFacing == kDirLeft ? kDirRight : FFacing;
      break;
    case kDirDownLeft:
      FFacing = FFacing == kDirUp ? kDirDown : FFacing == kDirRight ? kDirLeft : FFacing;
      break;
    case kDirUpLeft:
      FFacing = FFacing == kDirRight ? kDirLeft : FFacing == kDirDown ? kDirUp : FFacing;
      break;
    default:
      break;
  }
}

// ---- moving ----

int32_t TQelgCharacter::DirectionBit(int32_t FromX, int32_t FromY, int32_t ToX, int32_t ToY) const {
  int32_t dx = ToX - FromX, dy = ToY - FromY;
  // A difference of more than one tile means the step crosses a looping edge. On a map 20 wide,
  // going from column 19 to 0 gives -19, which becomes 1 and counts as right.
  if (dx < -1) dx += GameMap->GetWidth();
  if (dx > 1) dx -= GameMap->GetWidth();
  if (dy < -1) dy += GameMap->GetHeight();
  if (dy > 1) dy -= GameMap->GetHeight();
  // Neither a diagonal nor a step on the spot leaves through a single side, so both give kPassAny.
  if (dx != 0 && dy != 0) return kPassAny;
  if (dx < 0) return kPassLeft;
  if (dx > 0) return kPassRight;
  if (dy < 0) return kPassUp;
  if (dy > 0) return kPassDown;
  return kPassAny;
}

// Either character being inactive, flying or passing through rules out a collision. Next, two
// characters with positive ids collide whatever their layers if one of them forbids overlap.
// Otherwise the layers decide, and AlsoSameLevel makes a character on layer 1 block as well.
bool TQelgCharacter::CollidesWith(TQelgCharacter& Other, bool AlsoSameLevel) {
  if (!FActive || !Other.FActive || FFlying || Other.FFlying || FThroughNow || Other.FThroughNow)
    return false;
  if (FID > 0 && Other.FID > 0 && (FNoOverlap || Other.FNoOverlap)) return true;
  return FLayer == Other.FLayer || (AlsoSameLevel && Other.FLayer == 1);
}

// Checks the target tile, then leaving the source, then the characters on the target, and last
// entering it. A character passing through skips all but the first check. With kNoSourceTile as
// FromX, as for a jump, there is no side to leave and the target may be entered from any.
bool TQelgCharacter::CanMove(int32_t FromX, int32_t FromY, int32_t ToX, int32_t ToY) {
  if (!GameMap->IsValid(ToX, ToY)) return false;
  if (FThroughNow) return true;
  const bool hasSource = FromX != kNoSourceTile;
  bool alsoSameLevel = false;
  if (hasSource) {
    FromX = GameMap->WrapX(FromX);
    FromY = GameMap->WrapY(FromY);
    const int32_t leave = DirectionBit(FromX, FromY, ToX, ToY);
    // A tile shown below the characters that its own step could not cross keeps the hero's
    // level off the tile it steps onto.
    if (FLayer == 0 && FSpriteName.empty() && GameMap->FChipset) {
      const int32_t own = GameMap->FChipset->UpperPassAt(FSpriteIndex);
      alsoSameLevel = !(own & (1 << leave));
    }
    if (!GameMap->CanPass(FromX, FromY, leave, FID)) return false;
  }
  // Wrapped only now, because the leaving side is worked out from the unwrapped target; the
  // comparisons below need real map tiles.
  ToX = GameMap->WrapX(ToX);
  ToY = GameMap->WrapY(ToY);
  const int32_t count = GameMap->GetCharacterCount();
  for (int32_t i = 0; i < count; ++i) {
    TQelgCharacter* other = GameMap->GetCharacter(i);
    if (!other || other == this || other->FX != ToX || other->FY != ToY) continue;
    // The other character may be about to step away this frame, so it gets its turn first and its
    // position is read again afterwards. Update marks a character before acting, so two that check
    // each other do not recurse without end.
    other->Update();
    if (other->FX == ToX && other->FY == ToY && CollidesWith(*other, alsoSameLevel)) return false;
  }
  const int32_t enter = hasSource ? DirectionBit(ToX, ToY, FromX, FromY) : kPassAny;
  return GameMap->CanPass(ToX, ToY, enter, FID);
}

bool TQelgCharacter::CanStep(int32_t FromX, int32_t FromY, int32_t Direction) {
  return CanMove(FromX, FromY, FromX + DirectionDX(Direction), FromY + DirectionDY(Direction));
}

void TQelgCharacter::Move(int32_t Direction) {
  if (IsStepping() || Direction < kDirUp || Direction > kDirUpLeft) return;
  // The turn comes before the passability test, so a blocked character still turns towards the
  // obstacle.
  FDirection = static_cast<uint8_t>(Direction);
  UpdateFacing();
  const int32_t dx = DirectionDX(Direction), dy = DirectionDY(Direction);
  bool allowed;
  if (dx == 0 || dy == 0) {
    allowed = CanStep(FX, FY, Direction);
  } else {
    const int32_t vertical = dy < 0 ? kDirUp : kDirDown;
    const int32_t horizontal = dx < 0 ? kDirLeft : kDirRight;
    // A diagonal needs one of the two ways around the corner to be open for both of its straight
    // steps. For up-right that is up then right, or right then up.
    allowed = (CanStep(FX, FY, vertical) && CanStep(FX, FY + dy, horizontal)) ||
              (CanStep(FX, FY, horizontal) && CanStep(FX + dx, FY, vertical));
  }
  if (!allowed) return;
  // The character occupies the new tile at once, so others already collide with it there while the
  // sprite is still on its way.
  FX = GameMap->WrapX(FX + dx);
  FY = GameMap->WrapY(FY + dy);
  FStepProgress = kStepUnits;
}

// Landing on the own tile is allowed without a check and keeps the facing. Any other target turns
// the sprite even if facing is locked, and even if the landing tile then turns out to be blocked.
void TQelgCharacter::Jump(int32_t X, int32_t Y) {
  TurnToward(X, Y);
  const int32_t toX = GameMap->WrapX(X), toY = GameMap->WrapY(Y);
  if (toX != FX || toY != FY) {
    FFacing = FDirection;
    if (!CanMove(kNoSourceTile, 0, X, Y)) return;
  }
  // The start is stored relative to the wrapped landing tile, so the sprite flies straight over a
  // looping edge. On a map 20 wide, a jump from column 19 to 21 lands on 1 and starts from 19 + 1
  // - 21 = -1.
  FJumpFromX = toX + FX - X;
  FJumpFromY = toY + FY - Y;
  FJumping = 1;
  FStepProgress = kStepUnits;
  FX = toX;
  FY = toY;
}

// ---- screen position ----

int32_t TQelgCharacter::GetScreenX() const {
  const int32_t p = FStepProgress;
  int32_t x;
  if (p > 0 && FJumping) {
    // Blends landing and start tile by the remaining progress, in 256ths of a tile, and divides by
    // 16 to get pixels. The 8 moves the result to the middle of the tile.
    x = ((kStepUnits - p) * FX + p * FJumpFromX) / 16 - GameMap->FDisplayX / 16 + 8;
  } else {
    x = FX * 16 - GameMap->FDisplayX / 16 + 8;
    // Rounds up when moving right and down when moving left, so that both land on the pixel to the
    // left. With p at 8, half a pixel, moving right subtracts 1 and moving left adds 0.
    if (p > 0 && DirectionDX(FDirection) > 0) x -= (p + 15) / 16;
    if (p > 0 && DirectionDX(FDirection) < 0) x += p / 16;
  }
  // The extra 16 pixels keep a sprite that is partly past the right edge in place rather than
  // sending it to the left side.
  if (GameMap->LoopsHorizontally()) x = foldInto(x, -8, GameMap->GetWidth() * 16, 16);
  return x;
}

int32_t TQelgCharacter::GetScreenY() const {
  const int32_t p = FStepProgress;
  int32_t y;
  if (p > 0 && FJumping) {
    y = ((kStepUnits - p) * FY + p * FJumpFromY) / 16 - GameMap->FDisplayY / 16 + 16;
  } else {
    // Y marks the lower edge of the tile, where the feet stand, hence 16 rather than the 8 used
    // for X.
    y = FY * 16 - GameMap->FDisplayY / 16 + 16;
    if (p > 0 && DirectionDY(FDirection) < 0) y += p / 16;
    if (p > 0 && DirectionDY(FDirection) > 0) y -= (p + 15) / 16;
  }
  if (GameMap->LoopsVertically()) y = foldInto(y, 0, GameMap->GetHeight() * 16, 0);
  return y;
}

// Allows a margin of 32 pixels around an area of 320 by 240, so a sprite that only partly reaches
// into view still counts.
bool TQelgCharacter::IsOnScreen() {
  const int32_t x = GetScreenX(), y = GetScreenY();
  return x >= -32 && x <= 352 && y >= -32 && y <= 272;
}

int32_t TQelgCharacter::GetJumpHeight() const {
  if (!FJumping) return 0;
  // Distance from the middle of the jump, which makes the height a parabola. Progress 256 gives 16
  // - 16 = 0, 192 gives 16 - 4 = 12, and 128 gives the peak of 16 pixels.
  const int32_t a = FStepProgress >= 128 ? FStepProgress - 128 : 128 - FStepProgress;
  return 16 - a * a / 1024;
}

int32_t TQelgCharacter::GetTerrainId() const {
  const int32_t tile = GameMap->GetLowerTile(FX, FY);
  if (tile < 0 || !GameMap->FChipset) return 0;
  return GameMap->FChipset->TerrainOfTile(tile);
}

// Only a grounded character on layer 1 is affected by the terrain it stands on; the mode is 0 for
// others and where no terrain entry is found.
int32_t TQelgCharacter::GetTerrainDrawMode() const {
  if (FJumping || FFlying || FLayer != 1) return 0;
  const TQelGroundItem* terrain = DbGround->Find(GetTerrainId());
  return terrain ? terrain->FDrawMode : 0;
}

// During a step FX and FY already name the destination, so both characters must be at rest for
// equal tiles to mean equal places.
bool TQelgCharacter::SamePositionAs(const TQelgCharacter& Other) const {
  return FX == Other.FX && FY == Other.FY && !IsStepping() && !Other.IsStepping();
}

// ---- state changes ----

void TQelgCharacter::SetGraphic(const std::string& Name, int32_t Index) {
  if (!Name.empty()) GameMap->GetCharsetGraphic().Load(Name);
  FSpriteName = Name;
  FSpriteIndex = Index;
}

// Stores the tile as given, without wrapping or a passability check, and drops the progress so
// that the character stands there at once.
void TQelgCharacter::SetPosition(int32_t MapId, int32_t X, int32_t Y) {
  FMapId = MapId;
  FX = X;
  FY = Y;
  FStepProgress = 0;
}

void TQelgCharacter::SetFlash(int32_t Red, int32_t Green, int32_t Blue, double Level,
                              int32_t Frames) {
  FFlashRed = Red;
  FFlashGreen = Green;
  FFlashBlue = Blue;
  FFlashLevel = Level;
  FFlashFrames = Frames;
}

// Also puts FThroughNow back to the lasting setting in FThrough, whichever way the visibility
// changes.
void TQelgCharacter::SetHidden(bool Value) {
  FHidden = Value;
  FThroughNow = FThrough;
}

// ---- frame ----

void TQelgCharacter::Update() {
  if (!FActive || FUpdated) return;
  // Set before any work, since UpdateSelf can reach this character again through another one's
  // CanMove. The flag has to be cleared before the next frame or the character stands still.
  FUpdated = 1;
  if (!IsStepping()) UpdateSelf();
  if (FFlashFrames > 0) --FFlashFrames;
  GradualStep(FFlashLevel, 0, FFlashFrames);
  // Tested again because UpdateSelf may just have started a step, which then advances in this same
  // frame.
  if (IsStepping()) {
    AdvanceStep(FJumping ? JumpStepTable(FSpeed) : WalkStepTable(FSpeed));
  } else if (FCustomRoute || FStopCount == 0 ||
             (!FExecuting && (!GameScripter->IsRunning() || GameSystem->FMessageEventsMove))) {
    // Counting up is what lets the next route command run, so a running script holds back a
    // character without a custom route. The first frame at rest is counted regardless, so that
    // UpdateAnimation sees it standing.
    ++FStopCount;
  }
  UpdateAnimation();
}

// Any overshoot is dropped: a jump at speed 2 takes 12 a frame, reaches 4 after 21 frames and ends
// on the 22nd. A custom route whose last command was this step finishes here, and FRouteDone stays
// set only if it repeats, as CancelMoveRoute clears it.
void TQelgCharacter::AdvanceStep(int32_t Amount) {
  FStepProgress -= Amount;
  if (FStepProgress <= 0) {
    FStepProgress = 0;
    FJumping = 0;
    if (FCustomRoute && FRouteIndex >= FMoveRoute.CommandCount()) {
      FRouteDone = 1;
      FRouteIndex = 0;
      if (!FMoveRoute.FRepeat) CancelMoveRoute();
    }
  }
  FStopCount = 0;
}

void TQelgCharacter::UpdateAnimation() {
  const int32_t walk = lookUp(kWalkFrameFrames, FSpeed);
  const int32_t stand = lookUp(kStandFrameFrames, FSpeed);
  // A moving character has its count reset by AdvanceStep each frame, so anything above zero means
  // it is at rest.
  const bool standing = FStopCount > 0;
  switch (FAnimationType) {
    case 0:
    case 2:
      // A standing walker comes to rest on a middle frame.
      if (!FJumping && !(standing && FFrame % 2 == 1 && FAnimationCount >= walk - 1))
        ++FAnimationCount;
      break;
    case 1:
    case 3:
      if (!FJumping) ++FAnimationCount;
      break;
    case 5:
      ++FAnimationCount;
      break;
    default:
      break;
  }
  if (FAnimationType <= 3) {
    // At speed 3 the limits are 8 frames walking and 10 standing. A walker of type 0 that stops on
    // frame 0 reaches frame 1 after 10 counts and then holds at 7, so its first walking frame
    // brings the count to 8 and moves the legs at once.
    if ((!standing && FAnimationCount >= walk) || (standing && FAnimationCount >= stand)) {
      FFrame = (FFrame + 1) % 4;
      FAnimationCount = 0;
    }
    if (FJumping || FAnimationStopped) {
      FFrame = 1;
      FAnimationCount = 0;
    }
  } else if (FAnimationType == 5 && FAnimationCount >= lookUp(kSpinFrames, FSpeed)) {
    // Only the sprite spins, through up, right, down and left; the movement direction is left
    // alone.
    FFacing = (FFacing + 1) % 4;
    FAnimationCount = 0;
  }
}

// ---- routes ----

void TQelgCharacter::SetMoveRoute(const uint8_t* Commands, int32_t Count, int32_t Frequency,
                                  bool Repeat, bool Skip) {
  // Saved only when no custom route is active. Otherwise a second route would save the first one's
  // frequency and the character's own would be lost.
  if (!FCustomRoute) FSavedFrequency = FFrequency;
  FExecuting = 0;
  FRouteIndex = 0;
  FCustomRoute = 1;
  FRouteDone = 0;
  FStopCount = kRunAtOnce;
  FFrequency = Frequency;
  if (FFrequency != FSavedFrequency) FMoveWait = FrequencyWaitTable(Frequency);
  FMoveRoute.FRepeat = Repeat;
  FMoveRoute.FSkippable = Skip;
  FMoveRoute.SetCommandData(Commands, Count);
  // An empty route would never reach its end, so it is cancelled at once, which also restores the
  // frequency.
  if (FMoveRoute.CommandCount() == 0) CancelMoveRoute();
}

void TQelgCharacter::CancelMoveRoute() {
  // Without an active route the saved frequency may be out of date and must not overwrite the
  // current one.
  if (FCustomRoute) {
    FFrequency = FSavedFrequency;
    FMoveWait = FrequencyWaitTable(FFrequency);
  }
  FCustomRoute = 0;
  FRouteDone = 0;
}

// Runs commands until one starts a step, sets a wait that is not over yet or asks to stop.
// Commands that take no time can thus share a frame.
void TQelgCharacter::ExecuteMoveRoute(TQelMoveRoute& Route, int32_t& Index, bool IsCustom) {
  if ((IsCustom && !FCustomRoute) || Route.CommandCount() == 0) return;
  const int32_t start = Index;
  for (;;) {
    if (IsStepping() || FStopCount < FMoveWait) return;
    if (Index >= Route.CommandCount()) {
      if (IsCustom) FRouteDone = 1;
      if (!Route.FRepeat) {
        if (IsCustom) CancelMoveRoute();
        return;
      }
      Index = 0;
      // Keeps a repeating route without waits from looping forever. Starting at 0, the wrap ends
      // the pass; starting at 1 of three commands, it runs 1, 2 and 0 and stops when the index is
      // back at 1.
      if (start == 0) return;
    }
    const int32_t current = Index;
    if (!ExecuteMoveCommand(Route, Index)) return;
    // An unchanged index means the command was blocked and is to be tried again on a later frame.
    if (Index == current || Index == start) return;
  }
}

// Codes 0 to 10 pick a direction, codes 12 to 22 set or turn it.
void TQelgCharacter::ChooseDirection(int32_t Code) {
  switch (Code) {
    case kRouteMoveRandom:
      FaceRandomDirection();
      break;
    case kRouteMoveTowardHero:
      FaceHero();
      break;
    case kRouteMoveAwayFromHero:
      FaceAwayFromHero();
      break;
    case 16:
      TurnRight();
      break;
    case 17:
      TurnLeft();
      break;
    case 18:
      TurnAround();
      break;
    case 19:
      TurnRandomSide();
      break;
    case 20:
      FaceRandomDirection();
      break;
    case 21:
      FaceHero();
      break;
    case 22:
      FaceAwayFromHero();
      break;
    default:
      // The lowest codes are the direction values themselves, diagonals included. The four facing
      // codes are offset by 12, so 13 becomes 1, right.
      if (Code >= kDirUp && Code <= kDirUpLeft) FDirection = static_cast<uint8_t>(Code);
      if (Code >= kRouteFaceFirst && Code < kRouteFaceFirst + 4)
        FDirection = static_cast<uint8_t>(Code - kRouteFaceFirst);
      break;
  }
}

// Index must name an existing command, which ExecuteMoveRoute checks beforehand. Returning false
// ends the run for this frame.
bool TQelgCharacter::ExecuteMoveCommand(TQelMoveRoute& Route, int32_t& Index) {
  const TQelMoveRouteItem& command = *Route.CommandAt(Index);
  const int32_t code = command.FCode;
  // Read before the command runs, so a frequency change affects only the commands after it.
  const int32_t wait = FrequencyWaitTable(FFrequency);
  if (code <= kRouteMoveLast) {
    const uint8_t direction = FDirection, facing = FFacing;
    if (code != kRouteMoveForward) ChooseDirection(code);
    Move(FDirection);
    const bool started = IsStepping();
    // A blocked move stays current and is retried, unless the route may skip it. A skipped one
    // gets its old direction and facing back, as if it had not been tried.
    if (started || Route.FSkippable) ++Index;
    if (!started && Route.FSkippable) FDirection = direction;
    // Moving forward never changes the sprite's facing, even where Move has just updated it.
    if ((!started && Route.FSkippable) || code == kRouteMoveForward) FFacing = facing;
    FMoveWait = wait;
    return true;
  }
  if (code <= kRouteFaceLast) {
    // Turns are relative to what the sprite shows, since the last movement may have been diagonal
    // or made with facing locked. The result is written to FFacing despite a lock.
    FDirection = FFacing;
    ChooseDirection(code);
    FFacing = FDirection;
    FMoveWait = wait / 2;
    FStopCount = 0;
    ++Index;
    return true;
  }
  if (code == kRouteJumpBegin) return ExecuteJumpBlock(Route, Index);
  // Advanced before the command runs, so the index is at least 1 here. If it is 0 after the switch
  // case refreshes the pages, the route was restarted.
  ++Index;
  switch (code) {
    case kRouteWait:
      // At frequency 3 this gives 64 / 2 + 20 = 52 frames, counted from zero by the reset below.
      FMoveWait = wait / 2 + 20;
      FStopCount = 0;
      break;
    case kRouteLockFacing:
      FFacingLocked = 1;
      break;
    case kRouteUnlockFacing:
      // Animation types 2 to 4 keep their facing locked, so a route cannot release it.
      if (FAnimationType < 2 || FAnimationType > 4) FFacingLocked = 0;
      break;
    case kRouteSpeedUp:
      FSpeed = std::min(FSpeed + 1, 6);
      break;
    case kRouteSpeedDown:
      FSpeed = std::max(FSpeed - 1, 1);
      break;
    case kRouteFrequencyUp:
      FFrequency = std::min(FFrequency + 1, 8);
      break;
    case kRouteFrequencyDown:
      FFrequency = std::max(FFrequency - 1, 1);
      break;
    case mcSwitchOn:
    case mcSwitchOff:
      GameSystem->SetSwitch(command.FParam, code == mcSwitchOn);
      GameMap->FEvents.RefreshPages();
      // A page change that restarted this route ends the run.
      return Index != 0;
    case mcChangeGraphic:
      SetGraphic(command.FGraphicName, command.FGraphicIndex);
      break;
    case mcPlaySound: {
      TQelSound sound;
      sound.FName = command.FSoundName;
      sound.FVolume = command.FSoundVolume;
      sound.FTempo = command.FSoundTempo;
      sound.FBalance = command.FSoundBalance;
      GameSystem->PlaySound(sound);
      break;
    }
    case kRouteThroughOn:
    case kRouteThroughOff:
      // FThroughNow is what the collision checks read, and FThrough is what SetHidden later
      // restores, so both must change together.
      FThrough = FThroughNow = code == kRouteThroughOn;
      break;
    case kRouteAnimationStop:
      FAnimationStopped = 1;
      break;
    case kRouteAnimationGo:
      FAnimationStopped = 0;
      break;
    case kRouteFainter:
      FTransparency = std::min(FTransparency + 1, 7);
      break;
    case kRouteClearer:
      FTransparency = std::max(FTransparency - 1, 0);
      break;
    default:
      break;
  }
  return true;
}

// Adds up all moves in the block and makes them one jump. From tile 5, 5 the commands right, up
// and forward lead through 6, 5 and 6, 4 to 6, 3. Tiles in between are not checked, only the
// landing.
bool TQelgCharacter::ExecuteJumpBlock(TQelMoveRoute& Route, int32_t& Index) {
  const int32_t blockStart = Index;
  const uint8_t direction = FDirection, facing = FFacing;
  int32_t x = FX, y = FY;
  for (++Index;; ++Index) {
    const TQelMoveRouteItem* command = Route.CommandAt(Index);
    // A block without an end command makes no jump; the index is then past the route's last
    // command.
    if (!command) return false;
    const int32_t code = command->FCode;
    if (code == kRouteJumpEnd) break;
    // Turns inside the block move nothing themselves but decide where a later forward move leads.
    if (code < kRouteMoveForward || (code >= kRouteFaceFirst && code <= kRouteFaceLast))
      ChooseDirection(code);
    if (code <= kRouteMoveLast) {
      x += DirectionDX(FDirection);
      y += DirectionDY(FDirection);
    }
  }
  ++Index;
  FMoveWait = FrequencyWaitTable(FFrequency);
  Jump(x, y);
  if (IsStepping()) return true;
  if (Route.FSkippable) {
    FDirection = direction;
    FFacing = facing;
  } else {
    // Back to the start of the block, so that the whole jump is collected and tried again.
    Index = blockStart;
  }
  return true;
}

// ---- drawing ----

void TQelgCharacter::Draw(TCaldraBoard& Board) {
  if (!FActive) return;
  const int32_t x = GetScreenX() + GameScreen->FShakeX;
  // Screen Y grows downwards, so the height is subtracted to lift the sprite.
  const int32_t y = GetScreenY() + GameScreen->FShakeY - GetJumpHeight();
  if (FSpriteName.empty()) {
    DrawTile(Board, x, y);
    return;
  }
  DrawSprite(Board, x, y);
  const int32_t width = GameMap->GetWidth(), height = GameMap->GetHeight();
  // A view 20 tiles wide can touch 21 columns while scrolling, so on a small looping map one
  // character may show at both edges. Folding has already chosen the left or upper place, so
  // copies are needed only to the right and below.
  const bool copyRight = GameMap->LoopsHorizontally() && width <= 21;
  const bool copyDown = GameMap->LoopsVertically() && height <= 16;
  if (copyRight) DrawSprite(Board, x + width * 16, y);
  if (copyRight && copyDown) DrawSprite(Board, x + width * 16, y + height * 16);
  if (copyDown) DrawSprite(Board, x, y + height * 16);
}

void TQelgCharacter::DrawSprite(TCaldraBoard& Board, int32_t X, int32_t Y) {
  TQelCharSetGraphic& cache = GameMap->GetCharsetGraphic();
  int index = cache.IndexOf(FSpriteName);
  // The sheet may not be in the cache at this point, for example when the name was set without
  // SetGraphic.
  if (index < 0) index = cache.Load(FSpriteName);
  TCaldraSheet& sheet = cache.GetSheet(index);
  // Characters with the same sprite name share one sheet, so flash, tone and transparency are set
  // anew before each draw.
  sheet.FColorControl1->SetBlend(FFlashRed, FFlashGreen, FFlashBlue, RoundToInt(FFlashLevel), true);
  sheet.FColorControl2->SetAll(GameScreen->GetToneRed(), GameScreen->GetToneGreen(),
                               GameScreen->GetToneBlue(), GameScreen->GetToneSaturation(),
                               GameScreen->FFlashRed, GameScreen->FFlashGreen,
                               GameScreen->FFlashBlue, GameScreen->GetFlashLevel(), true);
  cache.FTransparencyLevel = FTransparency;
  cache.Draw(Board, X, Y, index, FSpriteIndex, FFacing, FFrame, GetTerrainDrawMode());
}

void TQelgCharacter::DrawTile(TCaldraBoard& Board, int32_t X, int32_t Y) {
  TQelChipSetGraphic& tiles = GameMap->GetChipsetGraphic();
  tiles.SetOpacityLevel(FTransparency);
  // Turns the bottom-middle point used for characters into the tile's upper left corner.
  tiles.DrawTile(Board, X - 8, Y - 16, 16, TQelgMap::kUpperTileBase + FSpriteIndex,
                 GameSystem->FFrameCounter);
  // The graphic belongs to the map, so the level is put back or later tiles would be drawn with
  // this character's transparency.
  tiles.SetOpacityLevel(0);
}
