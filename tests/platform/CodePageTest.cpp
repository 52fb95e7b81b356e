#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage, LeadBytesAreTheTwoRangesOnly) {
  const std::pair<uint8_t, bool> cases[] = {
      {0x5C, false}, {0x7F, false}, {0x80, false}, {0x81, true}, {0x9F, true},  {0xA0, false},
      {0xA1, false}, {0xDF, false}, {0xE0, true},  {0xFC, true}, {0xFD, false}, {0xFF, false}};
  for (auto [byte, lead] : cases) EXPECT_EQ(platform::isLeadByte(byte), lead) << int(byte);
}

struct Conversion {
  const char* cp932;
  const char* utf8;
};

TEST(CodePage, ConvertsToUtf8AndInvalidBytesBecomeReplacementCharacters) {
  const Conversion cases[] = {
      {"Title\\Logo.png", "Title\\Logo.png"},
      {"\x83\x5C\x83\x74\x83\x67", "ソフト"},  // second bytes 0x5C and 0x74
      {"\xB1", "ｱ"},                           // half-width katakana
      {"a\x80"
       "b",
       "a\xEF\xBF\xBD"
       "b"},                           // no character at all
      {"\x85\x40z", "\xEF\xBF\xBDz"},  // unassigned pair: one mark
      {"ab\x83", "ab\xEF\xBF\xBD"},    // lead byte cut off at the end
  };
  for (const auto& c : cases) EXPECT_EQ(platform::cp932ToUtf8(c.cp932), c.utf8) << c.utf8;
}

TEST(CodePage, ConvertsFromUtf8AndUnrepresentableCharactersBecomeQuestionMarks) {
  const Conversion cases[] = {
      {"Save01.qsd", "Save01.qsd"},
      {"\x83\x5C\x83\x74\x83\x67", "ソフト"},
      {"\x95\x5C", "表"},
      {"jos?", "josé"},
      {"?", "\xC2\xA5"},      // the yen sign must not turn into a backslash
      {"?", "\xE2\x80\xBE"},  // nor the overline into a tilde
      {"??", "\xE3\x82"},     // cut-off sequence
      {"?a",
       "\xFF"
       "a"},  // not UTF-8 at all
  };
  for (const auto& c : cases) EXPECT_EQ(platform::utf8ToCp932(c.utf8), c.cp932) << c.utf8;
}

TEST(CodePage, SameTextFoldsOnlySingleByteLetters) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"Title", "TITLE", true},
      {"logo.PNG", "Logo.png", true},
      {"Logo", "Logo2", false},
      {"\x83\x41", "\x83\x61", false},  // ア and ヂ differ only in the case of their second byte
      {"\x82\x60x", "\x82\x60X", true},
      {"[", "{", false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::sameText(c.a, c.b), c.same) << c.a << " " << c.b;
}

}  // namespace
