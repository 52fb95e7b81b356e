/*
 * Keeps the running game's system state and lays it over the database's defaults. Skin, music,
 * sounds and transitions are stored only where they differ from DbSystem: an empty name, or 255
 * for a transition, sends the getter to the database, and setters store that marker again when
 * given the database's own value. DescribeField ties the fields to the numbers of the saved
 * record, and after a load or Clear the skin and face pictures are rebuilt from the plain fields.
 * Music and sound go out through the Sonrel calls, with FCurrentMusic and FMusicStopped
 * remembering what was last asked for. DbSystem must exist before a TQelgSystem is made.
 */
#include "state/QGD_System.h"

#include <algorithm>

#include "data/QD_System.h"
#include "data/ResourceFile.h"
#include "media/ByteOrder.h"
#include "media/CaldraDraw.h"
#include "media/Rounding.h"
#include "media/SonrelBinding.h"

TQelgSystem* GameSystem = nullptr;

namespace {

// Places of the eight music overrides, in the database's order.
enum MusicSlot { kTitle, kBattle, kVictory, kInn, kVehicle1, kVehicle2, kVehicle3, kGameOver };
// System sounds 0 to 3 stay reserved in the sound library for quick playing.
constexpr int32_t kReservedSoundCount = 4;

// Copies just these five fields; anything else the target record holds stays as it was.
void copyMusic(TQelMusic& target, const TQelMusic& source) {
  target.FName = source.FName;
  target.FFadeIn = source.FFadeIn;
  target.FVolume = source.FVolume;
  target.FTempo = source.FTempo;
  target.FBalance = source.FBalance;
}

void copySound(TQelSound& target, const TQelSound& source) {
  target.FName = source.FName;
  target.FVolume = source.FVolume;
  target.FTempo = source.FTempo;
  target.FBalance = source.FBalance;
}

// The record's defaults with an empty name: no override.
template <class TRecord>
void clearOverride(TRecord& record) {
  // The name is emptied after Clear, so whatever default name Clear gives cannot pass for an
  // override in EffectiveMusic or GetSystemSound.
  record.Clear();
  record.FName.clear();
}

// Cells count from 0 and take four bytes each, so cell 2 is bytes 8 to 11. The caller must have
// checked that the cell lies inside the block.
int32_t readCell(const std::vector<uint8_t>& block, int32_t cell) {
  return static_cast<int32_t>(readLe32(block.data() + static_cast<size_t>(cell) * 4));
}

void writeCell(std::vector<uint8_t>& block, int32_t cell, int32_t value) {
  writeLe32(block.data() + static_cast<size_t>(cell) * 4, static_cast<uint32_t>(value));
}

}  // namespace

TQelgSystem::TQelgSystem()
    : FSystemGraphic(std::make_unique<TQelSystemGraphic>()),
      FFaceSheet(std::make_unique<TCaldraSheet>()) {
  // The sheet is sized and made transparent before Clear, which already works on both the sheet
  // and the system graphic through its rebuild calls.
  FFaceSheet->SetSize(kFaceSize, kFaceSize);
  FFaceSheet->FTransparent = true;
  Clear();
}

TQelgSystem::~TQelgSystem() = default;

