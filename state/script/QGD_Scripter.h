#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "data/Catalog.h"
#include "data/QD_EventScript.h"
#include "data/QD_MonGroup.h"
#include "state/ResultCell.h"
#include "state/world/CharacterNumbers.h"

class TQelgCharacter;

// Key codes of the key-input command.
enum TQelgKeyCode : int32_t {
  kKeyNone = 0,
  kKeyDown = 1,
  kKeyLeft = 2,
  kKeyRight = 3,
  kKeyUp = 4,
  kKeyDecision = 5,
  kKeyCancel = 6,
};

// One call frame: a private parsed copy of the script it runs, the next line, the map event it
// belongs to and a branch-result byte per indent. Its id is its place in the stack, 1 at the
// bottom. The script's byte form exists only around saving and loading.
class TQelgScriptData : public TCatalogItem {
 public:
  explicit TQelgScriptData(int32_t ID);

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;
  // Also fits the byte counts to the blocks read, so a damaged record never reaches outside
  // them.
  void LoadFromStream(TStream& Stream) override;
  void SaveToStream(TStream& Stream) override;

  void DecodeScript();
  void EncodeScript();
  // Grows the branch path to at least N bytes (new bytes 0); never shrinks it.
  void EnsureBranchDepth(int32_t N);
  // The branch byte at that indent as a checked handle, the path grown to hold it.
  TResultCell ResultCell(int32_t Indent);
  // The branch byte at that indent, the path grown to hold it.
  uint8_t& BranchByte(int32_t Indent);
  // Every cell handed out so far goes dead: the frame is ending.
  void CancelResultCells() { FCells.Cancel(); }
  // The line at FLineIndex; the list's index error outside the script.
  const TQelEventScriptLine& CurrentLine() const {
    if (FLineIndex < 0 || FLineIndex >= FScript.Count()) throw EListError(FLineIndex);
    return *FScript.FLines[FLineIndex];
  }

  int32_t FScriptSize = 0;
  std::vector<uint8_t> FScriptBytes;
  TQelEventScriptList FScript;
  int32_t FLineIndex = 0;
  int32_t FEventId = 0;
  uint8_t FStartedByActionKey = 0;
  int32_t FBranchDepth = 0;
  std::vector<uint8_t> FBranchPath;

 private:
  // Cuts off the cells handed out into FBranchPath when the frame ends or is cleared.
  TResultCellAnchor FCells{FBranchPath};
};

// The frame stack; the top is the last item.
class TQelgScriptDataList : public TCatalogOf<TQelgScriptData> {
 public:
  // By 0-based index; "Invalid Event!" when missing.
  TQelgScriptData& GetFrame(int32_t Index) const;
};

class TQelgBaseScripter;

// A command handler: runs after the frame's line index has moved past its line.
using TQelgCommandHandler = void (TQelgBaseScripter::*)(TQelgScriptData& Frame,
                                                        const TQelEventScriptLine& Line);

// The one table from command code to handler, built once. Each family of commands registers
// its handlers from its own file; QGD_ScriptTable.cpp lists the families.
class TQelgCommandTable {
 public:
  static constexpr int32_t kCodeLimit = 30000;

  // A code outside 0 to kCodeLimit - 1, or registered twice, fails an assertion.
  void Register(int32_t Code, TQelgCommandHandler Handler);
  // None for a code without a handler.
  TQelgCommandHandler Find(int32_t Code) const {
    return Code >= 0 && Code < kCodeLimit ? FHandlers[FSlots[Code]] : nullptr;
  }

 private:
  // Slot 0 is the empty handler.
  std::vector<uint8_t> FSlots = std::vector<uint8_t>(kCodeLimit, 0);
  std::vector<TQelgCommandHandler> FHandlers{nullptr};
};

const TQelgCommandTable& ScriptCommandTable();

// The number of an operand pair: mode 0 the value itself, 1 the variable the value names, any
// other mode 0.
int32_t OperandValue(int32_t Mode, int32_t Value);
// The variable condition of the branch commands: variable P1 compared by operator P4 with P3
// itself when P2 is 0, else with the variable P3 names.
bool VariableConditionHolds(const TQelEventScriptLine& Line);

// The families of commands, each defined in its own file.
void RegisterFlowCommands(TQelgCommandTable& Table);
void RegisterMessageCommands(TQelgCommandTable& Table);
void RegisterDataCommands(TQelgCommandTable& Table);
void RegisterWorldCommands(TQelgCommandTable& Table);

