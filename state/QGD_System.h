#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/Catalog.h"
#include "data/GR_System.h"
#include "data/QD_Music.h"
#include "media/CaldraSheet.h"

// Scene numbers of FScene.
enum TQelgSceneNumber : uint8_t {
  kSceneField = 0,
  kSceneMenu = 1,
  kSceneBattle = 2,
  kSceneShop = 3,
  kSceneName = 4,
  kSceneSaveLoad = 5,
  kSceneTitle = 6,
  kSceneGameOver = 7,
  kSceneDebug = 8,
};

// The running game's system record: the scene number, the frame counter, switches and
// variables, the message options and face, the per-game overrides of the database's window
// skin, music, system sounds and transitions, the access flags and the save bookkeeping. It is
// also the one music and sound service of the program.
class TQelgSystem : public TCatalogBaseItem {
 public:
  // Switch and variable numbers above this are ignored on writing, so a script cannot make
  // the blocks grow without bound.
  static constexpr int32_t kMaxSwitchCount = 50000;
  static constexpr int32_t kMaxVariableCount = 50000;
  static constexpr uint8_t kDatabaseTransition = 255;
  static constexpr int kFaceSize = 48;

  TQelgSystem();
  ~TQelgSystem() override;

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;
  // Also rebuilds the skin and the face, and fits the switch and variable counts to the blocks
  // read, so a damaged record never reaches outside them.
  void LoadFromStream(TStream& Stream) override;

  bool GetSwitch(int32_t Index) const;
  void SetSwitch(int32_t Index, uint8_t Value);
  void SetSwitchCount(int32_t Count);
  int32_t GetVariable(int32_t Index) const;
  void SetVariable(int32_t Index, int32_t Value);
  void SetVariableCount(int32_t Count);
  int32_t SwitchCount() const { return FSwitchCount; }
  int32_t VariableCount() const { return FVariableCount; }

  static std::string GetMusicPath(const std::string& Name);
  static std::string GetSoundPath(const std::string& Name);

  void PlayMusic(const TQelMusic& Music, bool Force);
  void FadeOutMusic(int32_t Milliseconds);
  void StopMusic();
  void PlaySound(const TQelSound& Sound);
  void ReserveSystemSounds();

  // Window skin.
  std::string GetSystemGraphicName() const;
  int32_t GetWindowTiling() const;
  int32_t GetFontSelector() const;
  void SetSystemGraphic(const std::string& Name, int32_t Tiling, int32_t Font);

  // Music overrides: the override while its name is set, else the database's record itself.
  TQelMusic& GetTitleMusic();
  TQelMusic& GetBattleMusic();
  void SetBattleMusic(const TQelMusic& Music);
  TQelMusic& GetVictoryMusic();
  void SetVictoryMusic(const TQelMusic& Music);
  TQelMusic& GetInnMusic();
  void SetInnMusic(const TQelMusic& Music);
  TQelMusic& GetVehicle1Music();
  void SetVehicle1Music(const TQelMusic& Music);
  TQelMusic& GetVehicle2Music();
  void SetVehicle2Music(const TQelMusic& Music);
  TQelMusic& GetVehicle3Music();
  void SetVehicle3Music(const TQelMusic& Music);
  TQelMusic& GetGameOverMusic();
  void SetGameOverMusic(const TQelMusic& Music);

  // System sound overrides 0 to 11.
  TQelSound& GetCursorSound();
  void SetCursorSound(const TQelSound& Sound);
  TQelSound& GetDecisionSound();
  void SetDecisionSound(const TQelSound& Sound);
  TQelSound& GetCancelSound();
  void SetCancelSound(const TQelSound& Sound);
  TQelSound& GetBuzzerSound();
  void SetBuzzerSound(const TQelSound& Sound);
  TQelSound& GetBattleStartSound();
  void SetBattleStartSound(const TQelSound& Sound);
  TQelSound& GetEscapeSound();
  void SetEscapeSound(const TQelSound& Sound);
  TQelSound& GetEnemyAttackSound();
  void SetEnemyAttackSound(const TQelSound& Sound);
  TQelSound& GetEnemyDamagedSound();
  void SetEnemyDamagedSound(const TQelSound& Sound);
  TQelSound& GetAllyDamagedSound();
  void SetAllyDamagedSound(const TQelSound& Sound);
  TQelSound& GetEvasionSound();
  void SetEvasionSound(const TQelSound& Sound);
  TQelSound& GetDefeatedSound();
  void SetDefeatedSound(const TQelSound& Sound);
  TQelSound& GetItemSound();
  void SetItemSound(const TQelSound& Sound);

