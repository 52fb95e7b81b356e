/*
 * Checks the byte form and the copying of music, sound, test-party and system records.
 * Hand-written bytes go in through loadRecord and the fields are checked, or a record is written
 * with recordBytes and read into a second one. Reading starts from defaults, so a field without a
 * chunk does not keep its former value. Writing a system record also changes it, since the save
 * counter goes up by one, and the tests of that counter allow for this.
 */
#include "data/QD_System.h"

#include <array>

#include <gtest/gtest.h>

#include "builder/DatabaseBuilder.h"
#include "data/QD_Music.h"
#include "tests/fixtures/RecordBytes.h"

namespace {

using fixtures::hexBytes;
using fixtures::loadRecord;
using fixtures::recordBytes;

TEST(Music, NameChunkOfLengthZeroIsEmptyAndAMissingOneIsSilence) {
  TQelMusic music;
  // Chunk 1 is there with length 0, so the name is empty; chunk 3 sets the volume to 0x50, which
  // is 80.
  loadRecord(music, hexBytes("01 00 03 01 50 00"));
  EXPECT_EQ(music.FName, "");
  EXPECT_EQ(music.FVolume, 80);
  // The same object is loaded again, now without a name chunk, and the name becomes "(OFF)" rather
  // than staying empty. 8B 38 is 11 * 128 + 56 = 1464.
  loadRecord(music, hexBytes("02 02 8B 38 00"));
  EXPECT_EQ(music.FName, "(OFF)");
  EXPECT_EQ(music.FFadeIn, 1464);
  EXPECT_EQ(music.FTempo, 100);
  EXPECT_EQ(music.FBalance, 50);
}

TEST(Music, WritesTheNameEvenWhenEmptyAndLeavesDefaultsOut) {
  TQelMusic music;
  EXPECT_EQ(recordBytes(music), hexBytes("01 05 28 4F 46 46 29 00"));
  music.FName.clear();
  // 0 is not the default balance, 50, so chunk 5 now appears. The emptied name still takes up
  // chunk 1, with length 0, because leaving it out would read back as "(OFF)".
  music.FBalance = 0;
  EXPECT_EQ(recordBytes(music), hexBytes("01 00 05 01 00 00"));
  TQelSound sound;
  sound.FName = "Hit";
  sound.FTempo = 150;
  // Chunk 4 is the tempo: 150 is 1 * 128 + 22, hence 81 16.
  EXPECT_EQ(recordBytes(sound), hexBytes("01 03 48 69 74 04 02 81 16 00"));
}

TEST(Music, SoundHasNoFadeIn) {
  TQelSound sound;
  // Chunk 2, the fade-in of music, is stepped over by its length, so the name behind it is still
  // found.
  loadRecord(sound, hexBytes("02 01 05 01 01 41 00"));
  EXPECT_EQ(sound.FName, "A");
  TQelMusic music;
  music.FFadeIn = 5;
  sound.Assign(music);
  EXPECT_EQ(sound.FName, "A") << "a music setting is not copied into a sound";
}

TEST(Music, AssignCopiesAndSameAsComparesEveryField) {
  TQelMusic a, b;
  a.FName = "Town";
  a.FTempo = 90;
  EXPECT_FALSE(a.SameAs(b));
  b.Assign(a);
  EXPECT_TRUE(a.SameAs(b));
  b.FFadeIn = 1;
  EXPECT_FALSE(a.SameAs(b));
  // Put back before the name changes, so that the next comparison can fail on the name alone.
  b.FFadeIn = 0;
  b.FName = "town";
  EXPECT_FALSE(a.SameAs(b)) << "names compare byte for byte";

  TQelSound s, t;
  t.FBalance = 49;
  EXPECT_FALSE(s.SameAs(t));
  t.Assign(s);
  EXPECT_TRUE(s.SameAs(t));
}

TEST(TestPlayer, AnEquipmentChunkSetsOnlyItsSlotFromTheLow16Bits) {
  // The chunk id is 11 plus the slot. 84 A2 70 is 4 * 16384 + 34 * 128 + 112 = 70000, whose low 16
  // bits are 4464. Slots without a chunk and slots out of range read as 0.
  TQelTestPlayerItem member(1);
  // Slot 0 = 7, slot 1 = 70000, slot 2 = 9.
  loadRecord(member, hexBytes("0B 01 07 0C 03 84 A2 70 0D 01 09 00"));
  EXPECT_EQ(member.GetEquipment(0), 7);
  EXPECT_EQ(member.GetEquipment(1), 4464);
  EXPECT_EQ(member.GetEquipment(2), 9);
  EXPECT_EQ(member.GetEquipment(3), 0);
  EXPECT_EQ(member.GetEquipment(5), 0);
  EXPECT_EQ(member.GetEquipment(-1), 0);
  EXPECT_EQ(member.FHero, 1);
  EXPECT_EQ(member.FLevel, 1);
}

TEST(System, StartMembersComeFromTheBlockInPartyOrder) {
  TQelSystem system;
  // Indexes count from 0, and one outside the party reads as 0. Hero 300 does not fit in one byte,
  // so it also shows that an entry keeps both of its bytes.
  system.SetStartParty({5, 300, 2});
  const std::pair<int32_t, int32_t> cases[] = {{-1, 0}, {0, 5}, {1, 300}, {2, 2}, {3, 0}};
  for (auto [index, hero] : cases) EXPECT_EQ(system.GetStartMember(index), hero) << index;
  TQelSystem copy;
  loadRecord(copy, recordBytes(system));
  EXPECT_EQ(copy.FPartyCount, 3);
  EXPECT_EQ(copy.GetStartMember(1), 300);
}

TEST(System, APartyCountBeyondItsBlockNeverReadsPastIt) {
  struct Case {
    const char* bytes;
    std::vector<int32_t> members;  // GetStartMember 0, 1, 2
  };
  // Chunk 21 is the count and chunk 22 the block of 16-bit entries, low byte first. A member
  // exists only where both the count and a whole entry reach it: 04 00 is hero 4, while the lone
  // 09 is half an entry and is left out. The count of -1 gives no members although the block holds
  // hero 6.
  const Case cases[] = {
      // count 3, block of one whole entry and half of the next
      {"15 01 03 16 03 04 00 09 00", {4, 0, 0}},
      // count 3, no block: the default block holds hero 1
      {"15 01 03 00", {1, 0, 0}},
      // count 2, empty block
      {"15 01 02 16 00 00", {0, 0, 0}},
      // count of two billion
      {"15 05 87 FF FF FF 7F 16 02 06 00 00", {6, 0, 0}},
      // negative count
      {"15 05 8F FF FF FF 7F 16 02 06 00 00", {0, 0, 0}},
  };
  for (const auto& c : cases) {
    TQelSystem system;
    loadRecord(system, hexBytes(c.bytes));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(system.GetStartMember(i), c.members[i]) << c.bytes;
    // Writing never goes beyond the block either, and keeps what the party reads.
    TQelSystem again;
    loadRecord(again, recordBytes(system));
    EXPECT_LE(again.FParty.size(), system.FParty.size()) << c.bytes;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(again.GetStartMember(i), c.members[i]) << c.bytes;
  }
}

TEST(System, EachSettingReadsFromItsOwnChunk) {
  // Lists take consecutive ids: FMusic[n] is chunk 31 + n, FSounds[n] is 41 + n, and the
  // transitions are 61 to 66. The first and last entries checked are given names, and their
  // neighbours must still say "(OFF)". Chunk 85 nests a test party: the count 1, the id 1, then
  // that member's own chunks and end mark.
  TQelSystem system;
  // Every setting a distinct value: a field under a neighbour's chunk id shows as a mismatch.
  loadRecord(system,
             hexBytes("0B 01 42 0C 01 53 0D 01 41 0E 01 04 0F 01 05 10 01 06 11 01 54 12 01 47 "
                      "13 01 57 15 01 02 16 04 05 00 2C 01 1F 04 01 01 4D 00 26 04 01 01 4E 00 "
                      "29 04 01 01 43 00 34 04 01 01 49 00 3D 01 01 3E 01 02 3F 01 03 40 01 04 "
                      "41 01 05 42 01 06 47 01 02 48 01 03 51 01 00 52 01 00 54 01 4B "
                      "55 09 01 01 01 01 03 02 01 09 00 5B 01 07 00"));
  EXPECT_EQ(system.FBoatName, "B");
  EXPECT_EQ(system.FShipName, "S");
  EXPECT_EQ(system.FAirshipName, "A");
  EXPECT_EQ(system.FBoatIndex, 4);
  EXPECT_EQ(system.FShipIndex, 5);
  EXPECT_EQ(system.FAirshipIndex, 6);
  EXPECT_EQ(system.FTitleName, "T");
  EXPECT_EQ(system.FGameOverName, "G");
  EXPECT_EQ(system.FSystemGraphicName, "W");
  EXPECT_EQ(system.GetStartMember(0), 5);
  EXPECT_EQ(system.GetStartMember(1), 300);
  EXPECT_EQ(system.FMusic[0]->FName, "M");
  EXPECT_EQ(system.FMusic[1]->FName, "(OFF)");
  EXPECT_EQ(system.FMusic[7]->FName, "N");
  EXPECT_EQ(system.FSounds[0]->FName, "C");
  EXPECT_EQ(system.FSounds[1]->FName, "(OFF)");
  EXPECT_EQ(system.FSounds[11]->FName, "I");
  EXPECT_EQ(system.FTransitions, (std::array<uint8_t, 6>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(system.FWindowTiling, 2);
  EXPECT_EQ(system.FFontSelector, 3);
  EXPECT_EQ(system.FOption81, 0);
  EXPECT_EQ(system.FOption82, 0);
  EXPECT_EQ(system.FTestBackdrop, "K");
  ASSERT_EQ(system.FTestParty->Count(), 1);
  EXPECT_EQ(system.FTestParty->ItemAt(0)->FHero, 3);
  EXPECT_EQ(system.FTestParty->ItemAt(0)->FLevel, 9);
  EXPECT_EQ(system.FSaveCount, 7);
}

TEST(System, SavingCountsOneMoreSaveButCopyingDoesNot) {
  TQelSystem system;
  system.FSaveCount = 7;
  system.FTitleName = "Dawn";
  TQelSystem copy;
  copy.Assign(system);
  EXPECT_EQ(system.FSaveCount, 7);
  EXPECT_EQ(copy.FSaveCount, 7);
  EXPECT_EQ(copy.FTitleName, "Dawn");
  TQelSystem read;
  // Writing raises the counter in the source object itself, so both the source and the record read
  // back hold 8. Reading adds nothing.
  loadRecord(read, recordBytes(system));
  EXPECT_EQ(system.FSaveCount, 8);
  EXPECT_EQ(read.FSaveCount, 8);
}

TEST(System, DefaultRecordWritesItsAlwaysWrittenChunks) {
  TQelSystem system;
  system.FSaveCount = -1;  // the write makes it 0, its default
  const std::vector<uint8_t> bytes = recordBytes(system);
  TQelSystem read;
  // Values other than the expected ones go in first, so the checks cannot pass on what a new
  // record already holds.
  read.FTransitions.fill(9);
  read.FOption82 = 0;
  loadRecord(read, bytes);
  EXPECT_EQ(read.FTransitions[5], 0);
  EXPECT_EQ(read.FOption82, 1);
  EXPECT_EQ(read.FOption81, 1);
  EXPECT_EQ(read.FMusic[7]->FName, "(OFF)");
  EXPECT_EQ(read.FTestParty->Count(), 0);
  // Loading left the counter at 0, and a write from there would make it 1 and store it. Starting
  // from -1 gives the same bytes again.
  read.FSaveCount = -1;
  EXPECT_EQ(recordBytes(read), bytes);
}

}  // namespace
