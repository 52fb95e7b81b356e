/*
 * Interprets event scripts: a stack of call frames, each with its own script copy and line index,
 * is advanced one line at a time by Step. Step first settles the pending waits, then checks that
 * the message window does not hold the line, moves the index on and hands the line to the handler
 * from the command table. The three run loops repeat Step within a line budget and differ in what
 * starts a script and what makes them stop. Wait flags belong to the interpreter, while branch
 * results sit in the frame, one byte per indent, written by a branching command and read by the
 * case lines after it.
 */
#include "state/script/QGD_Scripter.h"
#include "state/RunFlags.h"

#include <algorithm>
#include <stdexcept>

#include "data/QD_CommonEvent.h"
#include "data/QD_Map.h"
#include "data/QD_MonGroup.h"
#include "data/StreamUtils.h"
#include "media/InputButtons.h"
#include "media/MultiInput.h"
#include "media/SonrelBinding.h"
#include "state/GameMath.h"
#include "state/QGD_System.h"
#include "state/SceneServices.h"
#include "state/actors/QGD_Monster.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/actors/QGD_Player.h"
#include "state/script/CommandCodes.h"
#include "state/script/QGD_CommonEvent.h"
#include "state/world/QGD_Character.h"
#include "state/world/QGD_Event.h"
#include "state/world/QGD_Map.h"

TQelgScripter* GameScripter = nullptr;
TQelgBattleScripter* GameBattleScripter = nullptr;

namespace {

constexpr const char* kInvalidEvent = "Invalid Event!";
constexpr const char* kCallLimitCrossover = "Event Call Limit Crossover";
// Deeper than any script nests; a line beyond it comes from a damaged file.
constexpr int32_t kMaxIndent = 0xFFFF;

// Message, message options, face, choice, number input: held while the window is open,
// except in the frame in which it starts closing to be reopened in place.
bool isMessageCommand(int32_t code) {
  switch (code) {
    case kCodeShowMessage:
    case kCodeMessageOptions:
    case kCodeChangeFace:
    case kCodeShowChoice:
    case kCodeInputNumber:
      return true;
  }
  return false;
}

// Battle, shop, name entry, teleport, recall location, erase and show screen, the picture
// commands, movie, save scene, menu scene, game over, return to title: held while the window
// is visible at all.
bool isSceneCommand(int32_t code) {
  switch (code) {
    case kCodeStartBattle:
    case kCodeOpenShop:
    case kCodeEnterHeroName:
    case kCodeTeleport:
    case kCodeRecallLocation:
    case kCodeEraseScreen:
    case kCodeShowScreen:
    case kCodeShowPicture:
    case kCodeMovePicture:
    case kCodeErasePicture:
    case kCodePlayMovie:
    case kCodeOpenSaveMenu:
    case kCodeOpenMainMenu:
    case kCodeGameOver:
    case kCodeReturnToTitle:
      return true;
  }
  return false;
}

bool inRange(int32_t value, int32_t low, int32_t high) {
  return value >= low && value <= high;
}

// A battler's HP as a whole percentage of its maximum; 0 while the maximum is 0.
int32_t hpPercent(TQelgUnitItem& unit) {
  // The product is widened to 64 bits so that a large HP times 100 cannot overflow. The division
  // drops the fraction: 50 of 120 gives 41, and 1 of 300 gives 0.
  const int32_t maxHp = unit.GetMaxHp();
  return maxHp > 0 ? static_cast<int32_t>(int64_t{unit.FHp} * 100 / maxHp) : 0;
}

}  // namespace

int32_t OperandValue(int32_t Mode, int32_t Value) {
  switch (Mode) {
    case 0:
      return Value;
    case 1:
      return GameSystem->GetVariable(Value);
    default:
      return 0;
  }
}

bool VariableConditionHolds(const TQelEventScriptLine& Line) {
  const int32_t p3 = Line.GetParam(3);
  const int32_t value = Line.GetParam(2) == 0 ? p3 : GameSystem->GetVariable(p3);
  return CompareByOperator(GameSystem->GetVariable(Line.GetParam(1)), value, Line.GetParam(4));
}

// ---- TQelgScriptData ----

TQelgScriptData::TQelgScriptData(int32_t ID) : TCatalogItem(ID) {}

// The ids are the chunk numbers of the saved form, so changing one breaks the reading of existing
// saves. The parsed script is not described here: it travels as the byte block of chunk 2.
void TQelgScriptData::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  switch (id) {
    case 1:
      return varData.SetInteger(&FScriptSize, 0);
    case 2:
      return varData.SetBlock(&FScriptBytes, FScriptSize);
    case 11:
      return varData.SetInteger(&FLineIndex, 0);
    case 12:
      return varData.SetInteger(&FEventId, 0);
    case 13:
      return varData.SetBoolean(&FStartedByActionKey, 0);
    case 21:
      return varData.SetInteger(&FBranchDepth, 0);
    case 22:
      return varData.SetBlock(&FBranchPath, FBranchDepth);
  }
}

