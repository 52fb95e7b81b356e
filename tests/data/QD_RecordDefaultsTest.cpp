/*
 * Guards the defaults of many record types at once: it creates a new record of each listed kind,
 * writes it and compares the ids of the chunks that come out with a fixed list. A table of
 * functions supplies the records, chunkIds reads the ids back, and one loop joins the two. The
 * lists are compared in order, so a missing, extra or moved chunk fails.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "builder/DatabaseBuilder.h"
#include "data/Catalog.h"
#include "data/QD_Animation.h"
#include "data/QD_Attrib.h"
#include "data/QD_ChipSet.h"
#include "data/QD_Ground.h"
#include "data/QD_MonGroup.h"
#include "data/QD_Monster.h"
#include "data/QD_Player.h"
#include "data/QD_Skill.h"
#include "data/QD_Status.h"
#include "platform/Stream.h"
#include "tests/fixtures/RecordBytes.h"

namespace {

using fixtures::recordBytes;

// The chunk ids of a record's byte form, in order.
std::vector<int32_t> chunkIds(const std::vector<uint8_t>& bytes) {
  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  // Writing leaves the position behind the last byte, so the walk has to be sent back to the
  // start.
  stream.SetPosition(0);
  std::vector<int32_t> ids;
  // The callback notes the id and leaves the contents unread; ForEachChunk itself moves on to the
  // next chunk. Chunks nested inside another one therefore do not appear in the list.
  ForEachChunk(stream, TChunkRunEnd::kZeroId, [&ids](int32_t id, int32_t) {
    ids.push_back(id);
    return true;
  });
  return ids;
}

// A cleared record writes only what is always written: any other chunk means Clear and the
// field description disagree on a default, so a stored default would read back changed.
TEST(RecordDefaults, AClearedRecordWritesOnlyItsAlwaysWrittenChunks) {
  struct Case {
    const char* record;
    // Going through functions lets types with different constructors share one table, and a record
    // is built only when its turn comes.
    std::function<std::unique_ptr<TCatalogBaseItem>()> make;
    std::vector<int32_t> chunks;
  };
  // An empty list means a record of just the end mark. Status records appear twice because their
  // defaults depend on the id: 1 also writes chunks 3 and 4, while 2 does not.
  const Case cases[] = {
      {"skill", [] { return std::make_unique<TQelSkillItem>(1); }, {8, 12, 16, 42, 44}},
      {"hero", [] { return std::make_unique<TQelPlayerItem>(1); }, {31, 51, 63, 72, 74}},
      {"learning", [] { return std::make_unique<TQelPlayerLearningItem>(1); }, {}},
      {"monster", [] { return std::make_unique<TQelMonsterItem>(1); }, {32, 34, 42}},
      {"action", [] { return std::make_unique<TQelMonsterActItem>(1); }, {1, 2, 5}},
      {"placement", [] { return std::make_unique<TQelMonGroupMonsterItem>(1); }, {}},
      {"trigger", [] { return std::make_unique<TQelBattleEventTrigger>(); }, {1}},
      {"group", [] { return std::make_unique<TQelMonGroupItem>(1); }, {2, 5, 11}},
      {"terrain", [] { return std::make_unique<TQelGroundItem>(1); }, {11}},
      {"attribute", [] { return std::make_unique<TQelAttribItem>(1); }, {2}},
      // Death's own colour and priority differ from the general defaults.
      {"death", [] { return std::make_unique<TQelStatusItem>(1); }, {2, 3, 4, 5}},
      {"condition", [] { return std::make_unique<TQelStatusItem>(2); }, {2, 5}},
      {"tile set", [] { return std::make_unique<TQelChipSetItem>(1); }, {}},
      {"timing", [] { return std::make_unique<TQelAnimationTimingItem>(1); }, {2, 3}},
      {"cell", [] { return std::make_unique<TQelAnimationCellItem>(1); }, {}},
      {"frame", [] { return std::make_unique<TQelAnimationPatternItem>(1); }, {1}},
      {"animation", [] { return std::make_unique<TQelAnimationItem>(1); }, {6, 9, 10, 12}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TCatalogBaseItem> record = c.make();
    EXPECT_EQ(chunkIds(recordBytes(*record)), c.chunks) << c.record;
  }
}

}  // namespace
