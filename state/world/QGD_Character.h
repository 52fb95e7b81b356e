#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "data/Catalog.h"
#include "data/QD_MoveRoute.h"
#include "media/CaldraBoard.h"

// Everything that stands and walks on a map: the party, the vehicles and the map events.
//
// A position is a whole tile; a step under way is the distance left, FStepProgress, 256 for
// a tile counting down to 0, while FX and FY already hold the destination.
//
// Move directions: 0 up, 1 right, 2 down, 3 left, 4 up-right, 5 down-right, 6 down-left,
// 7 up-left; a sprite faces one of the first four.

inline constexpr uint8_t kDirUp = 0;
inline constexpr uint8_t kDirRight = 1;
inline constexpr uint8_t kDirDown = 2;
inline constexpr uint8_t kDirLeft = 3;
inline constexpr uint8_t kDirUpRight = 4;
inline constexpr uint8_t kDirDownRight = 5;
inline constexpr uint8_t kDirDownLeft = 6;
inline constexpr uint8_t kDirUpLeft = 7;

// Passability bits of a tile as the step between two tiles tests them.
enum TQelgPassBit : int32_t {
  kPassDown = 0,
  kPassLeft = 1,
  kPassRight = 2,
  kPassUp = 3,
  kPassAny = 4,
};

// The column and row change of a step in a move direction (0 for other values).
int32_t DirectionDX(int32_t Direction);
int32_t DirectionDY(int32_t Direction);

// Marks a call without a source tile (a jump lands from nowhere).
inline constexpr int32_t kNoSourceTile = INT32_MAX;

// Tables by speed 1 to 6 and frequency 1 to 8; values outside clamp to the nearest entry.
int32_t WalkStepTable(int32_t Speed);
int32_t JumpStepTable(int32_t Speed);
int32_t FrequencyWaitTable(int32_t Frequency);

class TQelgCharacter : public TCatalogItem {
 public:
  explicit TQelgCharacter(int32_t Id);

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;
  // Also keeps a damaged record's position, step and flash inside the ranges the game uses, so
  // no later arithmetic on them overflows.
  void LoadFromStream(TStream& stream) override;

  virtual bool IsOnScreen();
  virtual bool CollidesWith(TQelgCharacter& Other, bool AlsoSameLevel);
  virtual bool CanMove(int32_t FromX, int32_t FromY, int32_t ToX, int32_t ToY);
  virtual void Move(int32_t Direction);
  virtual void AdvanceStep(int32_t Amount);
  virtual void UpdateAnimation();
  // What the character does on its own while standing; nothing here.
  virtual void UpdateSelf() {}
  virtual void UpdateFacing();
  virtual void SetGraphic(const std::string& Name, int32_t Index);
  virtual void SetPosition(int32_t MapId, int32_t X, int32_t Y);
  // Once a frame from the field scene, and on demand from another character's CanMove.
  virtual void Update();
  virtual void Draw(TCaldraBoard& Board);

  void SetFlash(int32_t Red, int32_t Green, int32_t Blue, double Level, int32_t Frames);
  // A forced route from the route's encoded command bytes.
  void SetMoveRoute(const uint8_t* Commands, int32_t Count, int32_t Frequency, bool Repeat,
                    bool Skip);
  void CancelMoveRoute();
  void ExecuteMoveRoute(TQelMoveRoute& Route, int32_t& Index, bool IsCustom);
  // A forced route that has not yet run to its end.
  bool HasForcedRoute() const { return FCustomRoute && !FRouteDone; }

  void Jump(int32_t X, int32_t Y);
  // The passability bit of the step between two tiles, across the wrap of a looping map.
  int32_t DirectionBit(int32_t FromX, int32_t FromY, int32_t ToX, int32_t ToY) const;

  // All but UpdateFacing change FDirection only.
  void TurnToward(int32_t X, int32_t Y);
  void TurnLeft();
  void TurnRight();
  void TurnAround();
  void TurnRandomSide();
  void FaceRandomDirection();
  void FaceHero();
  void FaceAwayFromHero();

  // The sprite's anchor (bottom centre) on the screen, in pixels.
  int32_t GetScreenX() const;
  int32_t GetScreenY() const;
  int32_t GetJumpHeight() const;
  int32_t GetTerrainId() const;
  int32_t GetTerrainDrawMode() const;
  bool SamePositionAs(const TQelgCharacter& Other) const;
  bool IsStepping() const { return FStepProgress > 0; }

  void SetHidden(bool Value);

  uint8_t FActive;
  int32_t FMapId;
  int32_t FX, FY;
  uint8_t FDirection;
  uint8_t FFacing;
  int32_t FFrame;
  int32_t FTransparency;
  int32_t FStepProgress;
  int32_t FFrequency;
  int32_t FSavedFrequency;
  uint8_t FLayer;
  uint8_t FNoOverlap;
  uint8_t FAnimationType;
  uint8_t FFacingLocked;
  int32_t FSpeed;
  TQelMoveRoute FMoveRoute;
  uint8_t FCustomRoute;
  int32_t FRouteIndex;
  uint8_t FRouteDone;
  uint8_t FHidden;
  uint8_t FThrough;
  uint8_t FAnimationStopped;
  uint8_t FThroughNow;
  int32_t FStopCount;
  int32_t FAnimationCount;
  int32_t FMoveWait;
  uint8_t FJumping;
  int32_t FJumpFromX, FJumpFromY;
  uint8_t FExecuting;
  uint8_t FFlying;
  std::string FSpriteName;
  int32_t FSpriteIndex;
  uint8_t FUpdated;
  int32_t FFlashRed, FFlashGreen, FFlashBlue;
  double FFlashLevel;
  int32_t FFlashFrames;

 private:
  // One route command; the jump block gathers the commands up to its end. Both answer false
  // when the run ends for this frame.
  bool ExecuteMoveCommand(TQelMoveRoute& Route, int32_t& Index);
  bool ExecuteJumpBlock(TQelMoveRoute& Route, int32_t& Index);
  void ChooseDirection(int32_t Code);
  bool CanStep(int32_t FromX, int32_t FromY, int32_t Direction);
  void DrawSprite(TCaldraBoard& Board, int32_t X, int32_t Y);
  void DrawTile(TCaldraBoard& Board, int32_t X, int32_t Y);
};
