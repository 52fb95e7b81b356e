// Every data file the game reads names itself in its errors, after the system's own text, so
// that the error box says which file of the game is damaged.
#include <gtest/gtest.h>

#include <functional>

#include "builder/DatabaseBuilder.h"
#include "builder/MapBuilder.h"
#include "data/DataBaseObj.h"
#include "data/FileHeaders.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "data/ResourceFile.h"
#include "tests/fixtures/GameBuilder.h"
#include "tests/fixtures/RecordBytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct DataFile {
  const char* name;
  std::function<Bytes()> good;
  std::function<void()> load;
};

Bytes wholeDatabase() {
  TQelDataBase database;
  builder::sampleDatabase(database);
  return builder::databaseBytes(database);
}

Bytes mapTree() {
  TQelMapTree tree;
  tree.GetOrAdd(1);
  return builder::mapTreeFileBytes(tree);
}

Bytes map() {
  TQelMap map(1);
  map.Clear();
  return builder::mapFileBytes(map);
}

const DataFile kFiles[] = {
    {"QLM_RT.qdb", wholeDatabase, [] { TQelDataBase().Load(); }},
    {"QLM_RT.qmt", mapTree, [] { TQelMapTree().Load(); }},
    {"Map0001.qmu", map, [] { TQelMap(0).LoadMap(1); }},
};

struct Damage {
  const char* what;
  std::function<void(Bytes&)> apply;
  std::string text;  // the system's own message, before the file's name
};

TEST(DataFileErrors, NameTheFileAfterTheSystemsText) {
  const Damage damages[] = {
      {"wrong header", [](Bytes& b) { b[3] ^= 0x20; }, EHeaderError::kText},
      {"cut inside", [](Bytes& b) { b.resize(b.size() - 3); }, "Stream read error"},
  };
  for (const DataFile& file : kFiles) {
    for (const Damage& damage : damages) {
      fixtures::GameBuilder game;
      Bytes bytes = file.good();
      damage.apply(bytes);
      game.writeFile(file.name, bytes);
      EXPECT_EQ(fixtures::raisedMessage(file.load),
                damage.text + ": " + game.gameFolder() + file.name)
          << file.name << ", " << damage.what;
    }
  }
}

// A pipe in place of a data file blocked the start for ever; a folder gave the stream
// library's own text. Both fail at once with the open error, which names the file once.
TEST(DataFileErrors, OneThatIsNoRegularFileFailsToOpen) {
  for (const DataFile& file : kFiles) {
    for (fixtures::NonFile kind : fixtures::kNonFiles) {
      fixtures::GameBuilder game;
      fixtures::makeNonFile(kind, game.gameDir() / file.name);
      EXPECT_EQ(fixtures::raisedMessage(file.load),
                "Cannot open file \"" + game.gameFolder() + file.name + "\"")
          << file.name << ", " << fixtures::nonFileName(kind);
    }
  }
}

}  // namespace
