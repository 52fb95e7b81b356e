/*
 * Keeps the effects laid over the whole view and moves them on once per Update. Commands such as
 * SetTint, Flash, Shake and SetWeather store goals, levels and frame counts; Update first counts
 * the frames down, then steps tone, flash, shake, animation and weather, and the draw methods show
 * the result without advancing it. A playing animation writes into the same flash fields that
 * UpdateFlash fades, so the order inside Update matters. The weather scroll serves both the
 * particles and whole-screen animations. Particles are not saved, and the animation player is set
 * up again on loading.
 */
#include "state/world/QGD_Screen.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "data/QD_Animation.h"
#include "state/Random.h"

TQelgScreen* GameScreen = nullptr;
TQelgAnimationTargets* GameAnimationTargets = nullptr;

namespace {

// The streak drops four rows for each column it moves left, the same slope as the rain's movement
// in UpdateWeather, so a drop travels along its own line. Change both together.
constexpr int32_t kStreakHeight = 24;
constexpr int32_t kStreakWidth = 6;
constexpr int32_t kFlakeSize = 2;
constexpr int32_t kRainLife = 12;
constexpr int32_t kSnowLife = 30;

// With no targets installed this is false, so callers may use GameAnimationTargets without a null
// test once it has returned true.
bool targetExists(int32_t target) {
  return GameAnimationTargets && GameAnimationTargets->HasTarget(target);
}

}  // namespace

// Expects the count after this frame has been taken off, as Update does. From 100 to 200 with 4
// frames, the counts 3, 2, 1, 0 give 25/1 shares of 100/4, 75/3, 50/2 and 25/1: 125, 150, 175,
// 200.
void GradualStep(double& Current, double Target, int32_t FramesLeft) {
  Current += (Target - Current) / (std::max(FramesLeft, 0) + 1.0);
}

TQelgScreen::TQelgScreen() {
  // A streak slanting from its top right to its bottom left, and a 2 by 2 flake under it.
  FWeatherSheet.SetSize(kStreakWidth, kStreakHeight + kFlakeSize);
  FWeatherSheet.SetPaletteEntry(1, 255, 255, 255);
  // Rows 0 to 3 fall in column 5 and rows 20 to 23 in column 0, so the 24 rows just fill the 6
  // columns.
  for (int32_t r = 0; r < kStreakHeight; ++r) FWeatherSheet.ScanLine(r)[5 - r / 4] = 1;
  FWeatherSheet.FillRect(Bounds(0, kStreakHeight, kFlakeSize, kFlakeSize), 1);
  FWeatherSheet.FTransparent = true;
  FWeatherSheet.UpdatePalette();
  // The plain number fields have no initializers, so this call gives them their first values.
  Clear();
}

// The second argument repeats the value Clear gives the field, so a change to one default belongs
// in both places. The ids are the save format and must keep their fields.
void TQelgScreen::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  switch (id) {
    case 1:
      return varData.SetInteger(&FTargetRed, 100);
    case 2:
      return varData.SetInteger(&FTargetGreen, 100);
    case 3:
      return varData.SetInteger(&FTargetBlue, 100);
    case 4:
      return varData.SetInteger(&FTargetSaturation, 100);
    case 11:
      return varData.SetDouble(&FToneRed, 100);
    case 12:
      return varData.SetDouble(&FToneGreen, 100);
    case 13:
      return varData.SetDouble(&FToneBlue, 100);
    case 14:
      return varData.SetDouble(&FToneSaturation, 100);
    case 15:
      return varData.SetInteger(&FToneFrames, 0);
    case 21:
      return varData.SetInteger(&FFlashRed, 0);
    case 22:
      return varData.SetInteger(&FFlashGreen, 0);
    case 23:
      return varData.SetInteger(&FFlashBlue, 0);
    case 24:
      return varData.SetDouble(&FFlashLevel, 0);
    case 25:
      return varData.SetInteger(&FFlashFrames, 0);
    case 31:
      return varData.SetInteger(&FShakePower, 0);
    case 32:
      return varData.SetInteger(&FShakeSpeed, 0);
    case 33:
      return varData.SetInteger(&FShakeX, 0);
    case 34:
      return varData.SetInteger(&FShakeY, 0);
    case 35:
      return varData.SetInteger(&FShakeFrames, 0);
    case 41:
      return varData.SetInteger(&FWeatherX, 0);
    case 42:
      return varData.SetInteger(&FWeatherY, 0);
    case 43:
      return varData.SetInteger(&FAnimationId, 0);
    case 44:
      return varData.SetInteger(&FAnimationTarget, 0);
    case 45:
      return varData.SetInteger(&FAnimationCounter, 0);
    case 46:
      return varData.SetBoolean(&FAnimationPlaying, 0);
    case 47:
      return varData.SetBoolean(&FAnimationWholeScreen, 0);
    case 48:
      return varData.SetInteger(&FWeather, 0);
    case 49:
      return varData.SetInteger(&FWeatherStrength, 0);
  }
}