// The interpreter: a stack of frames and the states that make it wait. Step runs one line of
// the top frame after the blocking rules; the subclasses add their per-frame run loops.
class TQelgBaseScripter : public TCatalogBaseItem {
 public:
  // Lines one run loop may consume in one frame.
  static constexpr int32_t kLineBudget = 10000;
  // Frames the stack may hold before a call; the call then makes the last.
  static constexpr int32_t kCallLimit = 1000;

  TQelgBaseScripter();
  ~TQelgBaseScripter() override;

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;
  void LoadFromStream(TStream& Stream) override;

  virtual void EndFrame();

  bool IsRunning() const { return FFrames.Count() > 0; }
  TQelgScriptData& TopFrame() const {
    if (FFrames.FItems.empty()) return FFrames.GetFrame(-1);
    return static_cast<TQelgScriptData&>(*FFrames.FItems.back());
  }
  // Clears, then runs a copy of the script as the one frame.
  void StartScript(int32_t EventId, const TQelEventScriptList& Script);
  // True when a line was consumed, false when a blocking rule held.
  bool Step();
  // The foreground run loop of the field, once a frame.
  void UpdateForeground();

  TQelgCharacter& FindCharacter(int32_t Number, const TQelgScriptData& Frame) const;
  int32_t ReadKeyCode(bool Waiting) const;
  // Moves the line index on to the next line at the given line's indent, not past it.
  void SkipToSameIndent(TQelgScriptData& Frame, const TQelEventScriptLine& Line);

  // The handlers. One may end or clear its own frame (a page refresh clears the interpreter of
  // the event whose page changes): the frame and the line stay readable until the step is over,
  // but the handler must not go on running the script through them.

