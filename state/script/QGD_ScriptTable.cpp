/*
 * Builds the table that leads from a command code to the scripter method that runs it. Each code
 * has a one-byte slot in FSlots, which is an index into FHandlers. The first call of
 * ScriptCommandTable lets every family add its handlers through Register, and later calls return
 * the same finished table. The family that steers the flow of a script is registered here.
 */
#include "data/CommonUtils.h"
#include "state/script/CommandCodes.h"
#include "state/script/QGD_Scripter.h"

void TQelgCommandTable::Register(int32_t Code, TQelgCommandHandler Handler) {
  // Slot 0 reads as free, so a code can be taken only once. A list of 255 handlers still passes
  // and gives slot 255, the highest a byte can hold; 256 fails.
  if (Code < 0 || Code >= kCodeLimit || FSlots[Code] != 0 || FHandlers.size() > 255) {
    AssertionFailure("QGD_ScriptTable", __LINE__);
  }
  // Must come before push_back: the size is then the index the new handler is about to get.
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
  Table.Register(kCodeEndOfScript, &S::CmdEndOfScript);
  Table.Register(kCodeConditionalBranch, &S::CmdConditionalBranch);
  Table.Register(kCodeLabel, &S::CmdLabel);
  Table.Register(kCodeJumpToLabel, &S::CmdJumpToLabel);
  Table.Register(kCodeLoop, &S::CmdLoop);
  Table.Register(kCodeBreakLoop, &S::CmdBreakLoop);
  Table.Register(kCodeEndEvent, &S::CmdEndEvent);
  Table.Register(kCodeEraseEvent, &S::CmdEraseEvent);
  Table.Register(kCodeCallEvent, &S::CmdCallEvent);
  Table.Register(kCodeComment, &S::CmdComment);
  Table.Register(kCodeChoiceCase, &S::CmdChoiceCase);
  Table.Register(kCodeBattleVictoryCase, &S::CmdBattleVictoryCase);
  Table.Register(kCodeBattleEscapeCase, &S::CmdBattleEscapeCase);
  Table.Register(kCodeBattleDefeatCase, &S::CmdBattleDefeatCase);
  Table.Register(kCodeShopTradedCase, &S::CmdShopTradedCase);
  Table.Register(kCodeShopNoTradeCase, &S::CmdShopNoTradeCase);
  Table.Register(kCodeInnStayCase, &S::CmdInnStayCase);
  Table.Register(kCodeInnCancelCase, &S::CmdInnCancelCase);
  Table.Register(kCodeElseBranch, &S::CmdElseBranch);
  Table.Register(kCodeEndLoop, &S::CmdEndLoop);
  Table.Register(kCodeBattleElseBranch, &S::CmdBattleElseBranch);
}