void TQelgScriptData::Clear() {
  // The cells go first, while the branch path they point into still has its bytes.
  FCells.Cancel();
  FScriptSize = 0;
  FScriptBytes.clear();
  FScript.Clear();
  FLineIndex = 0;
  FEventId = 0;
  FStartedByActionKey = 0;
  FBranchDepth = 0;
  FBranchPath.clear();
}

void TQelgScriptData::LoadFromStream(TStream& Stream) {
  TCatalogBaseItem::LoadFromStream(Stream);
  // The counts and the blocks are separate chunks: only what both cover is used.
  FScriptSize = std::clamp<int32_t>(FScriptSize, 0, static_cast<int32_t>(FScriptBytes.size()));
  // The smaller of count and block wins: a depth of 5 with 3 bytes read becomes 3, a depth of 2
  // with 3 bytes becomes 2, and a negative depth becomes 0.
  FBranchPath.resize(
      std::clamp<int32_t>(FBranchDepth, 0, static_cast<int32_t>(FBranchPath.size())));
  FBranchDepth = static_cast<int32_t>(FBranchPath.size());
  DecodeScript();
  FScriptBytes.clear();
}

void TQelgScriptData::SaveToStream(TStream& Stream) {
  // Encoding has to come before the base class writes the fields, since chunks 1 and 2 are filled
  // from the size and bytes it sets. The bytes are dropped again afterwards because the parsed
  // script is the working form.
  EncodeScript();
  TCatalogBaseItem::SaveToStream(Stream);
  FScriptBytes.clear();
}

void TQelgScriptData::DecodeScript() {
  // A negative size is raised to 0 before it becomes a size_t; converted as it is, it would turn
  // into a huge number and the block length alone would decide.
  const auto size = std::min<size_t>(std::max(FScriptSize, 0), FScriptBytes.size());
  FScript.LoadFromBytes(FScriptBytes.data(), size);
}

void TQelgScriptData::EncodeScript() {
  TMemoryStream stream;
  FScript.SaveToStream(stream);
  FScriptBytes = stream.Bytes();
  FScriptSize = static_cast<int32_t>(FScriptBytes.size());
}

void TQelgScriptData::EnsureBranchDepth(int32_t N) {
  // N is a count, not an index, so it may be one more than the highest indent.
  if (N < 0 || N > kMaxIndent + 1) throw EListError(N);
  if (FBranchDepth >= N) return;
  FBranchPath.resize(N, 0);
  FBranchDepth = N;
}

TResultCell TQelgScriptData::ResultCell(int32_t Indent) {
  // Called for its range check and its growth of the path; the byte itself is not needed here, but
  // it must exist before a cell is made for it.
  BranchByte(Indent);
  return FCells.CellAt(Indent);
}

// The indent comes from the script's bytes: one outside any real nesting is refused with the
// list's index error.
uint8_t& TQelgScriptData::BranchByte(int32_t Indent) {
  if (Indent < 0 || Indent > kMaxIndent) throw EListError(Indent);
  EnsureBranchDepth(Indent + 1);
  // The reference points into a vector that may move when the path grows, so use it at once and do
  // not keep it. A result that arrives later needs a ResultCell instead.
  return FBranchPath[Indent];
}

TQelgScriptData& TQelgScriptDataList::GetFrame(int32_t Index) const {
  // A negative index counts as a missing frame. TopFrame passes -1 for an empty stack to end in
  // this error.
  TQelgScriptData* frame = Index >= 0 ? ItemAt(Index) : nullptr;
  if (!frame) throw std::runtime_error(kInvalidEvent);
  return *frame;
}

// ---- TQelgBaseScripter ----

TQelgBaseScripter::TQelgBaseScripter() = default;

TQelgBaseScripter::~TQelgBaseScripter() = default;

void TQelgBaseScripter::DescribeField(int32_t id, TCatalogVarData& varData, bool reading) {
  switch (id) {
    case 1:
      return varData.SetList(&FFrames);
    case 4:
      return varData.SetBoolean(&FMessageWait, 0);
    case 11:
      return varData.SetBoolean(&FEndOnEscape, 0);
    case 13:
      return varData.SetBoolean(&FWaitForMoves, 0);
    case 21:
      return varData.SetBoolean(&FKeyInputWait, 0);
    // The whole variable number; a one-byte chunk of older saves holds its low byte.
    case 22:
      // Kept raw while reading, because LoadFromStream chooses the decoding by the length of the
      // chunk.
      if (reading) return varData.SetBlock(&FKeyInputChunk);
      return varData.SetInteger(&FKeyInputVariable, 0);
    case 23:
      return varData.SetBoolean(&FKeyAcceptDirections, 0);
    case 24:
      return varData.SetBoolean(&FKeyAcceptDecision, 0);
    case 25:
      return varData.SetBoolean(&FKeyAcceptCancel, 0);
    case 31:
      return varData.SetInteger(&FWaitFrames, 0);
  }
}

