/*
 * Defines the start-up flags and restores the same values on reset.
 */
#include "state/RunFlags.h"

bool TestPlayMode = false;
bool BattleTestMode = false;
bool ShowLogos = true;
bool ShowTitle = true;

void ResetRunFlags() {
  TestPlayMode = false;
  BattleTestMode = false;
  ShowLogos = true;
  ShowTitle = true;
}
