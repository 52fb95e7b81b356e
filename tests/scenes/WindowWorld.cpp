#include "tests/scenes/WindowWorld.h"
#include "tests/fixtures/MapPlay.h"

#include "state/QGD_System.h"
#include "state/world/QGD_Map.h"

namespace scenetest {

WindowWorld::WindowWorld() {
  builder::writeBuilderPictures(game);
  DbSystem->FSystemGraphicName = builder::kBuilderSystem;
  const char* names[] = {kCursorSound, kDecisionSound, kCancelSound, kBuzzerSound};
  for (int k = 0; k < 4; ++k) DbSystem->FSounds[k]->FName = names[k];
  DbVocabulary->FTerms[95] = "G";
  state.resetState();
  // No party stands on these screens until a test places one.
  GamePartyLink = nullptr;
  pool.create();
  window.create();
  field.create();
  nameScene.create();
  saveFileScene.create();
  sonrel.clear();
}

void WindowWorld::placeParty(int x, int y) {
  if (!party) party = std::make_unique<fixtures::StandInParty>();
  party->FX = x;
  party->FY = y;
}

int WindowWorld::paintedRows(const TCaldraBoard& board, int x) {
  int rows = 0;
  for (int y = 0; y < board.GetHeight(); ++y) rows += board.ScanLine(y)[x] != 0;
  return rows;
}

std::vector<std::string> WindowWorld::soundsPlayed() const {
  std::vector<std::string> names;
  for (const std::string& call : sonrel.calls()) {
    if (call.rfind("SonrelPlaySoundEx(", 0) != 0) continue;
    const size_t end = call.find(',');
    std::string path = call.substr(18, end - 18);
    const size_t slash = path.find_last_of("/\\");
    if (slash != std::string::npos) path = path.substr(slash + 1);
    names.push_back(path.substr(0, path.find('.')));
  }
  return names;
}

}  // namespace scenetest