void TQelgBaseScripter::Clear() {
  // Frames leave through RetireFrames, not by emptying the list, since a handler that is still
  // running may hold references into one of them.
  RetireFrames(0);
  FMessageWait = 0;
  FEndOnEscape = 0;
  FWaitForMoves = 0;
  FKeyInputWait = 0;
  FKeyInputVariable = 0;
  FKeyAcceptDirections = 0;
  FKeyAcceptDecision = 0;
  FKeyAcceptCancel = 0;
  FWaitFrames = 0;
}

void TQelgBaseScripter::LoadFromStream(TStream& Stream) {
  // A script saved with another revision of the map file is dropped: its lines and events may
  // no longer be there.
  Clear();
  // The party link and the current map data must be in place before this runs. On a mismatch the
  // interpreter stays as Clear left it, with no frames and no waits.
  if (!GamePartyLink || GamePartyLink->GetMapSaveCount() != CurrentMapData->FSaveCount) return;
  FKeyInputChunk.clear();
  TCatalogBaseItem::LoadFromStream(Stream);
  // A single byte is taken as the number itself, from 0 to 255, and a longer chunk is unpacked.
  // With no chunk at all the variable stays at the 0 set by Clear.
  if (FKeyInputChunk.size() == 1) {
    FKeyInputVariable = FKeyInputChunk[0];
  } else if (!FKeyInputChunk.empty()) {
    TMemoryStream chunk(FKeyInputChunk);
    FKeyInputVariable = ReadPackedInt(chunk);
  }
  FKeyInputChunk.clear();
  // A frame's id is its place in the stack; a damaged list may have gaps.
  for (int32_t i = 0; i < FFrames.Count(); ++i) FFrames.ItemAt(i)->SetID(i + 1);
}

void TQelgBaseScripter::RetireFrames(int32_t Keep) {
  auto& items = FFrames.FItems;
  // A negative Keep works like 0 and empties the stack.
  while (static_cast<int32_t>(items.size()) > std::max(Keep, 0)) {
    static_cast<TQelgScriptData&>(*items.back()).CancelResultCells();
    // Outside a step nobody needs the frame any longer, so pop_back destroys it at once. Within a
    // step only the emptied pointer is popped and the frame lives on in FRetired.
    if (FStepDepth > 0) FRetired.push_back(std::move(items.back()));
    items.pop_back();
  }
}

TQelgScriptData& TQelgBaseScripter::PushFrame() {
  // Relies on the ids running from 1 without gaps. With two frames numbered 1 and 3, the count
  // plus 1 would be 3 and the existing frame would be answered instead of a new one.
  return *FFrames.GetOrAdd(FFrames.Count() + 1);
}

void TQelgBaseScripter::StartScript(int32_t EventId, const TQelEventScriptList& Script) {
  // Script must not belong to a frame of this interpreter: outside a step, Clear frees those
  // frames before the copy is made.
  Clear();
  TQelgScriptData& frame = PushFrame();
  frame.FScript.Assign(Script);
  frame.FEventId = EventId;
}

void TQelgBaseScripter::EndFrame() {
  // Only the bottom frame releases its map event; the end of a frame above it leaves the event
  // marked as executing.
  if (FFrames.Count() == 1 && TopFrame().FEventId != 0) {
    EndEventFrame(TopFrame().FEventId);
  }
  if (FFrames.Count() > 0) RetireFrames(FFrames.Count() - 1);
  // The waits are the interpreter's and not the frame's, so they are reset even when a caller's
  // frame remains and goes on. On an empty stack this reset is all that happens.
  FMessageWait = 0;
  FWaitForMoves = 0;
  FKeyInputWait = 0;
  FWaitFrames = 0;
}

void TQelgBaseScripter::EndEventFrame(int32_t EventId) {
  TQelgEventItem& event = GameMap->FEvents.FindById(EventId);
  event.UpdateFacing();
  event.FExecuting = 0;
  ClearFace();
}

// ---- Step ----

bool TQelgBaseScripter::Step() {
  // Counts nested steps, so that the retired frames are freed only when the outermost one
  // finishes. As a destructor does the work, this also holds when a handler throws.
  struct Depth {
    explicit Depth(TQelgBaseScripter& s) : scripter(s) { ++scripter.FStepDepth; }
    ~Depth() {
      if (--scripter.FStepDepth == 0) scripter.FRetired.clear();
    }
    TQelgBaseScripter& scripter;
  } depth(*this);

  // The order matters: an escape ends the frame before anything else can act on it, and an inn
  // payment is settled before the next line runs. A wait that has just been fulfilled lets the
  // same step go on to a line.
  if (FEndOnEscape && StepEscapeRule()) return false;
  if (!StepInnPayment()) return false;
  if (FWaitForMoves && !StepWaitForMoves()) return false;
  if (FKeyInputWait && !StepKeyInput()) return false;
  // A page refresh of the key-input wait may have ended this very script.
  if (!IsRunning()) return false;
  TQelgScriptData& frame = TopFrame();
  const TQelEventScriptLine& line = frame.CurrentLine();
  // Tested before the index moves, so a held line is tried again by the next step.
  if (HeldByMessageWindow(line.FCode)) return false;
  // Moved on before the handler runs: a handler that jumps overwrites the index, and one that
  // calls another script leaves the caller already pointing behind the call. A code without a
  // handler is passed over and still counts as a consumed line.
  ++frame.FLineIndex;
  if (TQelgCommandHandler handler = FCommands.Find(line.FCode)) {
    (this->*handler)(frame, line);
  }
  return true;
}

