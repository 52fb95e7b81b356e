#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "media/CaldraSheet.h"
#include "scenes/QS_Scene.h"
#include "scenes/battle/QS_BattleWindows.h"
#include "state/ResultCell.h"
#include "state/SceneServices.h"

class TQelItemWindow;
class TQelSkillItem;
class TQelSkillWindow;
class TQelgPlayerItem;
class TQelgUnitActItem;
class TQelgUnitItem;

// Raised to leave the battle from any depth of its blocking loops; the scene's update catches it.
class EQelBattleEnd : public std::runtime_error {
 public:
  EQelBattleEnd() : std::runtime_error("") {}
};

// The battle: one monster group against the party, whose members appear as rows of the status
// window. The scene blocks: a wait, a slide, a target choice or a message keeps control inside
// one update call and pumps the frames itself (StepFrame and PresentFrame), and the battle
// ends by raising EQelBattleEnd, which Update catches.
class TQelBattleScene : public TQelScene {
 public:
  // States of FState.
  enum : uint8_t { kStatePartyCommand = 0, kStateHeroCommand = 1, kStateTurn = 2 };

  TQelBattleScene();
  ~TQelBattleScene() override;

  // The caller-written fields keep their values.
  void Reset() override;
  // One pass of the frame loop; the first after a reset begins the battle.
  void Update();
  void Draw() override;

  // The caller-written fields from a battle request (the battle command, an encounter, the
  // battle test); FStartedDark is the field's.
  void SetUp(const TBattleRequest& Request);
  // Loads FBackdropName from the folder "Backdrop"; an empty name leaves the backdrop blank.
  void LoadBackdrop();
  // Ends the battle with result 3; does nothing when no battle is being fought.
  void Abort();
  [[noreturn]] void EndBattle(TBattleResult Result);
  // Blocking wait of Max frames; holding decision or Shift cuts it to Min + 1, holding cancel
  // keeps it going.
  void WaitFrames(int32_t Min, int32_t Max);
  // One battle frame without drawing: screen, troop, windows, battle interpreter, timer.
  void StepFrame();
  // The lines queued in MessagePool, page by page in the global message window.
  void ShowMessagePool();

  // The flow.
  void BeginBattle();
  void OpenPartyCommand();
  void OpenHeroCommand();
  void NextHero();
  void PreviousHero();
  void SlideToHeroCommand();
  void SlideToPartyCommand();
  // Each true when a target was chosen, false when the choice was cancelled.
  bool SelectMonsterTarget();
  bool SelectHeroTarget();
  bool ChooseSkillTarget(int32_t SkillId);
  bool SelectSkill();
  bool ChooseItemTarget(int32_t ItemId);
  bool SelectItem();
  void StartTurn();
  void CheckBattleEnd();
  void RunBattleEvents();
  [[noreturn]] void Victory();
  [[noreturn]] void Defeat();
  void AutoBattle();
  void TryEscape();
  // Empties the lines from FMessageLine to 3.
  void ClearMessageLines();
  // The second unit's order value minus the first's: higher values act first.
  static int32_t CompareActionOrder(const TQelgUnitItem& A, const TQelgUnitItem& B);

  // One unit's turn when it comes, and all it calls.
  void ExecuteAction(TQelgUnitItem& Unit);
  void ConditionTick(TQelgUnitItem& Unit);
  // Moves a fallen single target to the first living one; false when none is alive.
  bool RetargetIfDead(TQelgUnitItem& Unit);
  void BasicAction(TQelgUnitItem& Unit);
  void Attack(TQelgUnitItem& Unit);
  void AttackTarget(TQelgUnitItem& Unit, TQelgUnitItem& Target);
  void AttackHit(TQelgUnitItem& Attacker, TQelgUnitItem& Target);
  void SelfDestruct(TQelgUnitItem& Unit);
  void Flee(TQelgUnitItem& Unit);
  void Transform(TQelgUnitItem& Unit);
  void UseSkill(TQelgUnitItem& Unit);
  void ApplySkill(TQelgUnitItem& Unit);
  void SkillEffect(TQelgUnitItem& User, TQelgUnitItem& Target);
  void UseItem(TQelgUnitItem& Unit);
  void MedicineEffect(TQelgUnitItem& User, TQelgUnitItem& Target);
  void ShowMiss(TQelgUnitItem& Target);
  void ShowDeath(TQelgUnitItem& Target, int32_t Line);
  void ReleaseOnDamage(TQelgUnitItem& Target, int32_t Line);
  // The effect operations: each true when it did something and showed its message. Stat 1 is
  // MP, 2 to 5 attack, defense, spirit, agility.
  bool DamageHP(TQelgUnitItem& Target, int32_t Amount, int32_t HitChance, int32_t ReleaseFactor);
  bool HealHP(TQelgUnitItem& Target, int32_t Amount, int32_t HitChance);
  bool LowerStat(TQelgUnitItem& Target, int32_t Stat, int32_t Amount, int32_t HitChance);
  bool RaiseStat(TQelgUnitItem& Target, int32_t Stat, int32_t Amount, int32_t HitChance);
  bool DrainHP(TQelgUnitItem& User, TQelgUnitItem& Target, int32_t Amount, int32_t HitChance);
  bool DrainMP(TQelgUnitItem& User, TQelgUnitItem& Target, int32_t Amount, int32_t HitChance);
  bool InflictCondition(TQelgUnitItem& Target, int32_t ConditionId, int32_t Chance);
  bool CureCondition(TQelgUnitItem& Target, int32_t ConditionId, int32_t Chance);
  bool LowerResistance(TQelgUnitItem& Target, int32_t AttributeId, int32_t Chance);
  bool RaiseResistance(TQelgUnitItem& Target, int32_t AttributeId, int32_t Chance);

