#pragma once

#include <cstdint>
#include <memory>

#include "data/Catalog.h"
#include "data/QD_CommonEvent.h"

class TQelgRegularScripter;

// The running state of one database common event: its own interpreter for the parallel trigger.
class TQelgCommonEventItem : public TCatalogItem {
 public:
  explicit TQelgCommonEventItem(int32_t Id);
  ~TQelgCommonEventItem() override;

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;

  // Its switch condition holds, the trigger is autostart and the script has more than its end.
  bool IsAutorunReady() const;
  // Once a frame from the field scene, before the map characters.
  void UpdateParallel();
  // The database's common event of this number ("Invalid Common Event" when missing).
  TQelCommonEventItem& Definition() const;

  std::unique_ptr<TQelgRegularScripter> FScripter;

 private:
  bool SwitchConditionHolds(const TQelCommonEventItem& Event) const;
};

class TQelgCommonEvent : public TCatalogOf<TQelgCommonEventItem> {
 public:
  // One item for each of the database's common events.
  void Reset();
  // "Invalid Common Event" when missing.
  TQelgCommonEventItem& GetByIndex(int32_t Index) const;
  // Reads the saved list only while the database is the one it was saved with; then makes the
  // items the database has and the list lacks.
  void LoadFromStream(TStream& stream) override;

 private:
  void AddMissingItems();
};

extern TQelgCommonEvent* GameCommonEvent;