// True when the frame ended because the party escaped.
bool TQelgBaseScripter::StepEscapeRule() {
  // The rule is used up by its first check; after any other battle result the script simply goes
  // on.
  FEndOnEscape = 0;
  if (!GameScenes->BattleResultCell().Holds(TBattleResult::kEscape)) return false;
  EndFrame();
  return true;
}

bool TQelgBaseScripter::StepInnPayment() {
  if (!GameScenes->InnIsPending()) return true;
  // The offer stays pending until the window is gone. Payment and rest then come before the next
  // line, so the lines of the stay block find the gold already taken.
  if (GameScenes->MessageIsVisible()) return false;
  const TInnOffer inn = GameScenes->TakeInnOffer();
  // A cell whose frame has ended (a test play's abort) holds nothing: no payment, no rest.
  if (inn.FResultCell.Holds(TInnResult::kStay)) PayInn(inn.FInnPrice);
  return true;
}

void TQelgBaseScripter::PayInn(int32_t Price) {
  GamePartyInfo->RemoveGold(Price);
  GameScenes->RestAtInn();
}

bool TQelgBaseScripter::StepWaitForMoves() {
  if (AnyForcedRoute()) return false;
  FWaitForMoves = 0;
  return true;
}

bool TQelgBaseScripter::AnyForcedRoute() const {
  // Looks at every character the map counts, so a forced route given by another script holds this
  // one too.
  for (int32_t i = 0; i < GameMap->GetCharacterCount(); ++i) {
    const TQelgCharacter* character = GameMap->GetCharacter(i);
    if (character && character->HasForcedRoute()) return true;
  }
  return false;
}

bool TQelgBaseScripter::StepKeyInput() {
  if (GameScenes->MessageIsVisible()) return false;
  // The variable is written on every try, not just on success: it is set to 0 as long as no
  // accepted key is pressed. With the decision key accepted and pressed it becomes 5, and the
  // script goes on in the same step.
  GameSystem->SetVariable(FKeyInputVariable, ReadKeyCode(true));
  RefreshEventPages();
  if (GameSystem->GetVariable(FKeyInputVariable) == 0) return false;
  FKeyInputWait = 0;
  return true;
}

void TQelgBaseScripter::RefreshEventPages() {
  GameMap->FEvents.RefreshPages();
}

bool TQelgBaseScripter::HeldByMessageWindow(int32_t Code) const {
  if (isMessageCommand(Code)) {
    // A window that is closing to be continued lets the next message command through. Commands in
    // neither group are not held here at all and may run while the window is visible.
    return GameScenes->MessageIsVisible() &&
           !(GameScenes->MessageIsClosing() && GameScenes->MessageContinuing());
  }
  return isSceneCommand(Code) && GameScenes->MessageIsVisible();
}

int32_t TQelgBaseScripter::ReadKeyCode(bool Waiting) const {
  int32_t code = kKeyNone;
  // Later tests override earlier ones: cancel beats decision, and decision beats a direction.
  // Among directions pressed together the order is up, right, left, down. A waiting read looks at
  // fresh presses, any other at the keys held down.
  if (FKeyAcceptDirections) {
    if (Waiting) {
      const InputButtons pressed = GameInput->FPressed;
      if (pressed & kButtonUp) {
        code = kKeyUp;
      } else if (pressed & kButtonRight) {
        code = kKeyRight;
      } else if (pressed & kButtonLeft) {
        code = kKeyLeft;
      } else if (pressed & kButtonDown) {
        code = kKeyDown;
      }
    } else {
      // Halving turns 2, 4, 6 and 8 into the codes for down, left, right and up, and leaves 0 as
      // no key.
      code = GameInput->FDirection / 2;
    }
  }
  const InputButtons keys = Waiting ? GameInput->FPressed : GameInput->FHeld;
  if (FKeyAcceptDecision && (keys & kButtonDecision)) code = kKeyDecision;
  if (FKeyAcceptCancel && (keys & kButtonCancel)) code = kKeyCancel;
  return code;
}

void TQelgBaseScripter::SkipToSameIndent(TQelgScriptData& Frame, const TQelEventScriptLine& Line) {
  while (Frame.CurrentLine().FIndent != Line.FIndent) ++Frame.FLineIndex;
}

// ---- Run loops ----