void TQelgScreen::Clear() {
  FTargetRed = FTargetGreen = FTargetBlue = FTargetSaturation = 100;
  FToneRed = FToneGreen = FToneBlue = FToneSaturation = 100;
  FToneFrames = 0;
  FFlashRed = FFlashGreen = FFlashBlue = 0;
  FFlashLevel = 0;
  FFlashFrames = 0;
  FShakePower = FShakeSpeed = FShakeX = FShakeY = FShakeFrames = 0;
  FWeatherX = FWeatherY = 0;
  FAnimationId = FAnimationTarget = FAnimationCounter = 0;
  FAnimationPlaying = FAnimationWholeScreen = 0;
  FWeather = kWeatherNone;
  FWeatherStrength = 0;
  // The scattered lives keep the particles from all expiring together. A life above the current
  // weather's own maximum is still counted down but stays undrawn until it comes into range.
  for (TParticle& particle : FParticles) {
    particle.Life = Random(40);
    particle.X = Random(kFieldWidth);
    particle.Y = Random(kFieldHeight);
  }
}

void TQelgScreen::LoadFromStream(TStream& Stream) {
  TCatalogBaseItem::LoadFromStream(Stream);
  // The particle count and the opacity follow the strength, and everything drawn on the map
  // adds the offsets: a damaged save must not take them out of their ranges.
  FWeatherStrength = std::clamp(FWeatherStrength, 0, kMaxWeatherStrength);
  FWeatherX = WrapInt(FWeatherX, kScrollWidth);
  FWeatherY = WrapInt(FWeatherY, kScrollHeight);
  FShakeX = HoldNearBoard(FShakeX);
  FShakeY = 0;
  // FAnimation is no saved field, so only a playing animation needs its player set up again.
  if (!FAnimationPlaying) return;
  TQelAnimationItem* animation = DbAnimation ? DbAnimation->Find(FAnimationId) : nullptr;
  // Each pattern lasts two counts, so an animation of 10 patterns accepts counters 0 to 19; this
  // is the same limit at which UpdateAnimation ends it.
  if (animation && FAnimationCounter >= 0 && FAnimationCounter < 2 * animation->PatternCount())
    FAnimation.SetAnimation(animation, false);
  else
    FAnimationPlaying = false;
}

// Only the value handed out is rounded. The stored one keeps its fraction, so a change from 100 to
// 101 over 4 frames really passes through 100.25, 100.5 and 100.75.
int32_t TQelgScreen::GetToneRed() const {
  return RoundToInt(FToneRed);
}
int32_t TQelgScreen::GetToneGreen() const {
  return RoundToInt(FToneGreen);
}
int32_t TQelgScreen::GetToneBlue() const {
  return RoundToInt(FToneBlue);
}
int32_t TQelgScreen::GetToneSaturation() const {
  return RoundToInt(FToneSaturation);
}
int32_t TQelgScreen::GetFlashLevel() const {
  return RoundToInt(FFlashLevel);
}

