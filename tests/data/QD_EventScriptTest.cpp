/*
 * Checks the byte form of script lines and move route commands in both directions, along with
 * bounds, copying and comparing. Script lines go through parse and bytesOf as bare bytes, while
 * routes are loaded either from bare command bytes or from a record that wraps them in a size and
 * a block. Numbers are stored in groups of seven bits, where a set high bit means another group
 * follows. Bytes that end inside a line or command raise EReadError.
 */
#include "data/QD_EventScript.h"

#include <gtest/gtest.h>

#include "builder/DatabaseBuilder.h"
#include "data/QD_MoveRoute.h"
#include "tests/fixtures/RecordBytes.h"

namespace {

using fixtures::hexBytes;

TQelEventScriptList parse(const std::vector<uint8_t>& bytes) {
  TMemoryStream stream(bytes);
  TQelEventScriptList list;
  // No line count is passed: lines are read until the stream ends, so an empty stream gives an
  // empty list.
  list.LoadFromStream(stream);
  return list;
}

std::vector<uint8_t> bytesOf(const TQelEventScriptList& list) {
  TMemoryStream stream;
  list.SaveToStream(stream);
  return stream.Bytes();
}

TEST(EventScript, ALineIsCodeIndentTextAndParameters) {
  // CE 7E is 78 * 128 + 126 = 10110, and 01 is the indent. 02 counts the characters of "Hi", and
  // the next 02 counts the parameters: 00, then 8F FF FF FF 7F, which fills all 32 bits and so
  // reads as -1.
  const std::vector<uint8_t> bytes = hexBytes("CE 7E 01 02 48 69 02 00 8F FF FF FF 7F");
  TQelEventScriptList list = parse(bytes);
  ASSERT_EQ(list.Count(), 1);
  const TQelEventScriptLine& line = *list.LineAt(0);
  EXPECT_EQ(line.FCode, 10110);
  EXPECT_EQ(line.FIndent, 1);
  EXPECT_EQ(line.FText, "Hi");
  EXPECT_EQ(line.FParams, (std::vector<int32_t>{0, -1}));
  EXPECT_EQ(bytesOf(list), bytes);
}

TEST(EventScript, BlocksParseIntoTheirLines) {
  const std::pair<const char*, int32_t> cases[] = {
      {"", 0},
      {"00 00 00 00", 1},
      {"CE 7E 00 00 00 00 00 00 00", 2},
  };
  for (auto [text, count] : cases) EXPECT_EQ(parse(hexBytes(text)).Count(), count) << text;
  const TQelEventScriptList endLine = parse(hexBytes("00 00 00 00"));
  const TQelEventScriptLine& end = *endLine.LineAt(0);
  EXPECT_EQ(end.FCode, 0);
  EXPECT_EQ(end.FText, "");
  EXPECT_EQ(end.ParamCount(), 0);
}

TEST(EventScript, ALineCutShortRaisesTheReadError) {
  const char* cases[] = {
      "00",                       // no indent
      "00 00 05 41",              // text shorter than its count
      "00 00 00 02 01",           // one parameter of two
      "00 00 00 01 81",           // a parameter cut inside its groups
      "00 00 00 87 FF FF FF 7F",  // a count of two billion parameters
  };
  for (const char* text : cases) EXPECT_THROW(parse(hexBytes(text)), EReadError) << text;
}

TEST(EventScript, ParametersOutsideTheLineReadAsZeroAndAreNotStored) {
  auto line = builder::scriptLine(10110, 0, "", {4, 5});
  EXPECT_EQ(line->GetParam(1), 5);
  EXPECT_EQ(line->GetParam(5), 0);
  EXPECT_EQ(line->GetParam(-1), 0);
  // Index 2 is one past the end. The write is dropped and does not grow the line; SetParamCount
  // has to make room first, as below.
  line->SetParam(2, 9);
  line->SetParam(-1, 9);
  EXPECT_EQ(line->FParams, (std::vector<int32_t>{4, 5}));
  line->SetParamCount(3);
  line->SetParam(2, 9);
  EXPECT_EQ(line->GetParam(2), 9);
}

TEST(EventScript, AssignMakesAnIndependentCopy) {
  TQelEventScriptList source;
  source.Add(builder::scriptLine(10110, 0, "Hello", {1}));
  source.Add(builder::scriptLine(0, 0, "", {}));
  TQelEventScriptList copy;
  // Has to be gone after Assign, which replaces the lines; appending would give a count of 3.
  copy.Add(builder::scriptLine(5, 5, "old", {}));
  copy.Assign(source);
  ASSERT_EQ(copy.Count(), 2);
  copy.LineAt(0)->FText = "Bye";
  copy.LineAt(0)->SetParam(0, 7);
  EXPECT_EQ(source.LineAt(0)->FText, "Hello");
  EXPECT_EQ(source.LineAt(0)->GetParam(0), 1);
  // An index outside the list gives null and raises nothing, so callers have to check the result.
  EXPECT_EQ(copy.LineAt(3), nullptr);
}

TEST(MoveRoute, CommandsCarryTheArgumentsOfTheirCode) {
  TQelMoveRoute route;
  // 20 takes the number 5. 22 takes a name, given as length 1 and "A", and then the index 3. 0C
  // stands alone.
  const std::vector<uint8_t> bytes = hexBytes("20 05 22 01 41 03 0C");
  route.SetCommandData(bytes.data(), static_cast<int32_t>(bytes.size()));
  ASSERT_EQ(route.CommandCount(), 3);
  EXPECT_EQ(route.CommandAt(0)->FCode, mcSwitchOn);
  EXPECT_EQ(route.CommandAt(0)->FParam, 5);
  EXPECT_EQ(route.CommandAt(1)->FGraphicName, "A");
  EXPECT_EQ(route.CommandAt(1)->FGraphicIndex, 3);
  EXPECT_EQ(route.CommandAt(2)->FCode, 12);
  EXPECT_EQ(route.CommandAt(2)->FParam, 0);

  auto sound = std::make_unique<TQelMoveRouteItem>();
  sound->FCode = mcPlaySound;
  sound->FSoundName = "B";
  sound->FSoundVolume = 100;
  sound->FSoundTempo = 90;
  sound->FSoundBalance = 50;
  route.AddCommand(std::move(sound));
  // Writes the commands out to FData. The new sound adds 23, the name as 01 42, then volume 64,
  // tempo 5A and balance 32, so 7 + 6 = 13 bytes.
  route.BuildCommandData();
  EXPECT_EQ(route.FData, hexBytes("20 05 22 01 41 03 0C 23 01 42 64 5A 32"));
  EXPECT_EQ(route.FDataSize, 13);
}

TEST(MoveRoute, ARecordReadsItsBytesAndParsesThem) {
  TQelMoveRoute route;
  // size 3, bytes 21 07 02, repeat off
  fixtures::loadRecord(route, hexBytes("0B 01 03 0C 03 21 07 02 15 01 00 00"));
  ASSERT_EQ(route.CommandCount(), 2);
  EXPECT_EQ(route.CommandAt(0)->FCode, mcSwitchOff);
  EXPECT_EQ(route.CommandAt(0)->FParam, 7);
  EXPECT_EQ(route.FRepeat, 0);
  EXPECT_EQ(route.FSkippable, 0);
  // Repeat is written because 0 differs from its default of 1; skippable is at its default and
  // leaves no chunk.
  EXPECT_EQ(fixtures::recordBytes(route), hexBytes("0B 01 03 0C 03 21 07 02 15 01 00 00"));
  // A record with no chunks must also clear the commands of the earlier load.
  fixtures::loadRecord(route, hexBytes("00"));
  EXPECT_EQ(route.CommandCount(), 0);
  EXPECT_EQ(route.FRepeat, 1);
}

TEST(MoveRoute, AByteCountBeyondItsBlockParsesOnlyTheBlock) {
  const std::pair<const char*, int32_t> cases[] = {
      {"0B 01 09 0C 02 01 02 00", 2},           // count 9, two bytes
      {"0B 01 09 00", 0},                       // count 9, no block
      {"0B 01 01 0C 02 01 02 00", 1},           // count 1 of two bytes: the count wins
      {"0B 05 8F FF FF FF 7F 0C 01 01 00", 0},  // negative count
  };
  for (auto [text, commands] : cases) {
    TQelMoveRoute route;
    fixtures::loadRecord(route, hexBytes(text));
    EXPECT_EQ(route.CommandCount(), commands) << text;
  }
}

TEST(MoveRoute, ACommandCutShortRaisesTheReadError) {
  // In turn: a missing number, one name character of two, a missing graphic index, and a sound
  // with an empty name, volume and tempo but no balance.
  for (const char* text : {"20", "22 02 41", "22 01 41", "23 00 64 64"}) {
    TQelMoveRoute route;
    const std::vector<uint8_t> bytes = hexBytes(text);
    EXPECT_THROW(route.SetCommandData(bytes.data(), static_cast<int32_t>(bytes.size())), EReadError)
        << text;
  }
}

TEST(MoveRoute, SameCommandsComparesCodesOnly) {
  auto make = [](const char* text) {
    auto route = std::make_unique<TQelMoveRoute>();
    const std::vector<uint8_t> bytes = hexBytes(text);
    route->SetCommandData(bytes.data(), static_cast<int32_t>(bytes.size()));
    return route;
  };
  // The numbers, names and indices all differ, but the codes 20 and 22 match in order.
  EXPECT_TRUE(make("20 05 22 01 41 03")->SameCommands(*make("20 09 22 01 42 07")));
  EXPECT_FALSE(make("20 05 0C")->SameCommands(*make("21 05 0C")));
  // A matching start is not enough: the command counts must agree too.
  EXPECT_FALSE(make("0C")->SameCommands(*make("0C 0C")));
  // The vector is empty here, so its data pointer may be null and SetCommandData has to accept
  // that with a size of 0.
  EXPECT_TRUE(make("")->SameCommands(*make("")));
}

}  // namespace
