/*
 * Defines two tables of names, one for switches and one for variables. Their record classes share
 * all chunk handling and differ only in type.
 */
#pragma once

#include <cstdint>

#include "data/Catalog.h"
#include "data/QD_Table.h"

// The name of one switch or variable, shown by the debug scene.
class TQelNameItem : public TCatalogItem {
 public:
  using TCatalogItem::TCatalogItem;

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  // The inherited constructors need no Clear call, since a string starts out empty.
  void Clear() override { FName.clear(); }
};

class TQelSwitchItem : public TQelNameItem {
 public:
  using TQelNameItem::TQelNameItem;
};

class TQelVariableItem : public TQelNameItem {
 public:
  using TQelNameItem::TQelNameItem;
};

class TQelSwitch : public TQelTable<TQelSwitchItem> {
 public:
  TQelSwitch() : TQelTable("Invalid Switch") {}
};

class TQelVariable : public TQelTable<TQelVariableItem> {
 public:
  TQelVariable() : TQelTable("Invalid Variable") {}
};

extern TQelSwitch* DbSwitch;
extern TQelVariable* DbVariable;