  // Transition overrides 0 to 5: 255 stands for the database's byte.
  uint8_t GetTeleportEraseTransition() const;
  void SetTeleportEraseTransition(uint8_t Value);
  uint8_t GetTeleportShowTransition() const;
  void SetTeleportShowTransition(uint8_t Value);
  uint8_t GetBattleStartEraseTransition() const;
  void SetBattleStartEraseTransition(uint8_t Value);
  uint8_t GetBattleStartShowTransition() const;
  void SetBattleStartShowTransition(uint8_t Value);
  uint8_t GetBattleEndEraseTransition() const;
  void SetBattleEndEraseTransition(uint8_t Value);
  uint8_t GetBattleEndShowTransition() const;
  void SetBattleEndShowTransition(uint8_t Value);

  // By number, for the commands that name an override by its index.
  TQelSound& GetSystemSound(int32_t Index);
  void SetSystemSound(int32_t Index, const TQelSound& Sound);
  uint8_t GetTransition(int32_t Index) const;
  void SetTransition(int32_t Index, uint8_t Value);

  void LoadFaceGraphic();
  bool IsFaceVisible() const { return !FFaceName.empty() && FShowFace; }

  uint8_t FScene = kSceneField;
  int32_t FFrameCounter = 0;
  std::string FSystemGraphicName;
  int32_t FWindowTiling = 0;
  int32_t FFontSelector = 0;
  std::unique_ptr<TQelSystemGraphic> FSystemGraphic;
  int32_t FMessageTransparent = 0;
  int32_t FMessagePosition = 2;
  uint8_t FMessageAvoidHero = 1;
  uint8_t FMessageEventsMove = 0;
  std::string FFaceName;
  int32_t FFaceIndex = 0;
  int32_t FFaceRight = 0;
  uint8_t FFaceFlip = 0;
  std::unique_ptr<TCaldraSheet> FFaceSheet;
  uint8_t FShowFace = 0;
  uint8_t FMusicStopped = 0;
  TQelMusic FCurrentMusic;
  TQelMusic FMusicBeforeVehicle;
  TQelMusic FMusicBeforeBattle;
  TQelMusic FMemorizedMusic;
  // Title, battle, victory, inn, vehicle 1 to 3, game over: the database's order.
  std::array<TQelMusic, 8> FMusicOverrides;
  // System sounds 0 to 11.
  std::array<TQelSound, 12> FSoundOverrides;
  // Teleport erase and show, battle start erase and show, battle end erase and show.
  std::array<uint8_t, 6> FTransitions{};
  uint8_t FTeleportAllowed = 1;
  uint8_t FEscapeAllowed = 1;
  uint8_t FSaveAllowed = 1;
  uint8_t FMenuAllowed = 1;
  std::string FBattleBackdrop;
  int32_t FSaveCount = 0;
  int32_t FLastSaveSlot = 1;

 private:
  TQelMusic& EffectiveMusic(int32_t Index);
  void SetMusicOverride(int32_t Index, const TQelMusic& Music);
  void RebuildSystemGraphic();
  void FitBlocksToCounts();

  int32_t FSwitchCount = 0;
  std::vector<uint8_t> FSwitches;
  int32_t FVariableCount = 0;
  // Little-endian signed 32-bit cells, as saved.
  std::vector<uint8_t> FVariables;
};

// Face Index of the face set Name (folder "FaceSet", four faces across) into Sheet; an empty
// name clears it. A damaged index must not overflow the origin; one far off the image loads
// nothing. Without RaiseErrors a face that cannot be read leaves the sheet empty.
void LoadFaceSetFace(TCaldraSheet& Sheet, const std::string& Name, int32_t Index,
                     bool RaiseErrors = true);

extern TQelgSystem* GameSystem;
