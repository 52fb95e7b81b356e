#include "scenes/battle/QS_Battle.h"

// Stand-in until the battle actions are written: a unit's turn comes and passes without an
// action. The whole file is replaced by the actions.
void TQelBattleScene::ExecuteAction(TQelgUnitItem&) {}
