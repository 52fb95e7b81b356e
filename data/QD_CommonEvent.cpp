/*
 * Describes a common event's own chunks and leaves the remaining ids to the script chunks, 21 for
 * the byte count and 22 for the bytes.
 */
#include "data/QD_CommonEvent.h"

TQelCommonEvent* DbCommonEvent = nullptr;

void TQelCommonEventItem::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  switch (id) {
    case 1:
      varData.SetString(&FName, true);
      break;
    case 11:
      varData.SetFixed(&FTrigger, 1);
      break;
    case 12:
      varData.SetBoolean(&FUseSwitch, 0);
      break;
    case 13:
      varData.SetInteger(&FSwitch, 1);
      break;
    default:
      DescribeScript(id, 21, varData);
      break;
  }
}

void TQelCommonEventItem::Clear() {
  // The base resets only the script, so the fields of this class follow.
  TQelBaseEventPageItem::Clear();
  FName.clear();
  FTrigger = kCalled;
  FUseSwitch = 0;
  FSwitch = 1;
}