// The default passed with each integer and boolean equals the value Clear gives that field, for
// example 2 for the message position and 1 for the last save slot. Change the two together.
void TQelgSystem::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  // Two runs of numbers map straight onto arrays: 91 to 102 are sounds 0 to 11, so 93 is sound 2,
  // and 111 to 116 are transitions 0 to 5.
  if (id >= 91 && id < 91 + 12) return varData.SetRecord(&FSoundOverrides[id - 91]);
  if (id >= 111 && id < 111 + 6) return varData.SetFixed(&FTransitions[id - 111], 1);
  switch (id) {
    case 1:
      return varData.SetFixed(&FScene, 1);
    case 11:
      return varData.SetInteger(&FFrameCounter, 0);
    case 21:
      return varData.SetString(&FSystemGraphicName, true);
    case 22:
      return varData.SetInteger(&FWindowTiling, 0);
    case 23:
      return varData.SetInteger(&FFontSelector, 0);
    case 31:
      return varData.SetInteger(&FSwitchCount, 0);
    case 32:
      return varData.SetBlock(&FSwitches);
    case 33:
      return varData.SetInteger(&FVariableCount, 0);
    case 34:
      return varData.SetBlock(&FVariables);
    case 41:
      return varData.SetInteger(&FMessageTransparent, 0);
    case 42:
      return varData.SetInteger(&FMessagePosition, 2);
    case 43:
      return varData.SetBoolean(&FMessageAvoidHero, 1);
    case 44:
      return varData.SetBoolean(&FMessageEventsMove, 0);
    case 51:
      return varData.SetString(&FFaceName, true);
    case 52:
      return varData.SetInteger(&FFaceIndex, 0);
    case 53:
      return varData.SetInteger(&FFaceRight, 0);
    case 54:
      return varData.SetBoolean(&FFaceFlip, 0);
    case 55:
      return varData.SetBoolean(&FShowFace, 0);
    case 61:
      return varData.SetBoolean(&FMusicStopped, 0);
    case 71:
      // The music overrides are not one run of numbers: 71 to 74 hold the first four and 79 to 82
      // the last four, with the current and remembered music in between. An offset into the array
      // would therefore hit the wrong record.
      return varData.SetRecord(&FMusicOverrides[kTitle]);
    case 72:
      return varData.SetRecord(&FMusicOverrides[kBattle]);
    case 73:
      return varData.SetRecord(&FMusicOverrides[kVictory]);
    case 74:
      return varData.SetRecord(&FMusicOverrides[kInn]);
    case 75:
      return varData.SetRecord(&FCurrentMusic);
    case 76:
      return varData.SetRecord(&FMusicBeforeVehicle);
    case 77:
      return varData.SetRecord(&FMusicBeforeBattle);
    case 78:
      return varData.SetRecord(&FMemorizedMusic);
    case 79:
      return varData.SetRecord(&FMusicOverrides[kVehicle1]);
    case 80:
      return varData.SetRecord(&FMusicOverrides[kVehicle2]);
    case 81:
      return varData.SetRecord(&FMusicOverrides[kVehicle3]);
    case 82:
      return varData.SetRecord(&FMusicOverrides[kGameOver]);
    case 121:
      return varData.SetBoolean(&FTeleportAllowed, 1);
    case 122:
      return varData.SetBoolean(&FEscapeAllowed, 1);
    case 123:
      return varData.SetBoolean(&FSaveAllowed, 1);
    case 124:
      return varData.SetBoolean(&FMenuAllowed, 1);
    case 125:
      return varData.SetString(&FBattleBackdrop, true);
    case 131:
      return varData.SetInteger(&FSaveCount, 0);
    case 132:
      return varData.SetInteger(&FLastSaveSlot, 1);
  }
}

// All plain fields are reset before the three calls at the end, because those calls read them.
// With the names emptied, they load the database's skin, reserve the database's sounds and empty
// the face sheet.
void TQelgSystem::Clear() {
  FScene = kSceneField;
  FFrameCounter = 0;
  FSystemGraphicName.clear();
  FWindowTiling = 0;
  FFontSelector = 0;
  FSwitches.clear();
  FSwitchCount = 0;
  FVariables.clear();
  FVariableCount = 0;
  FMessageTransparent = 0;
  FMessagePosition = 2;
  FMessageAvoidHero = 1;
  FMessageEventsMove = 0;
  FFaceName.clear();
  FFaceIndex = 0;
  FFaceRight = 0;
  FFaceFlip = 0;
  FShowFace = 0;
  FMusicStopped = 0;
  FCurrentMusic.Clear();
  FMusicBeforeVehicle.Clear();
  FMusicBeforeBattle.Clear();
  FMemorizedMusic.Clear();
  for (TQelMusic& music : FMusicOverrides) clearOverride(music);
  for (TQelSound& sound : FSoundOverrides) clearOverride(sound);
  FTransitions.fill(kDatabaseTransition);
  FTeleportAllowed = FEscapeAllowed = FSaveAllowed = FMenuAllowed = 1;
  FBattleBackdrop.clear();
  FSaveCount = 0;
  FLastSaveSlot = 1;
  RebuildSystemGraphic();
  ReserveSystemSounds();
  LoadFaceGraphic();
}

