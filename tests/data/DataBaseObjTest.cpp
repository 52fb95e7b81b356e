/*
 * Checks how a database file is loaded into the tables reached through the Db globals, and what a
 * wrong, cut or unchanged file leaves in them. A file is a header string followed by sections of
 * id, length and payload. Parsing is tested on memory streams through the load helper, while tests
 * of Load itself write QLM_RT.qdb into the fixture's game folder. The globals are null once their
 * database is destroyed, so a test must have a TQelDataBase alive before it touches them.
 */
#include "data/DataBaseObj.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "builder/DatabaseBuilder.h"
#include "data/FileHeaders.h"
#include "data/StreamUtils.h"
#include "tests/fixtures/GameBuilder.h"
#include "tests/fixtures/RecordBytes.h"

namespace {

using builder::appendSection;
using builder::databaseHeader;
using fixtures::hexBytes;

void load(TQelDataBase& database, const std::vector<uint8_t>& file) {
  TMemoryStream stream(file);
  database.LoadFromStream(stream);
}

// A switch-name list with one item: id 1 named by text.
std::vector<uint8_t> switchList(const std::string& name) {
  TQelSwitch list;
  list.GetOrAdd(1)->FName = name;
  return fixtures::listBytes(list);
}

// A section holds either a list or a single record, told apart by FList being null. The bytes are
// rebuilt from the objects, so two maps are equal when the tables would save alike.
std::map<int32_t, std::vector<uint8_t>> sectionBytes(const TQelDataBase& database) {
  std::map<int32_t, std::vector<uint8_t>> sections;
  for (const auto& section : database.Sections()) {
    sections[section.FId] = section.FList ? fixtures::listBytes(*section.FList)
                                          : fixtures::recordBytes(*section.FRecord);
  }
  return sections;
}

TEST(DataBase, HeaderOnlyFileGivesTheDefaults) {
  fixtures::GameBuilder game;
  game.writeFile("QLM_RT.qdb", databaseHeader());
  TQelDataBase database;
  // Leftovers set before Load: item 5, a term and a music name must all give way to defaults,
  // although the file has no section that would overwrite them.
  DbSwitch->GetOrAdd(5);
  DbVocabulary->FTerms[1] = "stale";
  DbSystem->FMusic[2]->FName = "stale";
  database.Load();
  for (const auto& section : database.Sections()) {
    if (!section.FList) continue;
    // A list whose section is absent gets one item with id 1; it is not left empty.
    ASSERT_EQ(section.FList->Count(), 1) << "section " << section.FId;
    EXPECT_EQ(section.FList->ItemAt(0)->FID, 1);
  }
  EXPECT_EQ(DbVocabulary->Term(1), "");
  EXPECT_EQ(DbSystem->FPartyCount, 1);
  EXPECT_EQ(DbSystem->GetStartMember(0), 1);
  for (const auto& music : DbSystem->FMusic) {
    EXPECT_EQ(music->FName, "(OFF)");
    EXPECT_EQ(music->FVolume, 100);
    EXPECT_EQ(music->FTempo, 100);
    EXPECT_EQ(music->FBalance, 50);
  }
  EXPECT_EQ(DbSystem->FSounds[11]->FName, "(OFF)");
}

TEST(DataBase, RefusesAnotherHeaderBeforeAnySection) {
  // The wrong headers differ in the last letter, the length or the case. The section that follows
  // would name switch 1, so its empty name shows that reading stopped at the header.
  const std::vector<std::string> headers = {"QelDataBasf", "QelDataBas", "QelDataBase!", "",
                                            "qeldatabase"};
  for (const auto& header : headers) {
    TMemoryStream stream;
    WritePackedString(stream, header);
    std::vector<uint8_t> file = stream.Bytes();
    appendSection(file, 23, switchList("read"));
    TQelDataBase database;
    try {
      load(database, file);
      ADD_FAILURE() << "accepted \"" << header << "\"";
    } catch (const EReadError& error) {
      EXPECT_STREQ(error.what(), EHeaderError::kText);
    }
    EXPECT_EQ(DbSwitch->GetByID(1).FName, "") << header;
  }
}

TEST(DataBase, ATruncatedHeaderRaisesTheReadError) {
  TQelDataBase database;
  // 0B announces eleven characters and three follow: the bytes run out before there is a header
  // text to compare.
  EXPECT_THROW(load(database, hexBytes("0B 51 65 6C")), EReadError);
  EXPECT_THROW(load(database, {}), EReadError);
}

TEST(DataBase, SkipsUnknownSectionsAndKeepsEachSectionToItsLength) {
  TQelSystem system;
  system.FTitleName = "Dawn";
  std::vector<uint8_t> file = databaseHeader();
  appendSection(file, 22, fixtures::recordBytes(system));
  appendSection(file, 30, hexBytes("01 02 03 FF FF"));
  // A list that ends before its section does: the rest of the section is not read.
  std::vector<uint8_t> padded = switchList("Door");
  padded.insert(padded.end(), {0x05, 0x01, 0x00});
  appendSection(file, 23, padded);
  // Count 1, then id 2 with the name Abc. The table ends up with that item only; the default item
  // 1 does not stay beside it.
  appendSection(file, 24, hexBytes("01 02 01 03 41 62 63 00"));
  // An id of 0 does not end the file, as it would end a record.
  appendSection(file, 0, {});
  // Section 25 stands last even though it holds an empty list, because a file with sections that
  // stops before its last one is refused.
  appendSection(file, 25, hexBytes("00"));
  TQelDataBase database;
  load(database, file);
  EXPECT_EQ(DbSystem->FTitleName, "Dawn");
  EXPECT_EQ(DbSwitch->Count(), 1);
  EXPECT_EQ(DbSwitch->GetByID(1).FName, "Door");
  ASSERT_EQ(DbVariable->Count(), 1);
  EXPECT_EQ(DbVariable->GetByID(2).FName, "Abc");
}

TEST(DataBase, ATruncatedSectionRaisesAndEmptiesItsTable) {
  struct Case {
    const char* name;
    std::vector<uint8_t> section;  // id, length and payload as they stand in the file
  };
  // 17 is section 23. The first case claims nine bytes and has six; the third has its five bytes,
  // but they stop inside item 1 of 2, whose name claims two characters. 97 has its high bit set
  // and lacks the byte that should follow.
  const Case cases[] = {
      {"length beyond the file", hexBytes("17 09 01 01 01 02 41 42")},
      {"negative length", hexBytes("17 8F FF FF FF 7F 00")},
      {"list cut inside its item", hexBytes("17 05 02 01 01 02 41")},
      {"id cut short", hexBytes("97")},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> file = databaseHeader();
    file.insert(file.end(), c.section.begin(), c.section.end());
    TQelDataBase database;
    EXPECT_THROW(load(database, file), EReadError) << c.name;
  }
  std::vector<uint8_t> file = databaseHeader();
  file.insert(file.end(), cases[2].section.begin(), cases[2].section.end());
  TQelDataBase database;
  EXPECT_THROW(load(database, file), EReadError);
  // Count 0, unlike the one default item that a list gets when its section is absent.
  EXPECT_EQ(DbSwitch->Count(), 0);
}

// The editor writes every section, common events last. A file cut between two sections used to
// play on with the later tables at their defaults; it is refused, wherever the cut falls, while
// the whole file and the header alone still load.
TEST(DataBase, AFileThatEndsBeforeItsLastSectionIsRefused) {
  TQelDataBase source;
  builder::sampleDatabase(source);
  std::vector<uint8_t> file = databaseHeader();
  std::vector<size_t> ends;
  for (const auto& section : source.Sections()) {
    appendSection(file, section.FId,
                  section.FList ? fixtures::listBytes(*section.FList)
                                : fixtures::recordBytes(*section.FRecord));
    ends.push_back(file.size());
  }
  // The last end is the whole file, which has to load, so only cuts after an earlier section
  // remain.
  ends.pop_back();
  for (size_t end : ends) {
    TQelDataBase database;
    EXPECT_EQ(fixtures::raisedMessage(
                  [&] { load(database, std::vector<uint8_t>(file.begin(), file.begin() + end)); }),
              "Stream read error")
        << "cut after " << end << " bytes";
  }
  TQelDataBase database;
  EXPECT_NO_THROW(load(database, file));
  EXPECT_EQ(DbCommonEvent->Count(), builder::DatabaseSize().commonEvents);
  EXPECT_NO_THROW(load(database, databaseHeader()));
}

TEST(DataBase, GettersRaiseTheirTablesMessages) {
  TQelDataBase database;
  // A new database has item 1 in each of these lists, so id 1 passes, giving an empty message, and
  // id 2 raises the table's own text. EventAt takes an index from 0, hence the subtraction: 1 and
  // 2 become 0 and 1.
  const std::vector<std::pair<const char*, std::function<void(int32_t)>>> getters = {
      {"Invalid Hero", [](int32_t id) { DbPlayer->GetByID(id); }},
      {"Invalid Technical Skill", [](int32_t id) { DbSkill->GetByID(id); }},
      {"Invalid Item", [](int32_t id) { DbItem->GetByID(id); }},
      {"Invalid Monster Chara", [](int32_t id) { DbMonster->GetByID(id); }},
      {"Invalid Monsters Group", [](int32_t id) { DbMonGroup->GetByID(id); }},
      {"Invalid Terrain", [](int32_t id) { DbGround->GetByID(id); }},
      {"Invalid Attribute Created", [](int32_t id) { DbAttrib->GetByID(id); }},
      {"Invalid Medical Condition", [](int32_t id) { DbStatus->GetByID(id); }},
      {"Invalid Name Of Battle Animation", [](int32_t id) { DbAnimation->GetByID(id); }},
      {"Invalid ChipSet", [](int32_t id) { DbChipSet->GetByID(id); }},
      {"Invalid Switch", [](int32_t id) { DbSwitch->GetByID(id); }},
      {"Invalid Variable", [](int32_t id) { DbVariable->GetByID(id); }},
      {"Invalid Common Event", [](int32_t id) { DbCommonEvent->GetByID(id); }},
      {"Invalid Common Event", [](int32_t index) { DbCommonEvent->EventAt(index - 1); }},
  };
  for (const auto& [message, get] : getters) {
    // Captured by name: clang 14 cannot capture a structured binding.
    EXPECT_EQ(fixtures::raisedMessage([&get = get] { get(1); }), "") << message;
    EXPECT_EQ(fixtures::raisedMessage([&get = get] { get(2); }), message);
  }
  EXPECT_EQ(fixtures::raisedMessage([] { DbSwitch->GetByID(0); }), "Invalid Switch");
  EXPECT_EQ(fixtures::raisedMessage([] { DbItem->GetByID(-3); }), "Invalid Item");
}

TEST(DataBase, BuilderDatabaseLoadsBackEqual) {
  fixtures::GameBuilder game;
  std::map<int32_t, std::vector<uint8_t>> expected;
  {
    TQelDataBase source;
    builder::sampleDatabase(source);
    builder::writeDatabase(game, source);
    // Taken after writeDatabase, since the write raises FSaveCount in source and bytes taken
    // earlier would differ from the file. The block then ends source, so the values checked below
    // can come only from the loaded database.
    expected = sectionBytes(source);
  }
  TQelDataBase database;
  database.Load();

  EXPECT_EQ(DbItem->Count(), 20);
  const TQelItemItem& item = DbItem->GetByID(7);
  EXPECT_EQ(item.FName, "Item7");
  EXPECT_EQ(item.FKind, 7);
  EXPECT_EQ(item.FPrice, 70);
  EXPECT_EQ(item.UsableBy(2), 1);
  EXPECT_EQ(item.UsableBy(3), 0);
  EXPECT_EQ(DbSkill->GetByID(3).FSound.FName, "Spell3");
  const TQelPlayerItem& hero = DbPlayer->GetByID(4);
  EXPECT_EQ(hero.GetParam(0, 50), 5004);
  // 65535, like the equipment 60000 further down, lies above the signed 16-bit range and would
  // come back as -1 if the sign were extended on the way.
  EXPECT_EQ(hero.GetParam(5, 50), 65535);
  EXPECT_EQ(hero.GetParam(2, 1), 15);
  EXPECT_EQ(hero.GetInitialEquipment(0), 5);
  EXPECT_EQ(hero.FLearning.ItemAt(3)->FLevel, 20);
  EXPECT_EQ(hero.ConditionRank(1), 0);
  EXPECT_EQ(hero.ConditionRank(2), 1);
  const TQelMonsterItem& monster = DbMonster->GetByID(10);
  EXPECT_EQ(monster.FActs.Count(), 3);
  EXPECT_EQ(monster.FActs.ItemAt(2)->FPriority, 30);
  const TQelMonGroupItem& group = DbMonGroup->GetByID(2);
  EXPECT_EQ(group.FMonsters.ItemAt(2)->FHidden, 1);
  EXPECT_EQ(group.FPages.Count(), 2);
  EXPECT_EQ(group.FPages.Find(2)->FScript.Count(), 5);
  EXPECT_EQ(DbStatus->GetByID(1).FColor, 1);
  EXPECT_EQ(DbChipSet->GetByID(2).TerrainAt(18), 2);
  const TQelAnimationItem& animation = DbAnimation->GetByID(3);
  EXPECT_EQ(animation.FTimings.ItemAt(0)->FSound.FName, "Clang");
  EXPECT_EQ(animation.FPatterns.ItemAt(3)->FCells.ItemAt(0)->FZoom, 200);
  EXPECT_EQ(animation.PatternCount(), 20);
  EXPECT_EQ(DbChipSet->GetByID(2).UpperPassAt(0), 31);
  EXPECT_EQ(DbVocabulary->GetShopTerms(2)->FTerms[10], "Shop210");
  EXPECT_EQ(DbVocabulary->GetInnTerms(1)->FTerms[4], "Inn14");
  EXPECT_EQ(DbSystem->GetStartMember(1), 3);
  EXPECT_EQ(DbSystem->FTestParty->ItemAt(1)->GetEquipment(4), 60000);
  EXPECT_EQ(DbSystem->FSaveCount, 42) << "the builder's write counts as one save";
  EXPECT_EQ(DbVariable->GetByID(30).FName, "Variable30");
  const TQelCommonEventItem& common = DbCommonEvent->GetByID(5);
  ASSERT_EQ(common.FScript.Count(), 10);
  EXPECT_EQ(common.FScript.LineAt(8)->FText, "Line13");
  EXPECT_EQ(common.FScript.LineAt(8)->GetParam(1), -8);
  EXPECT_EQ(common.FScript.LineAt(9)->FCode, 0);
  // Every other field: both sides written again compare byte for byte.
  EXPECT_EQ(sectionBytes(database), expected);
}

TEST(DataBase, ReloadingAnUnchangedFileKeepsWhatItLacks) {
  fixtures::GameBuilder game;
  std::vector<uint8_t> file = databaseHeader();
  appendSection(file, 23, switchList("Lever"));
  appendSection(file, 25, hexBytes("00"));
  game.writeFile("QLM_RT.qdb", file);
  TQelDataBase database;
  database.Load();
  EXPECT_EQ(database.FLoadedSize, static_cast<int32_t>(file.size()));
  // The file has no section 24, so this name lives in memory only. It survives the second Load
  // because the unchanged file is not parsed again; a new parse would reset it to empty.
  DbVariable->GetByID(1).FName = "kept";
  database.Load();
  EXPECT_EQ(DbVariable->GetByID(1).FName, "kept");
  // Rewritten at once with the same size: still a changed file.
  std::vector<uint8_t> sameSize = databaseHeader();
  // Lever and Lamps both have five letters, so the size cannot reveal the change.
  appendSection(sameSize, 23, switchList("Lamps"));
  appendSection(sameSize, 25, hexBytes("00"));
  game.writeFile("QLM_RT.qdb", sameSize);
  database.Load();
  EXPECT_EQ(DbVariable->GetByID(1).FName, "");
  EXPECT_EQ(DbSwitch->GetByID(1).FName, "Lamps");
  DbVariable->GetByID(1).FName = "kept";
  // Section 30 is unknown and empty. It adds two bytes, its id and its length, so this file
  // differs in size from the one loaded before.
  appendSection(file, 30, {});
  game.writeFile("QLM_RT.qdb", file);
  database.Load();
  EXPECT_EQ(DbVariable->GetByID(1).FName, "");
  EXPECT_EQ(DbSwitch->GetByID(1).FName, "Lever");
}

TEST(DataBase, AMissingFileRaisesTheOpenError) {
  fixtures::GameBuilder game;
  TQelDataBase database;
  EXPECT_THROW(database.Load(), EFOpenError);
}

TEST(DataBase, GlobalsLiveAsLongAsTheDatabase) {
  {
    TQelDataBase database;
    EXPECT_NE(DbCommonEvent, nullptr);
    EXPECT_NE(DbSystem, nullptr);
  }
  // Destroying the database sets the globals back to null, so code that runs later can test them
  // instead of following a dangling pointer.
  EXPECT_EQ(DbItem, nullptr);
  EXPECT_EQ(DbVocabulary, nullptr);
}

}  // namespace