void TQelgScreen::SetTint(int32_t Red, int32_t Green, int32_t Blue, int32_t Saturation,
                          int32_t Frames) {
  FTargetRed = Red;
  FTargetGreen = Green;
  FTargetBlue = Blue;
  FTargetSaturation = Saturation;
  FToneFrames = Frames;
  // With frames to go, the current tone stays and UpdateTone walks it to the target. With 0 it is
  // set here, so drawing before the next Update already shows it.
  if (Frames != 0) return;
  FToneRed = Red;
  FToneGreen = Green;
  FToneBlue = Blue;
  FToneSaturation = Saturation;
}

// Replaces a flash still fading. Only the level fades, the colour stays; with 0 frames the next
// Update takes the level to 0, so the flash lasts for the drawing in between.
void TQelgScreen::Flash(int32_t Red, int32_t Green, int32_t Blue, double Level, int32_t Frames) {
  FFlashRed = Red;
  FFlashGreen = Green;
  FFlashBlue = Blue;
  FFlashLevel = Level;
  FFlashFrames = Frames;
}

void TQelgScreen::Shake(int32_t Power, int32_t Speed, int32_t Frames) {
  FShakePower = Power;
  FShakeSpeed = Speed;
  FShakeFrames = Frames;
}

void TQelgScreen::SetWeather(int32_t Weather, int32_t Strength) {
  FWeather = Weather;
  FWeatherStrength = std::clamp(Strength, 0, kMaxWeatherStrength);
}

// Both checks come before any field changes, so a call that fails leaves an animation already
// playing as it was.
void TQelgScreen::ShowAnimation(int32_t AnimationId, int32_t Target, bool WholeScreen) {
  TQelAnimationItem& animation = DbAnimation->GetByID(AnimationId);
  if (!targetExists(Target)) throw std::runtime_error("Invalid Event!");
  FAnimationId = AnimationId;
  FAnimationTarget = Target;
  FAnimationCounter = 0;
  FAnimation.SetAnimation(&animation, false);
  FAnimationPlaying = true;
  FAnimationWholeScreen = WholeScreen;
}

void TQelgScreen::Update() {
  // Counting down comes before the steps because GradualStep divides by the frames left after this
  // one. The test keeps a finished counter at 0.
  for (int32_t* frames : {&FToneFrames, &FFlashFrames, &FShakeFrames})
    if (*frames > 0) --*frames;
  UpdateTone();
  UpdateFlash();
  UpdateShake();
  // Must follow UpdateFlash: the animation sets its flash with 0 frames, and fading it afterwards
  // would wipe it out before it was drawn.
  UpdateAnimation();
  UpdateWeather();
}

void TQelgScreen::UpdateTone() {
  GradualStep(FToneRed, FTargetRed, FToneFrames);
  GradualStep(FToneGreen, FTargetGreen, FToneFrames);
  GradualStep(FToneBlue, FTargetBlue, FToneFrames);
  GradualStep(FToneSaturation, FTargetSaturation, FToneFrames);
}

void TQelgScreen::UpdateFlash() {
  GradualStep(FFlashLevel, 0, FFlashFrames);
}

void TQelgScreen::UpdateShake() {
  FShakeY = 0;
  // The count was already lowered in Update, so the last frame of a shake puts the view straight
  // back instead of easing it there.
  if (FShakeFrames <= 0) {
    FShakeX = 0;
    return;
  }
  // Wide arithmetic: power, speed and frames come from scripts and saves unchecked. The angle
  // is the low byte of the product, which unsigned arithmetic keeps whatever its size.
  const int64_t power = FShakePower, speed = FShakeSpeed;
  const auto angle = static_cast<uint8_t>(static_cast<uint64_t>(speed + 2) *
                                          static_cast<uint64_t>(FShakeFrames) * 4);
  const auto goal = static_cast<int64_t>(std::trunc(CaldraSin(angle) * (power * 2 + 1)));
  // The offset chases the sine by at most this much a frame. Power 4 and speed 4 give a step of 5,
  // so from 0 toward a goal of 7 it goes to 5 and then can reach 7. The absolute value keeps the
  // lower bound of the clamp from passing the upper one when power or speed is negative.
  const int64_t step = std::abs(power * speed / 4 + 1);
  const int64_t offset = std::clamp(goal, FShakeX - step, FShakeX + step);
  FShakeX = HoldNearBoard(offset);
}

