#pragma once

#include <cstdint>

#include "data/Catalog.h"
#include "data/QD_EventPage.h"
#include "data/QD_Table.h"

// One event placed on a map, with its pages.
class TQelEventItem : public TCatalogItem {
 public:
  explicit TQelEventItem(int32_t id) : TCatalogItem(id) { Clear(); }

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  // An empty name at column and row 0 with one default page.
  void Clear() override;

  int32_t FX;
  int32_t FY;
  TQelEventPage FPages;
};

// The events of a map.
class TQelEvent : public TQelTable<TQelEventItem> {
 public:
  TQelEvent() : TQelTable("Invalid Event!") {}
  TQelEventItem& EventAt(int32_t index) const { return GetAt(index); }
};