void TQelgSystem::LoadFromStream(TStream& Stream) {
  TCatalogBaseItem::LoadFromStream(Stream);
  FitBlocksToCounts();
  // The record holds only names and options, not pictures, so skin and face are loaded again from
  // what was just read.
  RebuildSystemGraphic();
  LoadFaceGraphic();
}

// A record's counts and blocks are separate chunks; the blocks are what was really read, so
// the counts follow them.
void TQelgSystem::FitBlocksToCounts() {
  FSwitchCount = static_cast<int32_t>(FSwitches.size());
  // A variable block cut off in the middle of a cell loses the partial cell: 10 bytes become 8,
  // which gives 2 variables. GetSwitch and GetVariable check only against the counts, so the
  // counts must match the blocks.
  FVariables.resize(FVariables.size() / 4 * 4);
  FVariableCount = static_cast<int32_t>(FVariables.size() / 4);
}

// ---- Switches and variables ----

bool TQelgSystem::GetSwitch(int32_t Index) const {
  return Index >= 1 && Index <= FSwitchCount && FSwitches[Index - 1] != 0;
}

void TQelgSystem::SetSwitch(int32_t Index, uint8_t Value) {
  if (Index < 1 || Index > kMaxSwitchCount) return;
  // Writing past the end grows the block first: with 5 switches, setting number 20 makes 20, and 6
  // to 19 are off. They read as off before too, so the growth changes no answer.
  if (Index > FSwitchCount) SetSwitchCount(Index);
  FSwitches[Index - 1] = Value;
}

void TQelgSystem::SetSwitchCount(int32_t Count) {
  // A smaller count drops the switches behind it; growing again later brings them back as 0, not
  // with their old values.
  FSwitchCount = std::clamp(Count, 0, kMaxSwitchCount);
  FSwitches.resize(FSwitchCount, 0);
}

int32_t TQelgSystem::GetVariable(int32_t Index) const {
  // Numbers start at 1. One outside the block reads as 0, the same value a newly grown cell has.
  if (Index < 1 || Index > FVariableCount) return 0;
  return readCell(FVariables, Index - 1);
}

void TQelgSystem::SetVariable(int32_t Index, int32_t Value) {
  if (Index < 1 || Index > kMaxVariableCount) return;
  if (Index > FVariableCount) SetVariableCount(Index);
  writeCell(FVariables, Index - 1, Value);
}

void TQelgSystem::SetVariableCount(int32_t Count) {
  FVariableCount = std::clamp(Count, 0, kMaxVariableCount);
  // The block is measured in bytes, four to a variable, and new zero bytes read back as the value
  // 0.
  FVariables.resize(static_cast<size_t>(FVariableCount) * 4, 0);
}

// ---- Music and sound ----

std::string TQelgSystem::GetMusicPath(const std::string& Name) {
  return FindResourceFile(Name, "Music", MusicExtensions);
}

std::string TQelgSystem::GetSoundPath(const std::string& Name) {
  return FindResourceFile(Name, "Sound", SoundExtensions);
}

void TQelgSystem::PlayMusic(const TQelMusic& Music, bool Force) {
  // Without Force, a piece that is already current and not stopped goes on from where it is, and
  // only volume, speed and panning are applied again. The comparison needs the old FCurrentMusic,
  // so the copy comes afterwards.
  if (Force || FMusicStopped || Music.FName != FCurrentMusic.FName) {
    // The silence name stops the music but still becomes the current piece, with FMusicStopped
    // back at 0. A second unforced request for silence therefore does not stop anything again.
    if (Music.FName == kSilenceName) {
      SonrelStopMusic();
    } else {
      SonrelPlayMusic(GetMusicPath(Music.FName));
      SonrelFadeInMusic(Music.FFadeIn);
    }
  }
  SonrelSetMusicVolume(Music.FVolume);
  SonrelSetMusicSpeed(Music.FTempo);
  SonrelSetMusicPanpot(Music.FBalance);
  copyMusic(FCurrentMusic, Music);
  FMusicStopped = 0;
  // Starting a piece can take a while; that time is not the game falling behind.
  if (GameDraw) GameDraw->ResetTiming();
}

