#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/Catalog.h"
#include "data/QD_EventScript.h"
#include "data/QD_MoveRoute.h"
#include "data/QD_Table.h"

// The switch and variable conditions that map and battle event pages share, chunks 1 to 5;
// every condition whose bit is set must hold.
class TQelBaseCondition : public TCatalogBaseItem {
 public:
  static constexpr uint8_t kSwitchA = 0x01;
  static constexpr uint8_t kSwitchB = 0x02;
  static constexpr uint8_t kVariable = 0x04;

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;

  uint8_t FFlags;
  int32_t FSwitchA, FSwitchB, FVariable, FValue;

 protected:
  TQelBaseCondition() = default;
};

// The start conditions of a map event page.
class TQelEventCondition : public TQelBaseCondition {
 public:
  static constexpr uint8_t kItem = 0x08;
  static constexpr uint8_t kHero = 0x10;
  static constexpr uint8_t kTimer = 0x20;

  TQelEventCondition() { Clear(); }

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;

  int32_t FItem, FHero, FTimer;
};

// Anything that holds a script: the stored bytes and the lines parsed from them. While the
// item lives the parsed lines are the authority; the bytes are rebuilt from them on writing.
class TQelBaseEventPageItem : public TCatalogItem {
 public:
  explicit TQelBaseEventPageItem(int32_t id) : TCatalogItem(id) {}

  // The default script: one end line.
  void Clear() override;
  // The chunks, then the script parsed from its bytes.
  void LoadFromStream(TStream& stream) override;
  // The bytes built from the script, then the chunks.
  void SaveToStream(TStream& stream) override;
  // Parses as many bytes as both the byte count and the block hold.
  void ParseScript();
  void BuildScriptData();

  int32_t FScriptSize = 0;
  std::vector<uint8_t> FScriptData;
  TQelEventScriptList FScript;

 protected:
  // The byte count under sizeChunk and the bytes under the chunk after it.
  void DescribeScript(int32_t id, int32_t sizeChunk, TCatalogVarData& varData);
};

// One page of a map event: conditions, look, movement and script.
class TQelEventPageItem : public TQelBaseEventPageItem {
 public:
  explicit TQelEventPageItem(int32_t id) : TQelBaseEventPageItem(id) { Clear(); }

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;

  TQelEventCondition FCondition;
  std::string FCharSetName;
  int32_t FCharSetIndex;
  uint8_t FDirection;
  int32_t FPattern;
  uint8_t FTransparent;
  uint8_t FMoveType;
  int32_t FFrequency;
  uint8_t FTrigger;
  uint8_t FLayer;
  uint8_t FNoOverlap;
  uint8_t FAnimType;
  int32_t FSpeed;
  TQelMoveRoute FMoveRoute;
};

// The pages of one map event.
class TQelEventPage : public TQelTable<TQelEventPageItem> {
 public:
  TQelEventPage() : TQelTable("Invalid Event Page") {}
  TQelEventPageItem& PageAt(int32_t index) const { return GetAt(index); }
};