  // Written by the callers before the battle.
  int32_t FMonsterGroupId = 0;
  std::string FBackdropName;
  bool FEscapeAllowed = false;
  bool FDefeatAllowed = false;
  // The monsters do nothing in the first turn and escape always succeeds.
  bool FFirstStrike = false;
  // Receives the TBattleResult; a random battle's cell belongs to no script.
  TResultCell FResultCell;

  std::unique_ptr<TCaldraSheet> FBackdrop;
  uint8_t FState = kStatePartyCommand;
  bool FStarted = false;
  std::unique_ptr<TQelBattleStatusWindow> FStatusWindow;
  std::unique_ptr<TQelWindow> FPartyCommandWindow;
  std::unique_ptr<TQelWindow> FHeroCommandWindow;
  std::unique_ptr<TQelSkillWindow> FSkillWindow;
  std::unique_ptr<TQelItemWindow> FItemWindow;
  std::unique_ptr<TQelBattleStatusWindow> FHeroTargetWindow;
  std::unique_ptr<TQelBattleMonsterWindow> FMonsterTargetWindow;
  std::unique_ptr<TQelBattleMessageWindow> FMessageWindow;
  // Next line (0 to 3) of the battle message box.
  int32_t FMessageLine = 0;
  // Party slot whose command is being chosen; -1 before the first.
  int32_t FCurrentHeroIndex = 0;
  TQelgPlayerItem* FCurrentHero = nullptr;
  // The item list's place when an item was last chosen; a cursor of 0 means no memory.
  int32_t FItemTopRow = 0;
  int32_t FItemCursor = 0;
  // In percent; grows by 10 with each failed escape.
  int32_t FEscapeChance = 0;
  // The units of the current turn in acting order.
  std::vector<TQelgUnitItem*> FActionOrder;
  // The screen was black when the battle started: the field returns without a transition.
  bool FStartedDark = false;
  // The battle is being won, lost or ended: the battle timer no longer aborts it, and a second
  // end cannot start inside the first.
  bool FEnding = false;

 private:
  // One command of a command window and its colour.
  struct TCommandEntry {
    std::string Text;
    int Colour;
  };

  // The windows in the order they are updated and drawn.
  std::vector<TQelWindow*> Windows() const;
  void UpdatePartyCommand();
  void UpdateHeroCommand();
  // The command under the hero command cursor; false when its choice was cancelled.
  bool ChooseHeroCommand();
  void UpdateTurn();
  // Ticks the timer; true when this tick made it run out.
  bool TimerRanOut();
  // Polls the input and runs one battle frame.
  void PumpFrame();
  void OpenCommandWindow(TQelWindow& Window, int X, const std::vector<TCommandEntry>& Entries);
  // Moves the three command windows by Step pixels a frame from the given places, 9 frames.
  void Slide(int PartyX, int StatusX, int HeroX, int Step);
  // Runs frames until decision (true) or cancel (false); the window is hidden either way.
  bool ChooseTarget(TQelWindow& Window);
  // Runs a skill or item list until TakeEntry settles an entry on decision (true) or the list
  // is cancelled (false); the list is hidden either way.
  bool ChooseFromList(TQelWindow& List, const std::function<bool()>& TakeEntry);
  // The buzzer for an entry that cannot be used, else its target choice.
  bool TakeListEntry(TQelWindow& List, bool Usable, const std::function<bool()>& ChooseTargetOf);
  // Runs frames while the global message window shows a page.
  void WaitForMessagePage();
  // The counters, the field's events, music and picture after a battle that does not end the
  // game.
  void ReturnToField(TBattleResult Result);

  // The actions' own steps.
  // Each target of the action in turn: a party slot, the party in slot order, a troop index or
  // the troop in troop order; a slot or index that names nobody is passed over.
  static void ForEachTarget(const TQelgUnitActItem& Action,
                            const std::function<void(TQelgUnitItem&)>& Apply);
  // Where the troop draws an action's animation: the troop index, -1 every monster, -2 none.
  static int32_t AnimationTarget(const TQelgUnitActItem& Action);
  // The miss chance in percent once the target's speed against the user's, its evasion and
  // whether it can act at all are weighed in.
  static double WeighMiss(TQelgUnitItem& User, TQelgUnitItem& Target, double Miss);
  // The MP of an attack or a skill, halved (rounding up) by equipment that halves MP costs.
  static void PayMp(TQelgUnitItem& Unit, int32_t Cost);
  // Runs frames while the troop's battle animation plays.
  void WaitForAnimation();
  // An effect's message on the line FMessageLine once the lines from it down are emptied and
  // four frames have passed.
  void ShowEffectLine(const std::string& Text);
  // How a skill's effect on one target ended: silently (the target was found fallen), with
  // nothing done, or with something done and shown.
  enum class TEffectOutcome { kSilent, kFailed, kSucceeded };
  TEffectOutcome HelpAlly(TQelgUnitItem& Target, const TQelSkillItem& Skill, int32_t Effect,
                          int32_t Hit);
  TEffectOutcome HarmEnemy(TQelgUnitItem& User, TQelgUnitItem& Target, const TQelSkillItem& Skill,
                           int32_t Effect, int32_t Hit);
};

extern TQelBattleScene* BattleScene;