  // Flow.
  void CmdEndOfScript(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdConditionalBranch(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdLabel(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdJumpToLabel(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdLoop(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdBreakLoop(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdEndEvent(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdEraseEvent(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdCallEvent(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdComment(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdChoiceCase(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdBattleVictoryCase(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdBattleEscapeCase(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdBattleDefeatCase(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdShopTradedCase(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdShopNoTradeCase(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdInnStayCase(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdInnCancelCase(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdElseBranch(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdEndLoop(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdBattleElseBranch(TQelgScriptData& Frame, const TQelEventScriptLine& Line);

  // Messages and scenes (QGD_ScriptMessages.cpp).
  void CmdShowMessage(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdMessageOptions(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdChangeFace(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdShowChoice(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdInputNumber(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdStartBattle(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdOpenShop(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdShowInn(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdEnterHeroName(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdOpenSaveMenu(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdOpenMainMenu(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdGameOver(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdReturnToTitle(TQelgScriptData& Frame, const TQelEventScriptLine& Line);

  // Data (QGD_ScriptData.cpp).
  void CmdControlSwitches(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdControlVariables(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdTimer(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdChangeGold(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdChangeItems(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdChangeParty(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdChangeExp(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdChangeLevel(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdChangeParameters(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdChangeSkills(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdChangeEquipment(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdChangeHp(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdChangeSp(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdChangeCondition(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdFullHeal(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdSimulatedAttack(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdChangeHeroName(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdChangeHeroTitle(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdChangeHeroGraphic(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdChangeHeroFace(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdChangeVehicleGraphic(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdChangeSystemMusic(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdChangeSystemSound(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdChangeSystemGraphic(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdChangeTransition(TQelgScriptData& Frame, const TQelEventScriptLine& Line);

  // World, screen, pictures, movement, media and battle events (QGD_ScriptWorld.cpp).
  void CmdTeleport(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdStoreLocation(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdRecallLocation(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdRideVehicle(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdSetVehicleLocation(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdSetEventLocation(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdSwapEventLocations(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdStoreTerrainId(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdStoreEventId(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdEraseScreen(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdShowScreen(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdTintScreen(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdFlashScreen(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdShakeScreen(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdPanScreen(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdSetWeather(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdShowPicture(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdMovePicture(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdErasePicture(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdShowAnimation(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdSetHeroTransparency(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdFlashCharacter(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdSetMoveRoute(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdWaitForMoves(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdStopAllMoves(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdWait(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdPlayMusic(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdFadeOutMusic(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdMemorizeMusic(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdPlayMemorizedMusic(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdPlaySound(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdPlayMovie(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdKeyInput(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdChangeTileset(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdChangePanorama(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdChangeEncounterRate(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdReplaceTile(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdSetTeleportTarget(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdSetTeleportAccess(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdSetEscapeTarget(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdSetEscapeAccess(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdSetSaveAccess(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdSetMenuAccess(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdChangeMonsterHp(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdChangeMonsterSp(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdChangeMonsterCondition(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdShowHiddenMonster(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdChangeBattleBackground(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdShowBattleAnimation(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdBattleBranch(TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  void CmdEndBattle(TQelgScriptData& Frame, const TQelEventScriptLine& Line);

  TQelgScriptDataList FFrames;
  uint8_t FMessageWait = 0;
  uint8_t FEndOnEscape = 0;
  uint8_t FWaitForMoves = 0;
  uint8_t FKeyInputWait = 0;
  int32_t FKeyInputVariable = 0;
  uint8_t FKeyAcceptDirections = 0;
  uint8_t FKeyAcceptDecision = 0;
  uint8_t FKeyAcceptCancel = 0;
  int32_t FWaitFrames = 0;

 protected:
  // Pushes an empty frame and answers it.
  TQelgScriptData& PushFrame();
  bool IsEventActive(int32_t EventId) const;

 private:
  bool StepEscapeRule();
  bool StepInnPayment();
  bool StepWaitForMoves();
  bool StepKeyInput();
  bool HeldByMessageWindow(int32_t Code) const;
  void PayInn(int32_t Price);
  bool AnyForcedRoute() const;
  void RefreshEventPages();
  // Requests the teleport; a foreground interpreter performs it at once and, to another map,
  // detaches its frames from their events.
  void Teleport(int32_t MapId, int32_t X, int32_t Y);
  // Idles for an effect's length when the wait flag is set, at least one frame.
  void WaitForEffect(int32_t WaitParam, int32_t Frames);
  bool BattleCondition(const TQelEventScriptLine& Line);
  // The end of the last frame of a map event's script.
  void EndEventFrame(int32_t EventId);
  void EraseMapEvent(int32_t EventId);
  void AbortTestPlayFrame();
  void ClearFace();
  void DrainMessagePool();
  // Pushes the frame of an autostart common event and of the first pending map event; true
  // when the stack then holds a frame.
  bool StartPendingScripts();
  // A case line: its block runs when the branch byte at its indent equals Value.
  void RunCase(TQelgScriptData& Frame, const TQelEventScriptLine& Line, int32_t Value);
  bool EvaluateCondition(const TQelgScriptData& Frame, const TQelEventScriptLine& Line);
  bool HeroCondition(int32_t HeroId, int32_t Kind, const TQelEventScriptLine& Line);
  // Takes frames off the top down to Keep. A frame taken off while a step runs is kept until
  // the step is over, so the handler that ends it (or refreshes the page that owns it) never
  // touches freed memory; the cells into it die at once.
  void RetireFrames(int32_t Keep);

  // Chunk 22 as read, before it is decoded.
  std::vector<uint8_t> FKeyInputChunk;
  const TQelgCommandTable& FCommands = ScriptCommandTable();
  int32_t FStepDepth = 0;
  std::vector<std::unique_ptr<TCatalogItem>> FRetired;
};

// The foreground interpreter of the field: the event the party started, autostart events and
// autostart common events.
class TQelgScripter : public TQelgBaseScripter {};

// A parallel script of a map event or a common event: ending its only frame rewinds it.
class TQelgRegularScripter : public TQelgBaseScripter {
 public:
  void EndFrame() override;
  void Update();
};

// The battle event pages of the monster group being fought.
class TQelgBattleScripter : public TQelgBaseScripter {
 public:
  static constexpr int32_t kPageCount = 100;

  void Clear() override;
  void EndFrame() override;
  void ResetPageFlags();
  void CheckBattlePages(int32_t MonsterGroupId);
  void Update();
  bool BattleTriggerHolds(const TQelBattleEventTrigger& Trigger) const;

  // Page n (1 to 100) has been started in this battle.
  std::array<uint8_t, kPageCount + 1> FPageStarted{};
};

extern TQelgScripter* GameScripter;
extern TQelgBattleScripter* GameBattleScripter;
