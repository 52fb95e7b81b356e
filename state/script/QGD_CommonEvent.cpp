/*
 * Keeps one item for each common event of the database and runs those with the parallel trigger,
 * each through its own interpreter. The definition is looked up in the database at every use, so
 * an item hands only its interpreter to the save. Reset and loading both end by filling in the
 * missing items.
 */
#include "state/script/QGD_CommonEvent.h"

#include <stdexcept>

#include "data/QD_System.h"
#include "state/QGD_System.h"
#include "state/script/QGD_Scripter.h"
#include "state/world/QGD_Map.h"

TQelgCommonEvent* GameCommonEvent = nullptr;

// ---- TQelgCommonEventItem ----

TQelgCommonEventItem::TQelgCommonEventItem(int32_t Id)
    : TCatalogItem(Id), FScripter(std::make_unique<TQelgRegularScripter>()) {
  Clear();
}

TQelgCommonEventItem::~TQelgCommonEventItem() = default;

void TQelgCommonEventItem::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  if (id == 1) varData.SetRecord(FScripter.get());
}

TQelCommonEventItem& TQelgCommonEventItem::Definition() const {
  return DbCommonEvent->GetByID(FID);
}

bool TQelgCommonEventItem::SwitchConditionHolds(const TQelCommonEventItem& Event) const {
  return !Event.FUseSwitch || GameSystem->GetSwitch(Event.FSwitch);
}

bool TQelgCommonEventItem::IsAutorunReady() const {
  const TQelCommonEventItem& event = Definition();
  return SwitchConditionHolds(event) && event.FTrigger == TQelCommonEventItem::kAutostart &&
         event.FScript.Count() > 1;
}

void TQelgCommonEventItem::UpdateParallel() {
  const TQelCommonEventItem& event = Definition();
  if (!SwitchConditionHolds(event) || event.FTrigger != TQelCommonEventItem::kParallel) return;
  // A script that has ended starts again on a later call, so a parallel event loops while its
  // switch holds. When the switch goes off, the interpreter stays where it stopped and goes on
  // from there.
  if (!FScripter->IsRunning()) FScripter->StartScript(0, event.FScript);
  FScripter->Update();
}

// ---- TQelgCommonEvent ----

void TQelgCommonEvent::Reset() {
  Clear();
  AddMissingItems();
}

void TQelgCommonEvent::AddMissingItems() {
  for (int32_t id = 1; id <= DbCommonEvent->Count(); ++id) GetOrAdd(id);
}

TQelgCommonEventItem& TQelgCommonEvent::GetByIndex(int32_t Index) const {
  TQelgCommonEventItem* item = Index >= 0 ? ItemAt(Index) : nullptr;
  if (!item) throw std::runtime_error("Invalid Common Event");
  return *item;
}

// The party's saved database count must be in place before this runs, since it decides whether the
// stream is read.
void TQelgCommonEvent::LoadFromStream(TStream& stream) {
  // Scripts saved against another revision of the database stay as the reset made them.
  if (GamePartyLink && GamePartyLink->GetDatabaseSaveCount() == DbSystem->FSaveCount)
    TCatalogOf<TQelgCommonEventItem>::LoadFromStream(stream);
  AddMissingItems();
}
