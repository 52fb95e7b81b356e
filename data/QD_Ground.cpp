/*
 * Describes a terrain kind's chunks and resets its fields; the integer and boolean defaults given
 * here equal the values set by Clear and have to be changed together with them.
 */
#include "data/QD_Ground.h"

TQelGround* DbGround = nullptr;

void TQelGroundItem::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  switch (id) {
    case 1:
      varData.SetString(&FName, true);
      break;
    case 2:
      varData.SetInteger(&FDamage, 0);
      break;
    case 3:
      varData.SetInteger(&FEncounterRate, 100);
      break;
    case 4:
      varData.SetString(&FBackdropName, true);
      break;
    case 5:
      varData.SetBoolean(&FBoatPass, 0);
      break;
    case 6:
      varData.SetBoolean(&FShipPass, 0);
      break;
    case 7:
      varData.SetBoolean(&FAirshipPass, 1);
      break;
    // Ids 8 and 10 have no case, so like other unknown ids they describe nothing.
    case 9:
      varData.SetBoolean(&FAirshipLand, 1);
      break;
    case 11:
      varData.SetFixed(&FDrawMode, 1);
      break;
  }
}

void TQelGroundItem::Clear() {
  FName.clear();
  FDamage = 0;
  FEncounterRate = 100;
  FBackdropName.clear();
  FBoatPass = 0;
  FShipPass = 0;
  FAirshipPass = 1;
  FAirshipLand = 1;
  FDrawMode = 0;
}
