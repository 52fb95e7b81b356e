#include "data/CommonUtils.h"
#include "state/script/QGD_Scripter.h"

void TQelgCommandTable::Register(int32_t Code, TQelgCommandHandler Handler) {
  if (Code < 0 || Code >= kCodeLimit || FSlots[Code] != 0 || FHandlers.size() > 255) {
    AssertionFailure("QGD_ScriptTable", __LINE__);
  }
  FSlots[Code] = static_cast<uint8_t>(FHandlers.size());
  FHandlers.push_back(Handler);
}

const TQelgCommandTable& ScriptCommandTable() {
  static const TQelgCommandTable table = [] {
    TQelgCommandTable made;
    // Every family of commands, one line each.
    RegisterFlowCommands(made);
    RegisterMessageCommands(made);
    RegisterDataCommands(made);
    RegisterWorldCommands(made);
    return made;
  }();
  return table;
}

void RegisterFlowCommands(TQelgCommandTable& Table) {
  using S = TQelgBaseScripter;
  Table.Register(0, &S::CmdEndOfScript);
  Table.Register(12010, &S::CmdConditionalBranch);
  Table.Register(12110, &S::CmdLabel);
  Table.Register(12120, &S::CmdJumpToLabel);
  Table.Register(12210, &S::CmdLoop);
  Table.Register(12220, &S::CmdBreakLoop);
  Table.Register(12310, &S::CmdEndEvent);
  Table.Register(12320, &S::CmdEraseEvent);
  Table.Register(12330, &S::CmdCallEvent);
  Table.Register(12410, &S::CmdComment);
  Table.Register(20140, &S::CmdChoiceCase);
  Table.Register(20710, &S::CmdBattleVictoryCase);
  Table.Register(20711, &S::CmdBattleEscapeCase);
  Table.Register(20712, &S::CmdBattleDefeatCase);
  Table.Register(20720, &S::CmdShopTradedCase);
  Table.Register(20721, &S::CmdShopNoTradeCase);
  Table.Register(20730, &S::CmdInnStayCase);
  Table.Register(20731, &S::CmdInnCancelCase);
  Table.Register(22010, &S::CmdElseBranch);
  Table.Register(22210, &S::CmdEndLoop);
  Table.Register(23310, &S::CmdBattleElseBranch);
}
