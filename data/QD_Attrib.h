#pragma once

#include <array>
#include <cstdint>

#include "data/Catalog.h"
#include "data/QD_Table.h"

// One attack attribute with its damage rate against each resistance rank.
class TQelAttribItem : public TCatalogItem {
 public:
  static constexpr int kRanks = 5;

  explicit TQelAttribItem(int32_t id) : TCatalogItem(id) { Clear(); }

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;
  // The damage rate in percent against rank 0 to 4; 0 for any other rank.
  int32_t GetRate(int32_t rank) const;

  uint8_t FType;
  std::array<int32_t, kRanks> FRates;
};

class TQelAttrib : public TQelTable<TQelAttribItem> {
 public:
  TQelAttrib() : TQelTable("Invalid Attribute Created") {}
};

extern TQelAttrib* DbAttrib;