void TQelgBaseScripter::UpdateForeground() {
  // The budget makes a script that loops without waiting give up the rest of the frame; it resumes
  // at the same place in the next call.
  for (int32_t budget = kLineBudget;;) {
    // A wait set by a handler is first counted when the loop comes round in the same call. A wait
    // of 3 thus uses up that call and two more, and the third call after it runs the next line.
    if (FWaitFrames > 0) {
      --FWaitFrames;
      return;
    }
    if (TestPlayMode && GameInput->AsyncKeyDown(platform::Key::F10)) {
      if (IsRunning()) AbortTestPlayFrame();
      return;
    }
    if (!GameScenes->MessagePoolIsEmpty()) {
      DrainMessagePool();
      return;
    }
    if (!IsRunning() && !StartPendingScripts()) return;
    // Stricter than the test in Step: in the foreground an open window holds every command until
    // it starts to close.
    if (GameScenes->MessageIsVisible() && !GameScenes->MessageIsClosing()) return;
    if (GamePartyLink && GamePartyLink->IsChangingVehicle()) return;
    if (!Step()) return;
    // Once a command has left the field, the next line has to wait until the field scene is back.
    if (GameSystem->FScene != kSceneField) return;
    if (--budget == 0) return;
  }
}

void TQelgBaseScripter::AbortTestPlayFrame() {
  // Ends the top frame only. As the caller returns afterwards, a key held down takes one further
  // frame off the stack per call.
  GameScenes->MessageClose();
  if (GamePartyLink) GamePartyLink->PartyCharacter().CancelMoveRoute();
  EndFrame();
}

void TQelgBaseScripter::DrainMessagePool() {
  if (GameScenes->MessageIsVisible() && !GameScenes->MessageCloseJustBegun()) return;
  GameSystem->FShowFace = 0;
  GameScenes->MessageOpen();
  // Fills one window with at most four lines; the rest stays in the pool for the next one. An
  // empty entry ends the page once it has a line and is skipped before that: A, B, empty, C shows
  // A and B first and C later.
  while (!GameScenes->MessagePoolIsEmpty() && GameScenes->MessageLineCount() < 4) {
    const std::string entry = GameScenes->MessagePoolTake();
    if (!entry.empty()) {
      GameScenes->MessageAddLine(entry);
    } else if (GameScenes->MessageLineCount() > 0) {
      break;
    }
  }
  if (GameScenes->MessageLineCount() >= 1) {
    FMessageWait = 1;
  } else {
    // The pool held nothing but empty entries, so the window opened above is closed again.
    GameScenes->MessageClose();
  }
}

bool TQelgBaseScripter::StartPendingScripts() {
  // The common event is pushed first and the map event on top of it, so when both are ready the
  // map event runs first. At most one of each starts per call; other map events keep their pending
  // flag until the stack is empty again.
  for (int32_t i = 0; i < GameCommonEvent->Count(); ++i) {
    if (!GameCommonEvent->ItemAt(i)->IsAutorunReady()) continue;
    PushFrame().FScript.Assign(DbCommonEvent->EventAt(i).FScript);
    ClearFace();
    break;
  }
  for (int32_t i = 0; i < GameMap->FEvents.Count(); ++i) {
    TQelgEventItem& event = *GameMap->FEvents.ItemAt(i);
    if (!event.FStartPending) continue;
    // Taken back before the active test, so the request of an inactive event is dropped rather
    // than kept for later.
    event.FStartPending = 0;
    if (!event.FActive) continue;
    const TQelEventItem& definition = CurrentMapData->FEvents.GetByID(event.FID);
    TQelgScriptData& frame = PushFrame();
    frame.FScript.Assign(definition.FPages.GetByID(event.PageNumber()).FScript);
    frame.FEventId = event.FID;
    frame.FStartedByActionKey = event.FStartedByActionKey;
    ClearFace();
    break;
  }
  return IsRunning();
}

void TQelgBaseScripter::ClearFace() {
  GameSystem->FFaceName.clear();
  GameSystem->LoadFaceGraphic();
}

void TQelgRegularScripter::EndFrame() {
  // Called scripts return to their caller as usual. The bottom frame stays on the stack with its
  // index back at 0, which Update recognises as the end of a pass.
  if (FFrames.Count() >= 2) return TQelgBaseScripter::EndFrame();
  if (IsRunning()) TopFrame().FLineIndex = 0;
}

void TQelgRegularScripter::Update() {
  for (int32_t budget = kLineBudget; IsRunning();) {
    if (FWaitFrames > 0) {
      --FWaitFrames;
      return;
    }
    // Holds only the interpreter whose own flag is set; other parallel scripts keep running behind
    // an open window.
    if (FMessageWait && GameScenes->MessageIsVisible()) return;
    FMessageWait = 0;
    // The step may have emptied the stack, for instance through a page refresh, and TopFrame
    // throws on an empty one.
    if (!Step() || !IsRunning()) return;
    if (TopFrame().FEventId != 0 && !IsEventActive(TopFrame().FEventId)) return;
    if (GameSystem->FScene != kSceneField) return;
    // The script has just been rewound, so the next pass waits for the next call. Jumps and loops
    // land on index 1 or higher and are not mistaken for this.
    if (FFrames.Count() == 1 && TopFrame().FLineIndex == 0) return;
    if (--budget == 0) return;
  }
}

bool TQelgBaseScripter::IsEventActive(int32_t EventId) const {
  return GameMap->FEvents.FindById(EventId).FActive != 0;
}

void TQelgBattleScripter::Clear() {
  // The flags go with the frames, so after a clear every page may start again.
  TQelgBaseScripter::Clear();
  ResetPageFlags();
}

