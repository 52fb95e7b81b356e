/*
 * Checks how event pages, events and common events read and write their chunks, and which defaults
 * stand in for chunks that are absent. A record is a run of chunks, each an id, a length and that
 * many bytes, closed by 00; conditions, routes and page lists nest in the same way. Loading into
 * an object that already holds data must reset it, so several tests fill in stale values first.
 */
#include "data/QD_EventPage.h"

#include <gtest/gtest.h>

#include "builder/DatabaseBuilder.h"
#include "data/QD_CommonEvent.h"
#include "data/QD_Event.h"
#include "tests/fixtures/RecordBytes.h"

namespace {

using fixtures::hexBytes;
using fixtures::loadRecord;
using fixtures::recordBytes;

void expectOneEndLine(const TQelBaseEventPageItem& page) {
  // ASSERT_EQ leaves only this helper, so the calling test carries on after a wrong count, but
  // LineAt(0) is not read from an empty script.
  ASSERT_EQ(page.FScript.Count(), 1);
  EXPECT_EQ(page.FScript.LineAt(0)->FCode, 0);
}

TEST(EventPage, APageWithoutScriptChunksRunsOneEndLine) {
  TQelEventPageItem page(1);
  // A leftover line that the load has to drop, although the bytes below hold no script.
  page.FScript.Add(builder::scriptLine(10110, 0, "stale", {}));
  loadRecord(page, hexBytes("15 03 4D 61 6E 00"));
  EXPECT_EQ(page.FCharSetName, "Man");
  expectOneEndLine(page);
  EXPECT_EQ(page.FDirection, 2);
  EXPECT_EQ(page.FPattern, 1);
  EXPECT_EQ(page.FFrequency, 3);
  EXPECT_EQ(page.FSpeed, 3);
  EXPECT_EQ(page.FMoveRoute.FRepeat, 1);
  EXPECT_EQ(page.FCondition.FSwitchA, 1);
}

TEST(EventPage, EachFieldReadsFromItsOwnChunk) {
  TQelEventPageItem page(1);
  // Every field a distinct value: a field under a neighbour's chunk id shows as a mismatch.
  loadRecord(page,
             hexBytes("02 19 01 01 3F 02 01 0B 03 01 0C 04 01 0D 05 01 0E 06 01 0F 07 01 10 08 "
                      "01 11 00 15 01 4D 16 01 0B 17 01 03 18 01 00 19 01 01 1F 01 06 20 01 08 "
                      "21 01 04 22 01 02 23 01 07 24 01 05 25 01 06 "
                      "29 0D 0B 01 01 0C 01 0C 15 01 00 16 01 01 00 00"));
  // Chunk 02 nests the condition in 0x19 = 25 bytes: eight fields of three bytes each and the
  // closing 00.
  const TQelEventCondition& condition = page.FCondition;
  EXPECT_EQ(condition.FFlags, 0x3F);
  EXPECT_EQ(condition.FSwitchA, 11);
  EXPECT_EQ(condition.FSwitchB, 12);
  EXPECT_EQ(condition.FVariable, 13);
  EXPECT_EQ(condition.FValue, 14);
  EXPECT_EQ(condition.FItem, 15);
  EXPECT_EQ(condition.FHero, 16);
  EXPECT_EQ(condition.FTimer, 17);
  EXPECT_EQ(recordBytes(page.FCondition),
            hexBytes("01 01 3F 02 01 0B 03 01 0C 04 01 0D 05 01 0E 06 01 0F 07 01 10 08 01 11 00"));
  EXPECT_EQ(page.FCharSetName, "M");
  EXPECT_EQ(page.FCharSetIndex, 11);
  EXPECT_EQ(page.FDirection, 3);
  EXPECT_EQ(page.FPattern, 0);
  EXPECT_EQ(page.FTransparent, 1);
  EXPECT_EQ(page.FMoveType, 6);
  EXPECT_EQ(page.FFrequency, 8);
  EXPECT_EQ(page.FTrigger, 4);
  EXPECT_EQ(page.FLayer, 2);
  EXPECT_EQ(page.FNoOverlap, 7);
  EXPECT_EQ(page.FAnimType, 5);
  EXPECT_EQ(page.FSpeed, 6);
  // Chunk 29 nests the route: its size of 1, then a block whose single byte 0C is command 12, then
  // repeat and skippable.
  ASSERT_EQ(page.FMoveRoute.CommandCount(), 1);
  EXPECT_EQ(page.FMoveRoute.CommandAt(0)->FCode, 12);
  EXPECT_EQ(page.FMoveRoute.FRepeat, 0);
  EXPECT_EQ(page.FMoveRoute.FSkippable, 1);
}

TEST(EventPage, ScriptSizeAndBlockNeverReadPastTheBlock) {
  // An all-zero line takes 4 bytes, and the smaller of size and block decides: min(12, 4) / 4 and
  // min(4, 8) / 4 both give one line. The last size, 8F FF FF FF 7F, decodes to -1 and gives none.
  const std::pair<const char*, int32_t> cases[] = {
      // chunk 52 of length 0 without chunk 51: the default size of 4 meets an empty block
      {"34 00 00", 0},
      // size 12 and a block of one line (4 bytes)
      {"33 01 0C 34 04 00 00 00 00 00", 1},
      // size 4 of a block of two lines: the size wins
      {"33 01 04 34 08 00 00 00 00 00 00 00 00 00", 1},
      // negative size
      {"33 05 8F FF FF FF 7F 34 04 00 00 00 00 00", 0},
  };
  for (auto [text, lines] : cases) {
    TQelEventPageItem page(1);
    loadRecord(page, hexBytes(text));
    EXPECT_EQ(page.FScript.Count(), lines) << text;
  }
}

TEST(EventPage, AnEmptyScriptReadsBackEmpty) {
  TQelEventPageItem page(1);
  // Removes the end line a new page starts with. The empty script still has to leave a trace in
  // the bytes, because a page without script chunks reads back with one end line.
  page.FScript.Clear();
  TQelEventPageItem read(1);
  loadRecord(read, recordBytes(page));
  EXPECT_EQ(read.FScript.Count(), 0);
}

TEST(EventPage, WritesTheParsedScriptWithTheAlwaysWrittenBytes) {
  TQelEventPageItem page(1);
  page.FScript.Clear();
  page.FScript.Add(builder::scriptLine(10110, 1, "Hi", {0, -1}));
  // Pattern, frequency and speed keep their defaults and leave no chunk in the bytes below, while
  // the zeros for transparency, trigger and others are written all the same.
  page.FDirection = 3;
  // Condition (flags byte only), direction, transparency, move type, trigger, layer, overlap,
  // animation, the route, then the script size and bytes.
  EXPECT_EQ(recordBytes(page),
            hexBytes("02 04 01 01 00 00 17 01 03 19 01 00 1F 01 00 21 01 00 22 01 00 23 01 00 "
                     "24 01 00 29 03 0C 00 00 33 01 0D 34 0D CE 7E 01 02 48 69 02 00 8F FF FF "
                     "FF 7F 00"));
  TQelEventPageItem read(1);
  loadRecord(read, recordBytes(page));
  ASSERT_EQ(read.FScript.Count(), 1);
  EXPECT_EQ(read.FScript.LineAt(0)->FText, "Hi");
  EXPECT_EQ(read.FDirection, 3);
}

TEST(EventPage, CopiesCarryTheScriptAndTheRoute) {
  TQelEventPageItem page(1);
  page.FScript.Add(builder::scriptLine(10110, 0, "A", {}));
  // Three bytes but two commands: 20 takes the argument 03, and 0C takes none.
  const std::vector<uint8_t> route = hexBytes("20 03 0C");
  page.FMoveRoute.SetCommandData(route.data(), 3);
  page.FCondition.FFlags = TQelEventCondition::kItem;
  TQelEventPageItem copy(2);
  copy.Assign(page);
  // The end line of a new page plus the line added above.
  EXPECT_EQ(copy.FScript.Count(), 2);
  EXPECT_EQ(copy.FMoveRoute.CommandCount(), 2);
  EXPECT_EQ(copy.FCondition.FFlags, TQelEventCondition::kItem);
  // Editing the copy must not reach the source, so Assign has to duplicate the lines and not share
  // them.
  copy.FScript.LineAt(1)->FText = "B";
  EXPECT_EQ(page.FScript.LineAt(1)->FText, "A");
}

TEST(Event, ClearLeavesOneDefaultPage) {
  TQelEventItem event(4);
  loadRecord(event, hexBytes("01 01 45 02 01 07 03 01 09 00"));
  EXPECT_EQ(event.FName, "E");
  EXPECT_EQ(event.FX, 7);
  EXPECT_EQ(event.FY, 9);
  ASSERT_EQ(event.FPages.Count(), 1);
  EXPECT_EQ(event.FPages.PageAt(0).FID, 1);
  expectOneEndLine(event.FPages.GetByID(1));
  // A page list in the file replaces the default page.
  loadRecord(event, hexBytes("05 05 02 02 00 03 00 00"));
  // Chunk 05 holds 5 bytes: a count of 2, then ids 2 and 3, each followed by the 00 that ends its
  // page. Index 1 is therefore page 3.
  ASSERT_EQ(event.FPages.Count(), 2);
  EXPECT_EQ(event.FPages.PageAt(1).FID, 3);
}

TEST(Event, LookUpsRaiseTheirMessages) {
  using fixtures::raisedMessage;
  TQelEventItem event(1);
  EXPECT_EQ(raisedMessage([&] { event.FPages.GetByID(2); }), "Invalid Event Page");
  EXPECT_EQ(raisedMessage([&] { event.FPages.PageAt(1); }), "Invalid Event Page");
  TQelEvent events;
  // The only event has id 3 and index 0, so 1 misses both as an id and as an index.
  events.GetOrAdd(3);
  EXPECT_EQ(events.GetByID(3).FID, 3);
  EXPECT_EQ(events.EventAt(0).FID, 3);
  EXPECT_EQ(raisedMessage([&] { events.GetByID(1); }), "Invalid Event!");
  EXPECT_EQ(raisedMessage([&] { events.EventAt(1); }), "Invalid Event!");
}

TEST(CommonEvent, ReadWithoutItsChunksIsCalledOnlyAndRunsOneEndLine) {
  TQelCommonEventItem event(1);
  // Both values differ from the defaults, so the load has to reset them and not just leave them
  // alone.
  event.FTrigger = 3;
  event.FUseSwitch = 1;
  loadRecord(event, hexBytes("01 02 4F 6E 00"));
  EXPECT_EQ(event.FName, "On");
  EXPECT_EQ(event.FTrigger, TQelCommonEventItem::kCalled);
  EXPECT_EQ(event.FUseSwitch, 0);
  EXPECT_EQ(event.FSwitch, 1);
  expectOneEndLine(event);
}

TEST(CommonEvent, KeepsItsScriptUnderItsOwnChunks) {
  TQelCommonEventItem event(1);
  event.FTrigger = TQelCommonEventItem::kParallel;
  event.FSwitch = 12;
  event.FUseSwitch = 1;
  event.FScript.Clear();
  event.FScript.Add(builder::scriptLine(0, 0, "", {}));
  // Here 15 and 16 are the script's size and block. In an event page those ids hold the character
  // set name and index, and the script sits under 33 and 34.
  EXPECT_EQ(recordBytes(event),
            hexBytes("0B 01 04 0C 01 01 0D 01 0C 15 01 04 16 04 00 00 00 00 00"));
}

}  // namespace
