/*
 * Keeps the numbered pictures that are drawn over the map, moves them frame by frame and draws
 * them with the screen's shake and flash. Show sets a picture's current values and targets alike,
 * Move changes the targets and the frame count, and each Update brings the current values closer
 * to them. Draw only reads that state, so a change becomes visible through Update first. Map
 * scrolling comes in through the shift methods, which act only on pictures fixed to the map. The
 * container keeps every slot present, because its loops treat a missing one as a failure.
 */
#include "state/world/QGD_Picture.h"

#include <algorithm>
#include <cmath>

#include "data/CommonUtils.h"
#include "data/ResourceFile.h"
#include "state/world/QGD_Screen.h"

TQelgPicture* GamePicture = nullptr;

namespace {

constexpr int32_t kWaveLength = 32;
// Added to the phase once per Update; as the low byte alone is drawn, the wave repeats after 256 /
// 8 = 32 frames.
constexpr int32_t kWaveStep = 8;

// The centre on the board.
int32_t boardPlace(double position, int32_t shake) {
  // The sum is made in 64 bits, so a far-off position plus the shake cannot overflow before
  // HoldNearBoard limits it.
  return HoldNearBoard(int64_t{RoundToInt(position)} + shake);
}

// Takes whole turns off an angle. The cast also brings negative remainders into range: 300 gives
// 44, and -10 gives 246.
uint8_t byteAngle(double angle) {
  return static_cast<uint8_t>(RoundToInt(angle) % 256);
}

}  // namespace

TQelgPictureItem::TQelgPictureItem(int32_t Id) : TCatalogItem(Id) {
  FSheet.FAutoSize = true;
  Clear();
}

// The values given here match those in Clear. The sheet is not among the fields, so LoadFromStream
// has to fetch the image again by its name.
void TQelgPictureItem::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  switch (id) {
    case 1:
      return varData.SetString(&FImageName, true);
    case 2:
      return varData.SetDouble(&FShownX, 0);
    case 3:
      return varData.SetDouble(&FShownY, 0);
    case 4:
      return varData.SetDouble(&FX, 0);
    case 5:
      return varData.SetDouble(&FY, 0);
    case 6:
      return varData.SetBoolean(&FFixedToMap, 0);
    case 7:
      return varData.SetDouble(&FZoom, 100);
    case 8:
      return varData.SetDouble(&FTransparency, 0);
    case 9:
      return varData.SetBoolean(&FTransparentColor, 0);
    case 11:
      return varData.SetDouble(&FRed, 100);
    case 12:
      return varData.SetDouble(&FGreen, 100);
    case 13:
      return varData.SetDouble(&FBlue, 100);
    case 14:
      return varData.SetDouble(&FSaturation, 100);
    case 15:
      return varData.SetInteger(&FEffect, kEffectNone);
    case 16:
      return varData.SetDouble(&FPower, 0);
    case 31:
      return varData.SetDouble(&FTargetX, 0);
    case 32:
      return varData.SetDouble(&FTargetY, 0);
    case 33:
      return varData.SetInteger(&FTargetZoom, 100);
    case 34:
      return varData.SetInteger(&FTargetTransparency, 0);
    case 41:
      return varData.SetInteger(&FTargetRed, 100);
    case 42:
      return varData.SetInteger(&FTargetGreen, 100);
    case 43:
      return varData.SetInteger(&FTargetBlue, 100);
    case 44:
      return varData.SetInteger(&FTargetSaturation, 100);
    case 46:
      return varData.SetInteger(&FTargetPower, 0);
    case 51:
      return varData.SetInteger(&FFramesLeft, 0);
    case 52:
      return varData.SetDouble(&FAngle, 0);
    case 53:
      return varData.SetInteger(&FWavePhase, 0);
  }
}