void TQelgBattleScripter::EndFrame() {
  TQelgBaseScripter::EndFrame();
  GameInput->Flush();
}

void TQelgBattleScripter::ResetPageFlags() {
  FPageStarted.fill(0);
}

void TQelgBattleScripter::Update() {
  // Nothing is rewound here: when the last frame ends, the stack is empty and the loop stops.
  for (int32_t budget = kLineBudget; IsRunning();) {
    if (FWaitFrames > 0) {
      --FWaitFrames;
      return;
    }
    if (FMessageWait && GameScenes->MessageIsVisible()) return;
    FMessageWait = 0;
    if (!Step() || --budget == 0) return;
  }
}

void TQelgBattleScripter::CheckBattlePages(int32_t MonsterGroupId) {
  const TQelMonGroupItem& group = DbMonGroup->GetByID(MonsterGroupId);
  // Starts the first page in list order that has not run and whose trigger holds, at most one per
  // call. A script already running is not looked at; the new frame would go on top of it. The flag
  // array has one spare slot so that page numbers index it directly.
  for (int32_t i = 0; i < group.FPages.Count(); ++i) {
    const TQelBattleEventPageItem& page = *group.FPages.ItemAt(i);
    // Only pages 1 to 100 have a flag; a group with more cannot start the rest.
    if (page.FID < 1 || page.FID > kPageCount || FPageStarted[page.FID]) continue;
    if (!BattleTriggerHolds(page.FTrigger)) continue;
    TQelgScriptData& frame = PushFrame();
    frame.FScript.Assign(page.FScript);
    FPageStarted[page.FID] = 1;
    return;
  }
}

bool TQelgBattleScripter::BattleTriggerHolds(const TQelBattleEventTrigger& Trigger) const {
  const uint8_t flags = Trigger.FFlags;
  // A trigger without conditions never starts its page. Otherwise the conditions combine with
  // "and": each one that is flagged can only refuse.
  if (flags == 0) return false;
  if ((flags & TQelBattleEventTrigger::kSwitchA) && !GameSystem->GetSwitch(Trigger.FSwitchA)) {
    return false;
  }
  if ((flags & TQelBattleEventTrigger::kSwitchB) && !GameSystem->GetSwitch(Trigger.FSwitchB)) {
    return false;
  }
  if ((flags & TQelBattleEventTrigger::kVariable) &&
      GameSystem->GetVariable(Trigger.FVariable) < Trigger.FValue) {
    return false;
  }
  if ((flags & TQelBattleEventTrigger::kTurn) &&
      !GamePartyInfo->IsTurnCondition(Trigger.FTurnA, Trigger.FTurnB)) {
    return false;
  }
  if ((flags & TQelBattleEventTrigger::kFatigue) &&
      !inRange(GamePartyInfo->GetFatigue(), Trigger.FFatigueMin, Trigger.FFatigueMax)) {
    return false;
  }
  // Both ends of the range count. As the percentage is rounded down, a range of 0 to 0 also
  // accepts a monster with 1 HP out of 300.
  if ((flags & TQelBattleEventTrigger::kMonsterHp) &&
      !inRange(hpPercent(GameMonster->GetMember(Trigger.FMonster)), Trigger.FMonsterHpMin,
               Trigger.FMonsterHpMax)) {
    return false;
  }
  if ((flags & TQelBattleEventTrigger::kHeroHp) &&
      !inRange(hpPercent(GamePlayer->GetHero(Trigger.FHero)), Trigger.FHeroHpMin,
               Trigger.FHeroHpMax)) {
    return false;
  }
  return true;
}

// ---- Flow commands ----

void TQelgBaseScripter::CmdEndOfScript(TQelgScriptData&, const TQelEventScriptLine&) {
  EndFrame();
}

void TQelgBaseScripter::CmdConditionalBranch(TQelgScriptData& Frame,
                                             const TQelEventScriptLine& Line) {
  const bool holds = EvaluateCondition(Frame, Line);
  // Stores 0 for true and 1 for false, the value CmdElseBranch looks for. When true, the block
  // runs and the else line is then refused by the 0; when false, the skip stops on the else line
  // and the 1 lets its block run.
  Frame.BranchByte(Line.FIndent) = holds ? 0 : 1;
  if (!holds) SkipToSameIndent(Frame, Line);
}

