// The game database is outside input: any bytes load or raise a stream error, never more.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "data/DataBaseObj.h"

namespace {

volatile int32_t sink;

// Touch what users read after a load: parsed scripts, routes and per-id arrays.
void readBack() {
  for (const auto& entry : DbCommonEvent->FItems) {
    const auto& event = static_cast<const TQelCommonEventItem&>(*entry);
    for (int32_t i = 0; i < event.FScript.Count(); ++i) sink = event.FScript.LineAt(i)->GetParam(i);
  }
  for (const auto& entry : DbItem->FItems) {
    const auto& item = static_cast<const TQelItemItem&>(*entry);
    for (int32_t id = 0; id < 4; ++id) sink = item.UsableBy(id) + item.ConditionFlag(id);
  }
  for (const auto& entry : DbPlayer->FItems) {
    const auto& hero = static_cast<const TQelPlayerItem&>(*entry);
    sink = hero.GetParam(0, 1) + hero.ConditionRank(3) + hero.GetInitialEquipment(4);
  }
  for (const auto& entry : DbMonGroup->FItems) {
    sink = static_cast<const TQelMonGroupItem&>(*entry).TerrainAllowed(2);
  }
  for (int32_t i = -1; i < 4; ++i) sink = DbSystem->GetStartMember(i);
}

std::vector<uint8_t> writeAndReload() {
  TMemoryStream stream;
  DbCommonEvent->SaveToStream(stream);
  DbMonster->SaveToStream(stream);
  DbItem->SaveToStream(stream);
  stream.SetPosition(0);
  DbCommonEvent->LoadFromStream(stream);
  DbMonster->LoadFromStream(stream);
  DbItem->LoadFromStream(stream);
  return stream.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TQelDataBase database;
  database.Reset();
  TMemoryStream stream(std::vector<uint8_t>(data, data + size));
  try {
    database.LoadFromStream(stream);
  } catch (const EStreamError&) {
    return 0;
  }
  readBack();
  // What loaded writes reads back and writes again to the same bytes. The first write may
  // shorten per-id arrays, so the comparison starts from its result.
  writeAndReload();
  const std::vector<uint8_t> once = writeAndReload();
  if (writeAndReload() != once) std::abort();
  return 0;
}
