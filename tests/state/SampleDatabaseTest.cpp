#include "builder/SampleDatabase.h"

#include <gtest/gtest.h>

#include "builder/DatabaseBuilder.h"
#include "platform/Stream.h"
#include "tests/fixtures/RecordBytes.h"

namespace {

// The battle and menu scenes' tests write the sample into a game folder: every value the
// rules test against must survive the database file.
TEST(SampleDatabase, SurvivesTheDatabaseFile) {
  TQelDataBase database;
  builder::sampleBattleDatabase(database);
  const std::vector<uint8_t> bytes = builder::databaseBytes(database);
  TQelDataBase copy;
  TMemoryStream stream(bytes);
  copy.LoadFromStream(stream);
  // Every table, as the system record counts its own saves.
  for (size_t i = 0; i < copy.Sections().size(); ++i) {
    if (!copy.Sections()[i].FList) continue;
    SCOPED_TRACE(copy.Sections()[i].FId);
    EXPECT_EQ(fixtures::listBytes(*copy.Sections()[i].FList),
              fixtures::listBytes(*database.Sections()[i].FList));
  }
  EXPECT_EQ(DbItem->GetByID(builder::sample::kSword).UsableBy(builder::sample::kDax), 0);
  EXPECT_EQ(DbSkill->GetByID(builder::sample::kFire).AttributeFlag(builder::sample::kFlame), 1);
  EXPECT_EQ(DbPlayer->GetByID(builder::sample::kBrin).FInitialLevel, 5);
}

}  // namespace
