/*
 * Checks that vocabulary terms are reached by chunk id and that the shop and inn sets are further
 * ways to the same terms. One test loads a few ids and reads them both ways; the other writes a
 * record, walks its chunks by hand and compares the ids with the full expected order.
 */
#include "data/QD_Vocabulary.h"

#include <gtest/gtest.h>

#include "builder/DatabaseBuilder.h"
#include "tests/fixtures/RecordBytes.h"

namespace {

using fixtures::hexBytes;
using fixtures::loadRecord;

TEST(Vocabulary, ShopAndInnTermsLiveInTheirSets) {
  TQelVocabulary vocabulary;
  // Term 67 (shop 2, term 1), 77 (shop 2, term 11), 85 (inn 1, term 1), 95 and 52 (no term).
  loadRecord(vocabulary, hexBytes("43 01 41 4D 01 42 55 01 43 5F 01 47 34 01 58 00"));
  // Sets count from 0 and shop set s starts at id 41 + 13 * s, so set 2 runs from 67 to 77. Id 52
  // falls in the gap behind set 0, which ends at 51, and its text is dropped.
  EXPECT_EQ(vocabulary.GetShopTerms(2)->FTerms[0], "A");
  EXPECT_EQ(vocabulary.GetShopTerms(2)->FTerms[10], "B");
  EXPECT_EQ(vocabulary.GetInnTerms(1)->FTerms[0], "C");
  EXPECT_EQ(vocabulary.Term(85), "C");
  EXPECT_EQ(vocabulary.Term(95), "G");
  EXPECT_EQ(vocabulary.Term(52), "");
  EXPECT_EQ(vocabulary.GetShopTerms(3), nullptr);
  EXPECT_EQ(vocabulary.GetShopTerms(-1), nullptr);
  EXPECT_EQ(vocabulary.GetInnTerms(2), nullptr);
}

TEST(Vocabulary, EveryTermIsWrittenEvenWhenEmpty) {
  TQelVocabulary vocabulary;
  vocabulary.FTerms[153] = "No";
  const std::vector<uint8_t> bytes = fixtures::recordBytes(vocabulary);
  TMemoryStream stream(bytes);
  std::vector<int32_t> ids;
  for (int32_t id = 0;;) {
    uint8_t head = stream.ReadByte();
    // Ids above 127 take two bytes: 153 is 1 * 128 + 25, so 81 19. The length below is read as one
    // byte, which holds for texts under 128 bytes.
    id = head & 0x80 ? (head & 0x7F) << 7 | stream.ReadByte() : head;
    if (id == 0) break;
    ids.push_back(id);
    const uint8_t length = stream.ReadByte();
    stream.Seek(length, TSeekOrigin::soCurrent);
  }
  std::vector<int32_t> expected;
  for (int32_t id = 1; id <= 37; ++id) expected.push_back(id);
  for (int32_t set = 0; set < 3; ++set) {
    for (int32_t k = 0; k < 11; ++k) expected.push_back(41 + 13 * set + k);
  }
  for (int32_t id = 80; id <= 89; ++id) expected.push_back(id);
  for (int32_t id : {92, 93, 95, 101, 102, 103, 104, 105, 106, 107, 108, 110, 112, 114, 115, 117})
    expected.push_back(id);
  for (int32_t id = 123; id <= 140; ++id) expected.push_back(id);
  for (int32_t id : {146, 147, 148, 151, 152, 153}) expected.push_back(id);
  // The expected ids rise throughout, so a term written out of order fails just like a missing
  // one.
  EXPECT_EQ(ids, expected);
  TQelVocabulary read;
  loadRecord(read, bytes);
  EXPECT_EQ(read.Term(153), "No");
}

}  // namespace