void TQelgPictureItem::Clear() {
  FSheet.FreeImage();
  FImageName.clear();
  FShownX = FShownY = FX = FY = 0;
  FFixedToMap = 0;
  FZoom = 100;
  FTransparency = 0;
  FTransparentColor = 0;
  FRed = FGreen = FBlue = FSaturation = 100;
  FEffect = kEffectNone;
  FPower = 0;
  FTargetX = FTargetY = 0;
  FTargetZoom = 100;
  FTargetTransparency = 0;
  FTargetRed = FTargetGreen = FTargetBlue = FTargetSaturation = 100;
  FTargetPower = 0;
  FFramesLeft = 0;
  FAngle = 0;
  FWavePhase = 0;
}

void TQelgPictureItem::LoadFromStream(TStream& Stream) {
  // The fields come first: the image name and the transparent colour flag that LoadImage uses are
  // read here.
  TCatalogItem::LoadFromStream(Stream);
  if (!FImageName.empty()) LoadImage();
}

void TQelgPictureItem::LoadImage() {
  FSheet.LoadFromFile(FindResourceFile(FImageName, "Picture", ImageExtensions), true);
  FSheet.FTransparent = FTransparentColor != 0;
}

// With the targets equal to the current values and no frames left, the picture stands still until
// Move is called. The image is loaded last, so when that raises an error the new name and settings
// are already in place.
void TQelgPictureItem::Show(const std::string& Name, double X, double Y, bool FixedToMap,
                            int32_t Zoom, int32_t Transparency, bool TransparentColor, int32_t Red,
                            int32_t Green, int32_t Blue, int32_t Saturation, int32_t Effect,
                            int32_t Power) {
  FImageName = Name;
  FShownX = FX = FTargetX = X;
  FShownY = FY = FTargetY = Y;
  FFixedToMap = FixedToMap;
  FZoom = Zoom;
  FTransparency = Transparency;
  FTransparentColor = TransparentColor;
  FRed = Red;
  FGreen = Green;
  FBlue = Blue;
  FSaturation = Saturation;
  FEffect = Effect;
  // Update takes a positive power without an effect for a rotation that is running out. A power of
  // 4 left here would make the picture turn during any later movement longer than 64 frames.
  FPower = Effect == kEffectNone ? 0 : Power;
  FTargetZoom = RoundToInt(FZoom);
  FTargetTransparency = RoundToInt(FTransparency);
  FTargetRed = RoundToInt(FRed);
  FTargetGreen = RoundToInt(FGreen);
  FTargetBlue = RoundToInt(FBlue);
  FTargetSaturation = RoundToInt(FSaturation);
  FTargetPower = RoundToInt(FPower);
  FFramesLeft = 0;
  FAngle = 0;
  FWavePhase = 0;
  LoadImage();
}

void TQelgPictureItem::Move(double X, double Y, int32_t Zoom, int32_t Transparency, int32_t Red,
                            int32_t Green, int32_t Blue, int32_t Saturation, int32_t Effect,
                            int32_t Power, int32_t Frames) {
  // Example: shown at 100, then carried by the map until its target is 90. A move to 200 gives 200
  // + (90 - 100) = 190, and the reference becomes 200, so the difference stays -10.
  if (FFixedToMap) {
    // Only the map's scrolling since the last request stays in the target; the requested
    // position becomes the new reference, so earlier moves are not counted twice.
    FTargetX = X + (FTargetX - FShownX);
    FTargetY = Y + (FTargetY - FShownY);
    FShownX = X;
    FShownY = Y;
  } else {
    FTargetX = X;
    FTargetY = Y;
  }
  FTargetZoom = Zoom;
  FTargetTransparency = Transparency;
  FTargetRed = Red;
  FTargetGreen = Green;
  FTargetBlue = Blue;
  FTargetSaturation = Saturation;
  if (Effect == FEffect && Effect != kEffectNone) {
    FTargetPower = Power;
  } else if (FEffect == kEffectWave && Effect == kEffectNone) {
    // The wave calms down and stays a wave.
    FTargetPower = 0;
  } else if (FEffect == kEffectRotation && Effect == kEffectNone) {
    // The rotation finishes its turn in Update.
    FEffect = kEffectNone;
  } else if ((FEffect == kEffectRotation && Effect == kEffectWave) ||
             (FEffect == kEffectWave && Effect == kEffectRotation)) {
    // The new effect starts at its full power at once; gliding there from the old effect's power
    // would mix two different measures.
    FEffect = Effect;
    FPower = FTargetPower = Power;
  }
  FFramesLeft = Frames;
}

