/*
 * Describes a map event's name, position and page list to the catalog and resets them.
 */
#include "data/QD_Event.h"

void TQelEventItem::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  switch (id) {
    case 1:
      varData.SetString(&FName, true);
      break;
    case 2:
      varData.SetInteger(&FX, 0);
      break;
    case 3:
      varData.SetInteger(&FY, 0);
      break;
    case 5:
      varData.SetList(&FPages);
      break;
  }
}

void TQelEventItem::Clear() {
  FName.clear();
  FX = 0;
  FY = 0;
  FPages.Clear();
  // Has to follow the emptying of the list, or the old pages would stay.
  FPages.GetOrAdd(1);
}