int32_t TQelgScreen::AnimationFrames() const {
  const TQelAnimationItem* animation = DbAnimation ? DbAnimation->Find(FAnimationId) : nullptr;
  return animation ? animation->PatternCount() : 0;
}

void TQelgScreen::UpdateAnimation() {
  if (!FAnimationPlaying) return;
  // Counts before anything is shown, so an animation of 10 patterns runs through counters 1 to 19
  // and ends at 20. One with no patterns, or no longer found, has a limit of 0 and ends here at
  // once.
  ++FAnimationCounter;
  // A target rebuilt away with its map, or an animation gone from the database, ends it.
  if (FAnimationCounter >= 2 * AnimationFrames() || !targetExists(FAnimationTarget)) {
    FAnimationPlaying = false;
    return;
  }
  const int32_t n = FAnimationCounter / 2;
  const TQelAnimationGraphic::TFlash screen = FAnimation.GetScreenFlash(n);
  // Repeated every frame with no fading time, so the animation's flash data sets the level
  // directly and overrides a flash started by a command.
  Flash(screen.Red, screen.Green, screen.Blue, screen.Strength, 0);
  const TQelAnimationGraphic::TFlash target = FAnimation.GetTargetFlash(n);
  GameAnimationTargets->SetTargetFlash(FAnimationTarget, target.Red, target.Green, target.Blue,
                                       target.Strength, 0);
  // Each pattern n is current for counters 2n and 2n + 1; testing for the odd one plays its sounds
  // once. Pattern 0 sounds at counter 1, since counter 0 is never seen here.
  if (FAnimationCounter % 2 == 1) FAnimation.PlayFrameSounds(n);
}

void TQelgScreen::UpdateWeather() {
  if (FWeather != kWeatherRain && FWeather != kWeatherSnow) return;
  const bool rain = FWeather == kWeatherRain;
  // All particles run whatever the strength, so raising it brings in ones already in motion. With
  // no rain or snow they stand still.
  for (TParticle& particle : FParticles) {
    if (particle.Life > 0) {
      --particle.Life;
      if (rain) {
        particle.X -= 1;
        particle.Y += 4;
      } else {
        particle.X -= Random(2);
        particle.Y += Random(2) + 2;
      }
    } else if (Random(rain ? 10 : 20) == 0) {
      particle.Life = rain ? kRainLife : kSnowLife;
      particle.X = Random(kFieldWidth);
      particle.Y = Random(kFieldHeight);
    }
  }
}

template <typename DrawAt>
void TQelgScreen::Tiled(DrawAt drawAt) const {
  // The scroll is divided down to whole pixels and copies are laid on both sides of it. A scroll
  // of 4000 by 1600 is 250 by 100 pixels, so copies start at x -70, 250 and 570 and at y -60, 100,
  // 260 and 420, leaving no gap at the left or top.
  for (int32_t j = -1; j <= 2; ++j)
    for (int32_t k = -1; k <= 1; ++k)
      drawAt(FWeatherX / 16 + kFieldWidth * k, FWeatherY / 16 + kFieldHeight * j);
}

