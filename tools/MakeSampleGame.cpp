// Writes the sample game into a folder: MakeSampleGame DIR
// The folder is made anew; an existing one must be empty or hold an earlier game.
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "builder/GameWriter.h"
#include "builder/SampleGameWriter.h"
#include "data/DataBaseObj.h"

namespace fs = std::filesystem;

namespace {

void clearTarget(const fs::path& target) {
  if (!fs::exists(target)) return;
  if (!fs::is_empty(target) && !fs::exists(target / "QLM_RT.ini"))
    throw std::runtime_error(target.string() + " is neither empty nor a game folder");
  fs::remove_all(target);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: MakeSampleGame DIR\n";
    return 2;
  }
  try {
    const fs::path target = fs::absolute(argv[1]);
    clearTarget(target);
    const builder::GameWriter game(target);
    TQelDataBase database;
    builder::lantern::writeSampleGame(game, database);
    std::cout << "wrote " << target.string() << "\n";
  } catch (const std::exception& error) {
    std::cerr << "MakeSampleGame: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
