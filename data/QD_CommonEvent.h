/*
 * Declares the database's common events, which add a name, a trigger and a switch to the script
 * storage, parsing and saving of the base page item.
 */
#pragma once

#include <cstdint>

#include "data/QD_EventPage.h"
#include "data/QD_Table.h"

// A script of the database that runs by itself or when called.
class TQelCommonEventItem : public TQelBaseEventPageItem {
 public:
  enum : uint8_t { kAutostart = 3, kParallel = 4, kCalled = 5 };

  // The base constructor does not call Clear, so the fields below get their first values here.
  explicit TQelCommonEventItem(int32_t id) : TQelBaseEventPageItem(id) { Clear(); }

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;

  uint8_t FTrigger;
  uint8_t FUseSwitch;
  int32_t FSwitch;
};

class TQelCommonEvent : public TQelTable<TQelCommonEventItem> {
 public:
  TQelCommonEvent() : TQelTable("Invalid Common Event") {}
  TQelCommonEventItem& EventAt(int32_t index) const { return GetAt(index); }
};

extern TQelCommonEvent* DbCommonEvent;