void TQelgSystem::FadeOutMusic(int32_t Milliseconds) {
  // A second fade does nothing once the music is fading or stopped. The flag also makes the next
  // PlayMusic start its piece even when the name equals the one in FCurrentMusic, which is kept
  // here.
  if (FMusicStopped) return;
  SonrelFadeOutMusic(Milliseconds);
  FMusicStopped = 1;
}

void TQelgSystem::StopMusic() {
  SonrelStopMusic();
  FMusicStopped = 1;
}

void TQelgSystem::PlaySound(const TQelSound& Sound) {
  if (Sound.FName == kSilenceName) return;
  SonrelPlaySoundEx(GetSoundPath(Sound.FName), Sound.FVolume, Sound.FTempo, Sound.FBalance);
}

void TQelgSystem::ReserveSystemSounds() {
  for (int32_t i = 0; i < kReservedSoundCount; ++i) {
    // The names are looked up through GetSystemSound, so an override is reserved in place of the
    // database's sound.
    SonrelReserveSound(GetSoundPath(GetSystemSound(i).FName));
  }
}

// ---- Overrides ----

TQelMusic& TQelgSystem::EffectiveMusic(int32_t Index) {
  // The choice is made anew on each call from the name alone. The caller gets a reference and not
  // a copy, so writing through it changes either the override or the database's record.
  TQelMusic& own = FMusicOverrides[Index];
  return own.FName.empty() ? *DbSystem->FMusic[Index] : own;
}

void TQelgSystem::SetMusicOverride(int32_t Index, const TQelMusic& Music) {
  TQelMusic& own = FMusicOverrides[Index];
  if (Music.SameAs(*DbSystem->FMusic[Index])) {
    // Emptying the name is enough to drop the override; the other fields keep old values that
    // EffectiveMusic no longer looks at. Music that comes with an empty name ends as no override
    // as well.
    own.FName.clear();
  } else {
    copyMusic(own, Music);
  }
}

TQelMusic& TQelgSystem::GetTitleMusic() {
  return EffectiveMusic(kTitle);
}
TQelMusic& TQelgSystem::GetBattleMusic() {
  return EffectiveMusic(kBattle);
}
void TQelgSystem::SetBattleMusic(const TQelMusic& Music) {
  SetMusicOverride(kBattle, Music);
}
TQelMusic& TQelgSystem::GetVictoryMusic() {
  return EffectiveMusic(kVictory);
}
void TQelgSystem::SetVictoryMusic(const TQelMusic& Music) {
  SetMusicOverride(kVictory, Music);
}
TQelMusic& TQelgSystem::GetInnMusic() {
  return EffectiveMusic(kInn);
}
void TQelgSystem::SetInnMusic(const TQelMusic& Music) {
  SetMusicOverride(kInn, Music);
}
TQelMusic& TQelgSystem::GetVehicle1Music() {
  return EffectiveMusic(kVehicle1);
}
void TQelgSystem::SetVehicle1Music(const TQelMusic& Music) {
  SetMusicOverride(kVehicle1, Music);
}
TQelMusic& TQelgSystem::GetVehicle2Music() {
  return EffectiveMusic(kVehicle2);
}
void TQelgSystem::SetVehicle2Music(const TQelMusic& Music) {
  SetMusicOverride(kVehicle2, Music);
}
TQelMusic& TQelgSystem::GetVehicle3Music() {
  return EffectiveMusic(kVehicle3);
}
void TQelgSystem::SetVehicle3Music(const TQelMusic& Music) {
  SetMusicOverride(kVehicle3, Music);
}
TQelMusic& TQelgSystem::GetGameOverMusic() {
  return EffectiveMusic(kGameOver);
}
void TQelgSystem::SetGameOverMusic(const TQelMusic& Music) {
  SetMusicOverride(kGameOver, Music);
}

TQelSound& TQelgSystem::GetSystemSound(int32_t Index) {
  // An index outside 0 to 11 raises std::out_of_range.
  TQelSound& own = FSoundOverrides.at(Index);
  return own.FName.empty() ? *DbSystem->FSounds.at(Index) : own;
}