void TQelgPictureItem::Erase() {
  FImageName.clear();
  FSheet.FreeImage();
}

void TQelgPictureItem::Update() {
  // Counted down before the steps, so the last frame of a movement hands 0 to GradualStep.
  if (FFramesLeft > 0) --FFramesLeft;
  GradualStep(FX, FTargetX, FFramesLeft);
  GradualStep(FY, FTargetY, FFramesLeft);
  GradualStep(FZoom, FTargetZoom, FFramesLeft);
  GradualStep(FTransparency, FTargetTransparency, FFramesLeft);
  GradualStep(FRed, FTargetRed, FFramesLeft);
  GradualStep(FGreen, FTargetGreen, FFramesLeft);
  GradualStep(FBlue, FTargetBlue, FFramesLeft);
  GradualStep(FSaturation, FTargetSaturation, FFramesLeft);
  switch (FEffect) {
    case kEffectNone: {
      // Powers below 1 stop here, which also keeps the division below from dividing by zero.
      const int32_t t = TruncToInt(FPower);
      if (t <= 0) break;
      // A rotation switched off: it keeps turning while the movement lasts longer than a
      // turn, then completes the turn it is in and rests at angle 0.
      const int32_t frames = 256 / t;
      // With power 8 a turn takes 32 frames. While more than 32 frames remain the picture keeps
      // turning; after that it goes on only until its angle passes 256.
      if (frames < FFramesLeft || FAngle > 0) {
        // Whole turns go before the power is added, so a result of 256 or more means that this
        // step completed the turn: 1000 becomes 232, then 240, 248 and 256, which is set to 0.
        FAngle = FAngle - std::trunc(FAngle / 256) * 256 + FPower;
        if (frames >= FFramesLeft && FAngle >= 256) FAngle = 0;
      }
      break;
    }
    case kEffectRotation:
      GradualStep(FPower, FTargetPower, FFramesLeft);
      // The angle may grow past 256 here; byteAngle reduces it for drawing.
      FAngle += FPower;
      break;
    case kEffectWave:
      GradualStep(FPower, FTargetPower, FFramesLeft);
      // Only its low byte is drawn, so it may wrap.
      FWavePhase = static_cast<int32_t>(static_cast<uint32_t>(FWavePhase) + kWaveStep);
      break;
  }
}

void TQelgPictureItem::Draw(TCaldraBoard& Board) {
  if (FSheet.FWidth == 0) return;
  FSheet.FColorControl2->SetAll(RoundToInt(FRed), RoundToInt(FGreen), RoundToInt(FBlue),
                                RoundToInt(FSaturation), GameScreen->FFlashRed,
                                GameScreen->FFlashGreen, GameScreen->FFlashBlue,
                                GameScreen->GetFlashLevel(), true);
  // Transparency above 100 draws nothing rather than a negative weight.
  FSheet.FOpacity = std::clamp(RoundToInt(255 - FTransparency * 255 / 100), 0, 255);
  // The shake moves every picture, whether or not it is fixed to the map.
  const int32_t x = boardPlace(FX, GameScreen->FShakeX);
  const int32_t y = boardPlace(FY, GameScreen->FShakeY);
  const int32_t halfWidth = FSheet.FWidth / 2, halfHeight = FSheet.FHeight / 2;
  const double zoom = FZoom / 100;
  const TRect source = FSheet.GetBounds();
  // A rotation that was switched off has no effect set any more but may still be finishing its
  // turn, so the angle is tested too.
  const bool turned = FEffect == kEffectRotation || byteAngle(FAngle) != 0;
  if (FEffect == kEffectNone && !turned) {
    Board.DrawZoomed(x, y, FSheet, source, halfWidth, halfHeight, zoom);
  } else if (FEffect == kEffectNone || FEffect == kEffectRotation) {
    Board.DrawRotated(x, y, FSheet, source, halfWidth, halfHeight, byteAngle(FAngle), zoom);
  } else if (FEffect == kEffectWave) {
    Board.DrawWaved(x, y, FSheet, source, halfWidth, halfHeight, RoundToInt(FPower * 4),
                    kWaveLength, static_cast<uint8_t>(FWavePhase), zoom);
  }
}