bool TQelgBaseScripter::EvaluateCondition(const TQelgScriptData& Frame,
                                          const TQelEventScriptLine& Line) {
  const int32_t p1 = Line.GetParam(1);
  const int32_t p2 = Line.GetParam(2);
  switch (Line.GetParam(0)) {
    case 0:
      // P2 names the wanted state, 0 for on: a switch that is off with P2 at 1 holds as well. The
      // item test below works the same way.
      return GameSystem->GetSwitch(p1) == (p2 == 0);
    case 1:
      return VariableConditionHolds(Line);
    case 2:
      // Both directions include the limit, so exactly 10 seconds satisfies "at least 10" and "at
      // most 10" alike. Gold is compared in the same manner.
      return p2 == 0 ? GamePartyInfo->GetTimerSeconds() >= p1
                     : GamePartyInfo->GetTimerSeconds() <= p1;
    case 3:
      return p2 == 0 ? GamePartyInfo->FGold >= p1 : GamePartyInfo->FGold <= p1;
    case 4:
      return GamePartyInfo->HasItem(p1) == (p2 == 0);
    case 5:
      return HeroCondition(p1, p2, Line);
    case 6:
      return FindCharacter(p1, Frame).FFacing == p2;
    case 7:
      // P1 counts the vehicles from 0, while the ridden vehicle's number starts at kVehicleBoat.
      return GamePartyLink && GamePartyLink->RiddenVehicle() == p1 + kVehicleBoat;
    case 8:
      // Set when a map event is started from its pending flag. A frame pushed by CmdCallEvent
      // starts with 0, so a called script gets false here whatever started its caller.
      return Frame.FStartedByActionKey != 0;
    case 9:
      return SonrelGetMusicLooping() != 0;
  }
  return false;
}

bool TQelgBaseScripter::HeroCondition(int32_t HeroId, int32_t Kind,
                                      const TQelEventScriptLine& Line) {
  TQelgPlayerItem& hero = GamePlayer->GetHero(HeroId);
  const int32_t value = Line.GetParam(3);
  switch (Kind) {
    case 0:
      return GamePartyInfo->IsMember(HeroId);
    case 1:
      return hero.GetName() == Line.FText;
    case 2:
      // Level and HP are minimums: a value of 5 holds from level 5 upwards.
      return hero.GetLevel() >= value;
    case 3:
      return hero.FHp >= value;
    case 4:
      return hero.KnowsSkill(value);
    case 5:
      return hero.IsEquipped(value);
    case 6:
      return hero.HasCondition(value);
  }
  return false;
}

TQelgCharacter& TQelgBaseScripter::FindCharacter(int32_t Number,
                                                 const TQelgScriptData& Frame) const {
  TQelgCharacter* character = nullptr;
  switch (Number) {
    case kCharacterParty:
      character = GamePartyLink ? &GamePartyLink->PartyCharacter() : nullptr;
      break;
    case kCharacterBoat:
    case kCharacterShip:
    case kCharacterAirship:
      // Depends on boat, ship and airship having consecutive numbers in the order of the link
      // array. An empty slot ends in the error below.
      character = GameVehicleLinks[Number - kCharacterBoat];
      break;
    case kCharacterThisEvent:
      return GameMap->FEvents.FindById(Frame.FEventId);
    default:
      return GameMap->FEvents.FindById(Number);
  }
  if (!character) throw std::runtime_error(kInvalidEvent);
  return *character;
}

// Does nothing when reached; a label is just a mark that CmdJumpToLabel searches for.
void TQelgBaseScripter::CmdLabel(TQelgScriptData&, const TQelEventScriptLine&) {}

void TQelgBaseScripter::CmdJumpToLabel(TQelgScriptData& Frame, const TQelEventScriptLine& Line) {
  const int32_t label = Line.GetParam(0);
  const auto& lines = Frame.FScript.FLines;
  // Searches from the top of the script, so the first of several equal labels wins and backward
  // jumps work. Without a match the index is untouched and the script goes on with the next line.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i]->FCode == kCodeLabel && lines[i]->GetParam(0) == label) {
      Frame.FLineIndex = static_cast<int32_t>(i) + 1;
      return;
    }
  }
}

void TQelgBaseScripter::CmdLoop(TQelgScriptData&, const TQelEventScriptLine&) {}

void TQelgBaseScripter::CmdEndLoop(TQelgScriptData& Frame, const TQelEventScriptLine& Line) {
  const auto& lines = Frame.FScript.FLines;
  // The index is already one past the end line, so the search starts at that line and takes the
  // nearest loop line above at the same indent. With the loop on 4 and its end on 9, the index
  // goes from 10 to 5, the first line of the body.
  for (int32_t i = Frame.FLineIndex - 1; i >= 0; --i) {
    if (lines[i]->FCode == kCodeLoop && lines[i]->FIndent == Line.FIndent) {
      Frame.FLineIndex = i + 1;
      return;
    }
  }
}

void TQelgBaseScripter::CmdBreakLoop(TQelgScriptData& Frame, const TQelEventScriptLine&) {
  // Stops behind the first end-loop line ahead, whatever its indent. An end-of-script line is not
  // passed, so the next step runs it and ends the frame.
  for (;;) {
    const int32_t code = Frame.CurrentLine().FCode;
    if (code == kCodeEndOfScript) return;
    ++Frame.FLineIndex;
    if (code == kCodeEndLoop) return;
  }
}

void TQelgBaseScripter::CmdEndEvent(TQelgScriptData&, const TQelEventScriptLine&) {
  // Ends the current frame only: in a called script, the caller goes on after its call.
  EndFrame();
}

void TQelgBaseScripter::CmdEraseEvent(TQelgScriptData& Frame, const TQelEventScriptLine&) {
  // A frame without a map event, such as that of a called common event, has nothing to erase.
  if (Frame.FEventId != 0) EraseMapEvent(Frame.FEventId);
}

