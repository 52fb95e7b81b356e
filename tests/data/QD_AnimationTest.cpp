/*
 * Exercises animation records and their table: the defaults of a new record, a round trip through
 * bytes, and loading a table that already holds items. The table tests take bytes from tableOf,
 * load them with loadList and load again, to see which items are kept, dropped or emptied. Lookups
 * past the end are expected to raise a message, and damaged bytes to raise EReadError.
 */
#include "data/QD_Animation.h"

#include <gtest/gtest.h>

#include "builder/DatabaseBuilder.h"
#include "tests/fixtures/RecordBytes.h"

namespace {

using fixtures::hexBytes;
using fixtures::listBytes;
using fixtures::loadList;

// A table of animations 1 to count, each named and with one timing.
std::vector<uint8_t> tableOf(int32_t count) {
  TQelAnimation table;
  for (int32_t id = 1; id <= count; ++id) {
    auto* animation = table.GetOrAdd(id);
    animation->FName = "Anim" + std::to_string(id);
    // The frame number equals the id, so a timing shows which animation it belongs to.
    animation->FTimings.GetOrAdd(1)->FFrame = id;
  }
  return listBytes(table);
}

TEST(Animation, ANewRecordHasTwentyEmptyFramesAndNoTimings) {
  TQelAnimationItem animation(1);
  EXPECT_EQ(animation.PatternCount(), 20);
  EXPECT_EQ(animation.FPatterns.ItemAt(19)->FID, 20);
  EXPECT_EQ(animation.FPatterns.ItemAt(0)->FCells.Count(), 0);
  EXPECT_EQ(animation.FTimings.Count(), 0);
  EXPECT_EQ(animation.FPosition, 2);
  // A frame list in the file replaces the twenty.
  fixtures::loadRecord(animation, hexBytes("0C 03 01 07 00 00"));
  // Chunk 0C holds 3 bytes: a count of 1, the id 7 and the 00 that ends this frame. The last 00
  // ends the animation.
  ASSERT_EQ(animation.PatternCount(), 1);
  EXPECT_EQ(animation.FPatterns.ItemAt(0)->FID, 7);
}

TEST(Animation, RecordsKeepTheirPartsThroughTheirBytes) {
  TQelAnimationItem animation(1);
  auto* timing = animation.FTimings.GetOrAdd(1);
  timing->FSound.FName = "Boom";
  timing->FFlash = TQelAnimationTimingItem::kTargetFlash;
  timing->FBlue = 0;
  auto* cell = animation.FPatterns.GetOrAdd(3)->FCells.GetOrAdd(2);
  cell->FVisible = 0;
  cell->FPicture = 7;
  cell->FZoom = 50;
  TQelAnimationItem read(1);
  fixtures::loadRecord(read, fixtures::recordBytes(animation));
  const TQelAnimationTimingItem& readTiming = *read.FTimings.ItemAt(0);
  EXPECT_EQ(readTiming.FSound.FName, "Boom");
  EXPECT_EQ(readTiming.FFlash, TQelAnimationTimingItem::kTargetFlash);
  EXPECT_EQ(readTiming.FBlue, 0);
  // Red here and saturation below were never set, so they show that defaults survive the round
  // trip.
  EXPECT_EQ(readTiming.FRed, 31);
  // Frame 3 is one of the twenty a new record has, hence index 2. Cell 2 is the only cell of its
  // frame, hence index 0.
  const TQelAnimationCellItem& readCell = *read.FPatterns.ItemAt(2)->FCells.ItemAt(0);
  EXPECT_EQ(readCell.FVisible, 0);
  EXPECT_EQ(readCell.FPicture, 7);
  EXPECT_EQ(readCell.FZoom, 50);
  EXPECT_EQ(readCell.FSaturation, 100);
}

TEST(Animation, ReadingTheSameTableAgainSkipsWhatWasParsed) {
  const std::vector<uint8_t> bytes = tableOf(3);
  TQelAnimation table;
  loadList(table, bytes);
  ASSERT_EQ(table.Count(), 3);
  EXPECT_EQ(table.GetByID(2).FName, "Anim2");
  // A second parse would put "Anim2" back, so the edit reveals whether the item was skipped.
  table.GetByID(2).FName = "edited";
  loadList(table, bytes);
  ASSERT_EQ(table.Count(), 3);
  EXPECT_EQ(table.GetByID(2).FName, "edited") << "not parsed again";
  EXPECT_EQ(table.GetByID(3).FTimings.ItemAt(0)->FFrame, 3) << "skipped by its own bytes";
  // Writing copies the bytes it was read from.
  EXPECT_EQ(listBytes(table), bytes);
}

TEST(Animation, AShorterTableDropsTheItemsBeyondItsCount) {
  TQelAnimation table;
  loadList(table, tableOf(5));
  loadList(table, tableOf(3));
  ASSERT_EQ(table.Count(), 3);
  EXPECT_EQ(table.AnimationAt(2).FID, 3);
  EXPECT_EQ(fixtures::raisedMessage([&] { table.AnimationAt(3); }),
            "Invalid Name Of Battle Animation");
  EXPECT_EQ(fixtures::raisedMessage([&] { table.GetByID(4); }), "Invalid Name Of Battle Animation");
}

TEST(Animation, AFailedReadEmptiesTheTable) {
  TQelAnimation table;
  loadList(table, tableOf(2));
  std::vector<uint8_t> cut = tableOf(2);
  cut.resize(cut.size() - 3);
  table.GetOrAdd(1)->FNeedsParse = true;
  EXPECT_THROW(loadList(table, cut), EReadError);
  EXPECT_EQ(table.Count(), 0);
  // The count decodes to 7FFFFFFF, about two billion items, with no bytes behind it.
  EXPECT_THROW(loadList(table, hexBytes("87 FF FF FF 7F")), EReadError);
}

TEST(Animation, ItemTransferParsesAndWritesAfresh) {
  TQelAnimation table;
  loadList(table, tableOf(2));
  TQelAnimationItem& item = table.AnimationAt(0);
  item.FName = "renamed";
  TMemoryStream written;
  table.SaveItem(0, written);
  // Writing leaves the position at the end, so without the rewind LoadItem would find nothing to
  // read.
  written.SetPosition(0);
  table.LoadItem(1, written);
  EXPECT_EQ(table.AnimationAt(1).FName, "renamed");
  EXPECT_TRUE(table.AnimationAt(1).FNeedsParse);
}

}  // namespace
