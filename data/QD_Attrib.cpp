/*
 * Describes an attribute's chunks to the catalog and looks up its damage rates, with one default
 * table behind both the chunk defaults and Clear.
 */
#include "data/QD_Attrib.h"

TQelAttrib* DbAttrib = nullptr;

namespace {

constexpr std::array<int32_t, TQelAttribItem::kRanks> kDefaultRates{300, 200, 100, 50, 0};

}  // namespace

void TQelAttribItem::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  if (id == 1) {
    varData.SetString(&FName, true);
  } else if (id == 2) {
    varData.SetFixed(&FType, 1);
  } else if (id >= 11 && id < 11 + kRanks) {
    // Ids 11 to 15 map to ranks 0 to 4: id 13 is FRates[2], default 100.
    varData.SetInteger(&FRates[id - 11], kDefaultRates[id - 11]);
  }
}

void TQelAttribItem::Clear() {
  FName.clear();
  FType = 0;
  FRates = kDefaultRates;
}

int32_t TQelAttribItem::GetRate(int32_t rank) const {
  return rank >= 0 && rank < kRanks ? FRates[rank] : 0;
}
