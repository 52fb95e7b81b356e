#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "scenes/QS_Scene.h"
#include "scenes/windows/QS_Window.h"

class TQelEndWindow;
class TQelEquipWindow;
class TQelGoldWindow;
class TQelItemWindow;
class TQelSkillWindow;
class TQelgPlayerItem;

// The menu's party page: one row of 58 pixels per member with its face, level, condition,
// experience, HP and MP; its cursor picks the member a skill or equipment command is for.
class TQelMenuStatusWindow1 : public TQelWindow {
 public:
  // Opens the page with every member's row written afresh.
  void Fill();
  void Draw() override;
};

// The page that picks who an item or skill goes to, with the item's or skill's name and its
// held count or MP cost in two boxes beside it.
class TQelMenuStatusWindow2 : public TQelWindow {
 public:
  TQelMenuStatusWindow2();
  ~TQelMenuStatusWindow2() override;

  // Opens both boxes and the page, one cursor row per member.
  void Layout();
  void Refresh() override;
  void Draw() override;
  void Hide() override;

  std::unique_ptr<TQelWindow> FNameBox;
  std::unique_ptr<TQelWindow> FCountBox;
};

// The places a teleport skill can take the party to, by map name; the escape target is not
// among them.
class TQelTeleportWindow : public TQelWindow {
 public:
  void Open();
  void DrawItem(int X, int Y, int Index) override;
};

// The in-game menu, opened from the field: a main page (five commands, the gold, the party)
// and a page for each activity. Items and skills used here act on the party outside battle;
// every page change fades the screen out and in. It is left to the field, to the save scene,
// or by the whole-game reset.
class TQelMenuScene : public TQelScene {
 public:
  enum : uint8_t {
    kMain,
    kItemList,
    kItemTarget,
    kSkillList,
    kSkillTarget,
    kTeleportList,
    kEquipment,
    kEndGame,
  };
  // The main page's commands, by cursor index.
  enum : int32_t { kItemCommand, kSkillCommand, kEquipCommand, kSaveCommand, kEndCommand };

  TQelMenuScene();
  ~TQelMenuScene() override;

  void Reset() override;
  void Update();
  void Draw() override;

  // Page changes: each fades the screen out, clears it, sets the page up and fades in.
  void OpenItemList();
  void OpenItemTarget();
  void ReturnToItemList();
  void OpenSkillList();
  void OpenSkillTarget();
  void ReturnToSkillList();
  void OpenTeleportList();
  void OpenEquipment();
  void OpenEndGame();
  void ReturnToMain();
  void Leave();
  void LeaveFast();

  // Uses of the item or skill in use; each refused use plays the buzzer and consumes nothing.
  void UseItemOnTarget();
  // True when anything changed.
  bool ApplyMedicine(TQelgPlayerItem& Member);
  void UseSkillOnTarget();
  // True when anything changed; no hit roll out of battle.
  bool ApplySkillToAlly(TQelgPlayerItem& User, TQelgPlayerItem& Target);
  void UseSkillByType();
  void ClearScreen();
  void DrawItemTarget();
  void DrawSkillTarget();

  uint8_t FState = kMain;
  bool FStarted = false;
  std::unique_ptr<TQelWindow> FCommandWindow;
  std::unique_ptr<TQelGoldWindow> FGoldWindow;
  std::unique_ptr<TQelMenuStatusWindow1> FPartyWindow;
  std::unique_ptr<TQelMenuStatusWindow2> FTargetWindow;
  std::unique_ptr<TQelItemWindow> FItemWindow;
  std::unique_ptr<TQelSkillWindow> FSkillWindow;
  std::unique_ptr<TQelTeleportWindow> FTeleportWindow;
  std::unique_ptr<TQelEquipWindow> FEquipWindow;
  std::unique_ptr<TQelEndWindow> FEndWindow;
  int32_t FItemListTop = 0;
  int32_t FItemListCursor = 0;
  int32_t FSkillListTop = 0;
  int32_t FSkillListCursor = 0;
  // The item being used; 0 while a skill from the skill list is used.
  int32_t FUsedItemId = 0;
  // The skill being used, also the skill of a skill item.
  int32_t FUsedSkillId = 0;

 private:
  void SetUp();
  void OpenCommands();
  void ChangePage(const std::function<void()>& SetUpPage);
  void LeaveWith(double Step);

  void UpdateMain();
  void UpdateCommand();
  void UpdateMemberChoice();
  void UpdateItemList();
  void UpdateItemTarget();
  void UpdateSkillList();
  void UpdateSkillTarget();
  void UpdateTeleportList();
  void UpdateEquipment();
  void UpdateEndGame();

  // One cursor over every row, or over one member's row.
  void CoverAllTargets();
  void CoverTarget(int32_t Slot);
  // Uses the item up once, or makes the selected member pay the skill's MP.
  void PayForSkill();
  // After an escape or a teleport the field shows the party where it arrived.
  void ArriveOnField();
  void DrawTargetBoxes(const std::string& Name, int32_t LabelTerm, const std::string& Figure,
                       int FigureX);

  // The member under the party page's cursor; none for an empty party.
  TQelgPlayerItem* SelectedMember() const;
  // The member under the target page's cursor; none for an empty party.
  TQelgPlayerItem* TargetMember() const;
  // Who performs the skill of the item in use: the member of the highest level that may use the
  // item and can act, the first in the party among equals; none fails the consistency check.
  int32_t SkillItemUserSlot() const;
};

extern TQelMenuScene* MenuScene;