void TQelgScreen::DrawWeather(TCaldraBoard& Board) {
  if (FWeather != kWeatherRain && FWeather != kWeatherSnow) return;
  const bool rain = FWeather == kWeatherRain;
  FWeatherSheet.FColorControl2->SetAll(GetToneRed(), GetToneGreen(), GetToneBlue(),
                                       GetToneSaturation(), FFlashRed, FFlashGreen, FFlashBlue,
                                       GetFlashLevel(), true);
  // The field is public, so it is limited again before it sets the count: strength 2 gives 40 * 2
  // + 20 = 100, exactly the size of FParticles, and anything higher would read past it.
  const int32_t strength = std::clamp(FWeatherStrength, 0, kMaxWeatherStrength);
  const TRect source = rain ? Bounds(0, 0, kStreakWidth, kStreakHeight)
                            : Bounds(0, kStreakHeight, kFlakeSize, kFlakeSize);
  const int32_t maxLife = rain ? kRainLife : kSnowLife;
  const int32_t opacityStep = strength + (rain ? 5 : 7);
  const int32_t count = 40 * strength + 20;
  for (int32_t i = 0; i < count; ++i) {
    const TParticle& particle = FParticles[i];
    // Skips resting particles and those left with a longer life by other weather: a flake with 25
    // left is hidden after a change to rain until it is down to 12.
    if (particle.Life < 1 || particle.Life > maxLife) continue;
    // The particle fades as its life runs out. Rain at strength 2 starts at 12 * 7 = 84 and ends
    // at 7. The sheet is shared by all particles, so this is set before each one is drawn.
    FWeatherSheet.FOpacity = particle.Life * opacityStep;
    Tiled([&](int32_t x, int32_t y) {
      Board.Draw(x + particle.X + FShakeX, y + particle.Y + FShakeY, FWeatherSheet, source);
    });
  }
}

void TQelgScreen::DrawAnimation(TCaldraBoard& Board) {
  if (!FAnimationPlaying) return;
  const int32_t n = FAnimationCounter / 2;
  // The animation is repeated on the weather's grid and so moves with the weather scroll; its
  // target's position plays no part.
  if (FAnimationWholeScreen) {
    Tiled([&](int32_t x, int32_t y) { FAnimation.DrawFrame(Board, x + FShakeX, y + FShakeY, n); });
    return;
  }
  const TQelAnimationItem* animation = FAnimation.FAnimation;
  if (animation && animation->FScope == 1) {
    FAnimation.DrawFrame(Board, 160 + FShakeX, 120 + FShakeY, n);
    return;
  }
  // Asked again here, because the map may have changed since the last Update and the position
  // below needs a target that exists.
  if (!targetExists(FAnimationTarget)) {
    FAnimationPlaying = false;
    return;
  }
  const TPoint at = GameAnimationTargets->GetTargetScreenPosition(FAnimationTarget);
  const int32_t position = animation ? animation->FPosition : 2;
  // The target's position is at its feet, so positions 0 and 1 raise the animation by 24 and 12
  // pixels; a target at y 100 with position 0 is drawn at 76.
  const int32_t lift = position == 0 ? 24 : position == 1 ? 12 : 0;
  FAnimation.DrawFrame(Board, at.X + FShakeX, at.Y + FShakeY - lift, n);
}

// Widened to 64 bits before the sum, so a large amount cannot overflow. From 8, moving up by 16
// gives -8, which wraps to 2552 in the scroll height of 2560.
void TQelgScreen::ShiftWeatherUp(int32_t Amount) {
  FWeatherY = WrapInt(int64_t{FWeatherY} - Amount, kScrollHeight);
}
void TQelgScreen::ShiftWeatherDown(int32_t Amount) {
  FWeatherY = WrapInt(int64_t{FWeatherY} + Amount, kScrollHeight);
}
void TQelgScreen::ShiftWeatherLeft(int32_t Amount) {
  FWeatherX = WrapInt(int64_t{FWeatherX} - Amount, kScrollWidth);
}
void TQelgScreen::ShiftWeatherRight(int32_t Amount) {
  FWeatherX = WrapInt(int64_t{FWeatherX} + Amount, kScrollWidth);
}