void TQelgSystem::SetSystemSound(int32_t Index, const TQelSound& Sound) {
  const bool reserved = Index < kReservedSoundCount;
  // The old reservation is cancelled before the override changes, because afterwards
  // GetSystemSound would give the new name and the old file could no longer be found from here.
  if (reserved) SonrelCancelSound(GetSoundPath(GetSystemSound(Index).FName));
  TQelSound& own = FSoundOverrides.at(Index);
  if (Sound.SameAs(*DbSystem->FSounds.at(Index))) {
    own.FName.clear();
  } else {
    copySound(own, Sound);
  }
  // The sound is looked up again and not taken from the argument, so this reserves whichever
  // record is now in effect, the database's one included.
  if (reserved) SonrelReserveSound(GetSoundPath(GetSystemSound(Index).FName));
}

// The named pairs from here on only fix the sound's number. Numbers 0 to 3 are the reserved ones,
// so their setters also renew the reservation.
TQelSound& TQelgSystem::GetCursorSound() {
  return GetSystemSound(0);
}
void TQelgSystem::SetCursorSound(const TQelSound& Sound) {
  SetSystemSound(0, Sound);
}
TQelSound& TQelgSystem::GetDecisionSound() {
  return GetSystemSound(1);
}
void TQelgSystem::SetDecisionSound(const TQelSound& Sound) {
  SetSystemSound(1, Sound);
}
TQelSound& TQelgSystem::GetCancelSound() {
  return GetSystemSound(2);
}
void TQelgSystem::SetCancelSound(const TQelSound& Sound) {
  SetSystemSound(2, Sound);
}
TQelSound& TQelgSystem::GetBuzzerSound() {
  return GetSystemSound(3);
}
void TQelgSystem::SetBuzzerSound(const TQelSound& Sound) {
  SetSystemSound(3, Sound);
}
// From number 4 on, a setter changes only the override; its file is first handed to the sound
// library when PlaySound runs.
TQelSound& TQelgSystem::GetBattleStartSound() {
  return GetSystemSound(4);
}
void TQelgSystem::SetBattleStartSound(const TQelSound& Sound) {
  SetSystemSound(4, Sound);
}
TQelSound& TQelgSystem::GetEscapeSound() {
  return GetSystemSound(5);
}
void TQelgSystem::SetEscapeSound(const TQelSound& Sound) {
  SetSystemSound(5, Sound);
}
TQelSound& TQelgSystem::GetEnemyAttackSound() {
  return GetSystemSound(6);
}
void TQelgSystem::SetEnemyAttackSound(const TQelSound& Sound) {
  SetSystemSound(6, Sound);
}
TQelSound& TQelgSystem::GetEnemyDamagedSound() {
  return GetSystemSound(7);
}
void TQelgSystem::SetEnemyDamagedSound(const TQelSound& Sound) {
  SetSystemSound(7, Sound);
}
TQelSound& TQelgSystem::GetAllyDamagedSound() {
  return GetSystemSound(8);
}
void TQelgSystem::SetAllyDamagedSound(const TQelSound& Sound) {
  SetSystemSound(8, Sound);
}
TQelSound& TQelgSystem::GetEvasionSound() {
  return GetSystemSound(9);
}
void TQelgSystem::SetEvasionSound(const TQelSound& Sound) {
  SetSystemSound(9, Sound);
}
TQelSound& TQelgSystem::GetDefeatedSound() {
  return GetSystemSound(10);
}
void TQelgSystem::SetDefeatedSound(const TQelSound& Sound) {
  SetSystemSound(10, Sound);
}
TQelSound& TQelgSystem::GetItemSound() {
  return GetSystemSound(11);
}
void TQelgSystem::SetItemSound(const TQelSound& Sound) {
  SetSystemSound(11, Sound);
}

uint8_t TQelgSystem::GetTransition(int32_t Index) const {
  // With a database byte of 3, a stored 255 gives 3 and a stored 5 gives 5.
  const uint8_t own = FTransitions.at(Index);
  return own != kDatabaseTransition ? own : DbSystem->FTransitions.at(Index);
}

void TQelgSystem::SetTransition(int32_t Index, uint8_t Value) {
  // Setting the database's own value stores 255: with 3 in the database, setting 3 removes the
  // override and setting 5 stores 5. An index outside 0 to 5 raises std::out_of_range.
  FTransitions.at(Index) = Value == DbSystem->FTransitions.at(Index) ? kDatabaseTransition : Value;
}

