#pragma once

#include <cstdint>
#include <string>

#include "data/Catalog.h"
#include "media/CaldraBoard.h"
#include "media/CaldraSheet.h"

// One of the twenty pictures that event scripts show over the map: its image, where and how it
// stands now, and the targets of its current movement. Positions are of the image's centre, in
// pixels; zoom, transparency and tone in percent; angles in 256ths of a turn.
class TQelgPictureItem : public TCatalogItem {
 public:
  enum : int32_t { kEffectNone = 0, kEffectRotation = 1, kEffectWave = 2 };

  explicit TQelgPictureItem(int32_t Id);

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;
  // Loads the image again when the record names one; raises the image error when it cannot.
  void LoadFromStream(TStream& Stream) override;

  // Raises the image error when the picture cannot be loaded.
  void Show(const std::string& Name, double X, double Y, bool FixedToMap, int32_t Zoom,
            int32_t Transparency, bool TransparentColor, int32_t Red, int32_t Green, int32_t Blue,
            int32_t Saturation, int32_t Effect, int32_t Power);
  void Move(double X, double Y, int32_t Zoom, int32_t Transparency, int32_t Red, int32_t Green,
            int32_t Blue, int32_t Saturation, int32_t Effect, int32_t Power, int32_t Frames);
  // Only the image goes; the other fields stay as they are.
  void Erase();
  void Update();
  void Draw(TCaldraBoard& Board);

  // Amounts in sixteenths of a pixel; only a picture fixed to the map moves.
  void ShiftUp(int32_t Amount);
  void ShiftDown(int32_t Amount);
  void ShiftLeft(int32_t Amount);
  void ShiftRight(int32_t Amount);

  TCaldraSheet FSheet;
  std::string FImageName;
  // Where the picture was last asked to stand; the target minus this is how far the map has
  // carried a picture fixed to it since.
  double FShownX, FShownY;
  double FX, FY;
  uint8_t FFixedToMap;
  double FZoom;
  double FTransparency;
  uint8_t FTransparentColor;
  double FRed, FGreen, FBlue, FSaturation;
  int32_t FEffect;
  double FPower;
  double FTargetX, FTargetY;
  int32_t FTargetZoom;
  int32_t FTargetTransparency;
  int32_t FTargetRed, FTargetGreen, FTargetBlue, FTargetSaturation;
  int32_t FTargetPower;
  int32_t FFramesLeft;
  double FAngle;
  int32_t FWavePhase;

 private:
  void LoadImage();
  void ShiftBy(double DX, double DY);
};

// The twenty picture slots, ids 1 to 20; picture 20 is drawn on top.
class TQelgPicture : public TCatalogOf<TQelgPictureItem> {
 public:
  static constexpr int32_t kPictureCount = 20;

  TQelgPicture();

  // Slots that exist keep their state.
  void EnsureSlots();
  // A save's list replaces the slots; every slot exists afterwards, whatever the list held.
  void LoadFromStream(TStream& Stream) override;
  // An id outside 1 to 20 fails the internal consistency check.
  TQelgPictureItem& GetItem(int32_t Id) const;

  void UpdateAll();
  void DrawAll(TCaldraBoard& Board);
  void EraseAll();
  void ShiftAllUp(int32_t Amount);
  void ShiftAllDown(int32_t Amount);
  void ShiftAllLeft(int32_t Amount);
  void ShiftAllRight(int32_t Amount);

 private:
  template <typename Action>
  void ForEach(Action action);
};

extern TQelgPicture* GamePicture;
