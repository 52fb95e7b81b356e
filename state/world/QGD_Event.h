#pragma once

#include <cstdint>
#include <memory>

#include "data/QD_Event.h"
#include "data/QD_EventPage.h"
#include "state/world/QGD_Character.h"

class TQelgRegularScripter;

// Page triggers of a map event.
inline constexpr uint8_t kTriggerActionKey = 0;
inline constexpr uint8_t kTriggerTouched = 1;
inline constexpr uint8_t kTriggerTouchEither = 2;
inline constexpr uint8_t kTriggerAutorun = 3;
inline constexpr uint8_t kTriggerParallel = 4;
inline constexpr uint8_t kTriggerNone = 5;

// A map event at run time: a map character whose look, movement and trigger come from the
// current page of its map-file event. The page is chosen again whenever the game state its
// conditions read changes.
class TQelgEventItem : public TQelgCharacter {
 public:
  explicit TQelgEventItem(int32_t Id);
  ~TQelgEventItem() override;

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  // Takes the map file's event of this number (raising "Invalid Event!" when it has none),
  // puts the event on its start tile and chooses its page.
  void Clear() override;
  void LoadFromStream(TStream& stream) override;

  void Move(int32_t Direction) override;
  void UpdateSelf() override;
  void UpdateFacing() override;
  void Update() override;
  void Draw(TCaldraBoard& Board) override;

  void RefreshPage();
  // The current page's id, 0 without a page.
  int32_t PageNumber() const;
  // The current page's trigger, kTriggerNone without a page.
  int32_t PageTrigger() const;
  // Marks the event for the foreground interpreter.
  void Start();
  // The erase command: the event takes no further part until the map is set up again.
  void Erase() { FActive = false; }
  bool CheckTouchOnTile();
  bool CheckTouchAhead();

  TQelEventItem* FDefinition = nullptr;
  TQelEventPageItem* FPage = nullptr;
  uint8_t FStartPending;
  int32_t FRoutePosition;
  uint8_t FStartedByActionKey;
  std::unique_ptr<TQelgRegularScripter> FScripter;

 private:
  TQelEventPageItem* ChoosePage() const;
  void TakePage(TQelEventPageItem& Page);
  void MoveByType(uint8_t MoveType);
};

// The current map's events, in event number order.
class TQelgEvent : public TCatalogOf<TQelgEventItem> {
 public:
  // By 0-based index; "Invalid Event!" when missing.
  TQelgEventItem& GetItem(int32_t Index) const;
  // "Invalid Event!" when the map has no such event.
  TQelgEventItem& FindById(int32_t Number) const;
  void RefreshPages();
  // Reads the saved events only while the map file is the one they were saved with.
  void LoadFromStream(TStream& stream) override;
};