// Each pair of numbers is one change of scene, with the erase on the even number and the show on
// the odd one after it.
uint8_t TQelgSystem::GetTeleportEraseTransition() const {
  return GetTransition(0);
}
void TQelgSystem::SetTeleportEraseTransition(uint8_t Value) {
  SetTransition(0, Value);
}
uint8_t TQelgSystem::GetTeleportShowTransition() const {
  return GetTransition(1);
}
void TQelgSystem::SetTeleportShowTransition(uint8_t Value) {
  SetTransition(1, Value);
}
uint8_t TQelgSystem::GetBattleStartEraseTransition() const {
  return GetTransition(2);
}
void TQelgSystem::SetBattleStartEraseTransition(uint8_t Value) {
  SetTransition(2, Value);
}
uint8_t TQelgSystem::GetBattleStartShowTransition() const {
  return GetTransition(3);
}
void TQelgSystem::SetBattleStartShowTransition(uint8_t Value) {
  SetTransition(3, Value);
}
uint8_t TQelgSystem::GetBattleEndEraseTransition() const {
  return GetTransition(4);
}
void TQelgSystem::SetBattleEndEraseTransition(uint8_t Value) {
  SetTransition(4, Value);
}
uint8_t TQelgSystem::GetBattleEndShowTransition() const {
  return GetTransition(5);
}
void TQelgSystem::SetBattleEndShowTransition(uint8_t Value) {
  SetTransition(5, Value);
}

// ---- Window skin and face ----

std::string TQelgSystem::GetSystemGraphicName() const {
  return FSystemGraphicName.empty() ? DbSystem->FSystemGraphicName : FSystemGraphicName;
}

int32_t TQelgSystem::GetWindowTiling() const {
  // The skin's name decides for tiling and font too: while it is empty, FWindowTiling and
  // FFontSelector are ignored, whatever they hold.
  return FSystemGraphicName.empty() ? DbSystem->FWindowTiling : FWindowTiling;
}

int32_t TQelgSystem::GetFontSelector() const {
  return FSystemGraphicName.empty() ? DbSystem->FFontSelector : FFontSelector;
}

void TQelgSystem::SetSystemGraphic(const std::string& Name, int32_t Tiling, int32_t Font) {
  // One difference is enough to store all three values. If only the font differs, the database's
  // skin name is stored with it, since the font counts only while a name is set.
  if (Name != DbSystem->FSystemGraphicName || Tiling != DbSystem->FWindowTiling ||
      Font != DbSystem->FFontSelector) {
    FSystemGraphicName = Name;
    FWindowTiling = Tiling;
    FFontSelector = Font;
  } else {
    FSystemGraphicName.clear();
    FWindowTiling = 0;
    FFontSelector = 0;
  }
  RebuildSystemGraphic();
}

void TQelgSystem::RebuildSystemGraphic() {
  FSystemGraphic->LoadImage(GetSystemGraphicName());
  FSystemGraphic->FTiling = GetWindowTiling();
  FSystemGraphic->SetFont(GetFontSelector());
}

void LoadFaceSetFace(TCaldraSheet& Sheet, const std::string& Name, int32_t Index,
                     bool RaiseErrors) {
  if (Name.empty()) {
    Sheet.Clear();
    return;
  }
  constexpr int kSize = TQelgSystem::kFaceSize;
  // Four faces to a row: index 6 is column 2, row 1, so its origin is 96, 48. The row is computed
  // in 64 bits and then saturated, because an index near the top of the 32-bit range times 48 / 4
  // does not fit in 32 bits.
  const int32_t row = SaturateToInt(int64_t{Index} / 4 * kSize);
  Sheet.LoadFromFileAt(FindResourceFile(Name, "FaceSet", ImageExtensions), {Index % 4 * kSize, row},
                       RaiseErrors);
}

void TQelgSystem::LoadFaceGraphic() {
  LoadFaceSetFace(*FFaceSheet, FFaceName, FFaceIndex);
  // Mirroring changes the sheet itself, so it must follow a fresh load; on a sheet already
  // mirrored it would turn the face back.
  if (!FFaceName.empty() && FFaceFlip) FFaceSheet->Mirror();
}