void TQelgBaseScripter::EraseMapEvent(int32_t EventId) {
  if (TQelgEventItem* event = GameMap->FEvents.Find(EventId)) event->Erase();
}

void TQelgBaseScripter::CmdCallEvent(TQelgScriptData& Frame, const TQelEventScriptLine& Line) {
  // A stack of 1000 frames may still call and then holds 1001; a call from there fails. This stops
  // scripts that call each other without end.
  if (FFrames.Count() > kCallLimit) throw std::runtime_error(kCallLimitCrossover);
  const int32_t kind = Line.GetParam(0);
  if (kind == 0) {
    const TQelEventScriptList& script = DbCommonEvent->GetByID(Line.GetParam(1)).FScript;
    PushFrame().FScript.Assign(script);
    return;
  }
  // Kind 1 gives event and page directly; any other kind names the variables that hold them.
  int32_t eventId = kind == 1 ? Line.GetParam(1) : GameSystem->GetVariable(Line.GetParam(1));
  const int32_t page = kind == 1 ? Line.GetParam(2) : GameSystem->GetVariable(Line.GetParam(2));
  if (eventId == kCharacterThisEvent) eventId = Frame.FEventId;
  const TQelEventScriptList& script =
      CurrentMapData->FEvents.GetByID(eventId).FPages.GetByID(page).FScript;
  TQelgScriptData& frame = PushFrame();
  frame.FScript.Assign(script);
  // The frame carries the called event's id, so "this event" in the called script means that event
  // and not the caller's.
  frame.FEventId = eventId;
}

void TQelgBaseScripter::CmdComment(TQelgScriptData& Frame, const TQelEventScriptLine&) {
  const auto& lines = Frame.FScript.FLines;
  // Swallows the continuation lines in one go, so a long comment costs one line of the budget. The
  // bounds are tested here because the comment may be the last thing in the script.
  while (Frame.FLineIndex >= 0 && Frame.FLineIndex < static_cast<int32_t>(lines.size()) &&
         lines[Frame.FLineIndex]->FCode == kCodeCommentLine) {
    ++Frame.FLineIndex;
  }
}

void TQelgBaseScripter::RunCase(TQelgScriptData& Frame, const TQelEventScriptLine& Line,
                                int32_t Value) {
  // With the byte at 1, case 0 skips to the line of case 1, whose block runs; case 2 then skips on
  // to the next line at this indent. The byte is not changed by this, so at most one of several
  // differing cases runs.
  if (Frame.BranchByte(Line.FIndent) != Value) SkipToSameIndent(Frame, Line);
}

void TQelgBaseScripter::CmdChoiceCase(TQelgScriptData& Frame, const TQelEventScriptLine& Line) {
  RunCase(Frame, Line, Line.GetParam(0));
}

void TQelgBaseScripter::CmdBattleVictoryCase(TQelgScriptData& Frame,
                                             const TQelEventScriptLine& Line) {
  // The battle, shop and inn cases all read the one byte of their indent, so its value makes sense
  // only together with the command that last wrote it there.
  RunCase(Frame, Line, ResultByte(TBattleResult::kVictory));
}

void TQelgBaseScripter::CmdBattleEscapeCase(TQelgScriptData& Frame,
                                            const TQelEventScriptLine& Line) {
  RunCase(Frame, Line, ResultByte(TBattleResult::kEscape));
}

void TQelgBaseScripter::CmdBattleDefeatCase(TQelgScriptData& Frame,
                                            const TQelEventScriptLine& Line) {
  RunCase(Frame, Line, ResultByte(TBattleResult::kDefeat));
}

void TQelgBaseScripter::CmdShopTradedCase(TQelgScriptData& Frame, const TQelEventScriptLine& Line) {
  RunCase(Frame, Line, ResultByte(TShopResult::kTraded));
}

void TQelgBaseScripter::CmdShopNoTradeCase(TQelgScriptData& Frame,
                                           const TQelEventScriptLine& Line) {
  RunCase(Frame, Line, ResultByte(TShopResult::kNothingTraded));
}

void TQelgBaseScripter::CmdInnStayCase(TQelgScriptData& Frame, const TQelEventScriptLine& Line) {
  RunCase(Frame, Line, ResultByte(TInnResult::kStay));
}

void TQelgBaseScripter::CmdInnCancelCase(TQelgScriptData& Frame, const TQelEventScriptLine& Line) {
  RunCase(Frame, Line, ResultByte(TInnResult::kCancel));
}

void TQelgBaseScripter::CmdElseBranch(TQelgScriptData& Frame, const TQelEventScriptLine& Line) {
  // 1 is what CmdConditionalBranch stores for a condition that failed.
  RunCase(Frame, Line, 1);
}

void TQelgBaseScripter::CmdBattleElseBranch(TQelgScriptData& Frame,
                                            const TQelEventScriptLine& Line) {
  // Uses the same coding as CmdElseBranch, so the battle branch command has to store 1 when this
  // block is to run.
  RunCase(Frame, Line, 1);
}
