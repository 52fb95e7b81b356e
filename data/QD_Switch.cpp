/*
 * Binds chunk 1 of a switch or variable record to its name.
 */
#include "data/QD_Switch.h"

TQelSwitch* DbSwitch = nullptr;
TQelVariable* DbVariable = nullptr;

void TQelNameItem::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  if (id == 1) varData.SetString(&FName, true);
}
