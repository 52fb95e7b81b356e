#pragma once

#include <array>
#include <cstdint>

#include "data/Catalog.h"
#include "data/GR_Animation.h"
#include "media/CaldraBoard.h"
#include "media/CaldraSheet.h"
#include "media/Geometry.h"
#include "media/Rounding.h"
#include "state/world/CharacterNumbers.h"

// One frame of a gradual change: the rest of the way shared over the frames still to come, so
// the value lands on its target when none are left. A count below 0 (a damaged save) lands at
// once instead of dividing by zero or moving away.
void GradualStep(double& Current, double Target, int32_t FramesLeft);

// The map characters a map animation plays on, found by script number (the party, a vehicle, or
// else the current map's event of that number) every time the animation uses one. The map
// installs it as GameAnimationTargets; while none is installed no character exists. Asking
// again each time means an event freed by rebuilding the map is never reached.
class TQelgAnimationTargets {
 public:
  virtual ~TQelgAnimationTargets() = default;
  // Whether the character exists on the current map now.
  virtual bool HasTarget(int32_t Target) const = 0;
  // The anchor of its sprite (the middle of its feet) on the screen, in pixels.
  virtual TPoint GetTargetScreenPosition(int32_t Target) const = 0;
  // Its own flash, as TQelgCharacter.SetFlash.
  virtual void SetTargetFlash(int32_t Target, int32_t Red, int32_t Green, int32_t Blue,
                              double Level, int32_t Frames) = 0;
};
extern TQelgAnimationTargets* GameAnimationTargets;

// What event commands lay over the whole view and every sprite takes over when it draws: a tone
// that changes toward a target, a fading flash, a horizontal shake, rain or snow, and one battle
// animation played on the map. Saved as a record of the save file.
class TQelgScreen : public TCatalogBaseItem {
 public:
  enum : int32_t { kWeatherNone = 0, kWeatherRain = 1, kWeatherSnow = 2 };
  static constexpr int32_t kMaxWeatherStrength = 2;
  static constexpr int32_t kParticleCount = 100;
  // The particle field, repeated over the screen.
  static constexpr int32_t kFieldWidth = 320;
  static constexpr int32_t kFieldHeight = 160;
  // The weather scroll wraps at these, in sixteenths of a pixel.
  static constexpr int32_t kScrollWidth = 16 * kFieldWidth;
  static constexpr int32_t kScrollHeight = 16 * kFieldHeight;

  struct TParticle {
    int32_t Life = 0;
    int32_t X = 0;
    int32_t Y = 0;
  };

  TQelgScreen();

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  // Every saved field to its default and fresh particles.
  void Clear() override;
  // Keeps the weather strength in range, and sets a playing map animation up again from its
  // saved number and counter (ending it when the database no longer has it or the counter lies
  // outside it).
  void LoadFromStream(TStream& Stream) override;

  // Current values taken to the nearest integer.
  int32_t GetToneRed() const;
  int32_t GetToneGreen() const;
  int32_t GetToneBlue() const;
  int32_t GetToneSaturation() const;
  int32_t GetFlashLevel() const;

  // With 0 frames the tone changes at once.
  void SetTint(int32_t Red, int32_t Green, int32_t Blue, int32_t Saturation, int32_t Frames);
  void Flash(int32_t Red, int32_t Green, int32_t Blue, double Level, int32_t Frames);
  void Shake(int32_t Power, int32_t Speed, int32_t Frames);
  // Strength is kept to 0..2.
  void SetWeather(int32_t Weather, int32_t Strength);
  // Raises the database's "Invalid Name Of Battle Animation" for an unknown animation and
  // "Invalid Event!" when the target character is not on the map.
  void ShowAnimation(int32_t AnimationId, int32_t Target, bool WholeScreen);
  void StopAnimation() { FAnimationPlaying = false; }

  void Update();
  void DrawWeather(TCaldraBoard& Board);
  void DrawAnimation(TCaldraBoard& Board);

  // Amounts in sixteenths of a pixel; the map calls the one that keeps the weather on the map.
  void ShiftWeatherUp(int32_t Amount);
  void ShiftWeatherDown(int32_t Amount);
  void ShiftWeatherLeft(int32_t Amount);
  void ShiftWeatherRight(int32_t Amount);

  int32_t FTargetRed, FTargetGreen, FTargetBlue, FTargetSaturation;
  double FToneRed, FToneGreen, FToneBlue, FToneSaturation;
  int32_t FToneFrames;
  int32_t FFlashRed, FFlashGreen, FFlashBlue;
  double FFlashLevel;
  int32_t FFlashFrames;
  int32_t FShakePower, FShakeSpeed;
  // Everything drawn on the map adds these to its position.
  int32_t FShakeX, FShakeY;
  int32_t FShakeFrames;
  TQelAnimationGraphic FAnimation;
  int32_t FWeatherX, FWeatherY;
  int32_t FAnimationId;
  int32_t FAnimationTarget;
  int32_t FAnimationCounter;
  uint8_t FAnimationPlaying;
  uint8_t FAnimationWholeScreen;
  TCaldraSheet FWeatherSheet;
  int32_t FWeather;
  int32_t FWeatherStrength;
  std::array<TParticle, kParticleCount> FParticles;

 private:
  void UpdateTone();
  void UpdateFlash();
  void UpdateShake();
  void UpdateAnimation();
  void UpdateWeather();
  // The animation's frame count, or 0 when the database lacks it.
  int32_t AnimationFrames() const;
  // Calls drawAt(x, y) for the twelve places that repeat the particle field over the screen.
  template <typename DrawAt>
  void Tiled(DrawAt drawAt) const;
};

extern TQelgScreen* GameScreen;