// Position and target move together, so a running movement keeps its remaining distance. FShownX
// and FShownY stay behind on purpose: Move reads the map's carry from the difference.
void TQelgPictureItem::ShiftBy(double DX, double DY) {
  if (!FFixedToMap) return;
  FX += DX;
  FTargetX += DX;
  FY += DY;
  FTargetY += DY;
}

void TQelgPictureItem::ShiftUp(int32_t Amount) {
  // Dividing by 16.0 keeps fractions of a pixel: an amount of 4 shifts by 0.25, and slow scrolling
  // is not lost.
  ShiftBy(0, -Amount / 16.0);
}
void TQelgPictureItem::ShiftDown(int32_t Amount) {
  ShiftBy(0, Amount / 16.0);
}
void TQelgPictureItem::ShiftLeft(int32_t Amount) {
  ShiftBy(-Amount / 16.0, 0);
}
void TQelgPictureItem::ShiftRight(int32_t Amount) {
  ShiftBy(Amount / 16.0, 0);
}

TQelgPicture::TQelgPicture() {
  EnsureSlots();
}

void TQelgPicture::EnsureSlots() {
  for (int32_t id = 1; id <= kPictureCount; ++id) GetOrAdd(id);
}

void TQelgPicture::LoadFromStream(TStream& Stream) {
  try {
    TCatalog::LoadFromStream(Stream);
  } catch (...) {
    // The slots are completed even when loading fails, before the error travels on, since the next
    // UpdateAll or DrawAll would otherwise fail in GetItem.
    EnsureSlots();
    throw;
  }
  EnsureSlots();
}

TQelgPictureItem& TQelgPicture::GetItem(int32_t Id) const {
  // The range is tested before the search, so an entry with an id outside it counts as missing
  // even if the list holds one. The dereference below relies on AssertionFailure not returning.
  TQelgPictureItem* item = Id >= 1 && Id <= kPictureCount ? Find(Id) : nullptr;
  if (!item) AssertionFailure("QGD_Picture", 448);
  return *item;
}

// Runs in ascending id order, which is what puts higher numbered pictures on top in DrawAll.
template <typename Action>
void TQelgPicture::ForEach(Action action) {
  for (int32_t id = 1; id <= kPictureCount; ++id) action(GetItem(id));
}

void TQelgPicture::UpdateAll() {
  ForEach([](TQelgPictureItem& item) { item.Update(); });
}
void TQelgPicture::DrawAll(TCaldraBoard& Board) {
  ForEach([&](TQelgPictureItem& item) { item.Draw(Board); });
}
void TQelgPicture::EraseAll() {
  ForEach([](TQelgPictureItem& item) { item.Erase(); });
}
void TQelgPicture::ShiftAllUp(int32_t Amount) {
  ForEach([=](TQelgPictureItem& item) { item.ShiftUp(Amount); });
}
void TQelgPicture::ShiftAllDown(int32_t Amount) {
  ForEach([=](TQelgPictureItem& item) { item.ShiftDown(Amount); });
}
void TQelgPicture::ShiftAllLeft(int32_t Amount) {
  ForEach([=](TQelgPictureItem& item) { item.ShiftLeft(Amount); });
}
void TQelgPicture::ShiftAllRight(int32_t Amount) {
  ForEach([=](TQelgPictureItem& item) { item.ShiftRight(Amount); });
}
