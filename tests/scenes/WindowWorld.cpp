/*
 * Builds the state the window and scene tests run in, and gives them ways to read back what was
 * drawn and played. Construction writes the pictures, dresses the database, resets the running
 * state, creates the queue, window and scenes, and last empties the sound log. The readers work on
 * pixels and on the recorded library calls, so tests judge the result a player would get.
 */
#include "tests/scenes/WindowWorld.h"
#include "tests/fixtures/MapPlay.h"

#include <algorithm>

#include "builder/SampleDatabase.h"
#include "data/GR_System.h"
#include "state/QGD_System.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/world/QGD_Map.h"

namespace scenetest {

WindowWorld::WindowWorld() {
  builder::writeBuilderPictures(game);
  dressAndReset();
  pool.create();
  window.create();
  field.create();
  battle.create();
  nameScene.create();
  saveFileScene.create();
  // Emptied last, so that soundsPlayed() reports only what a test itself sets off.
  sonrel.clear();
}

void WindowWorld::dressAndReset() {
  DbSystem->FSystemGraphicName = builder::kBuilderSystem;
  const char* names[] = {kCursorSound, kDecisionSound, kCancelSound, kBuzzerSound};
  for (int k = 0; k < 4; ++k) DbSystem->FSounds[k]->FName = names[k];
  DbVocabulary->FTerms[95] = "G";
  state.resetState();
  // No party stands on these screens until a test places one.
  GamePartyLink = nullptr;
}

void WindowWorld::useSampleDatabase() {
  builder::sampleBattleDatabase(state.database());
  // The sample database replaces the names set before, so skin, sounds and currency are put in
  // again before the state is rebuilt from it.
  dressAndReset();
  GamePartyInfo->Clear();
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

std::vector<std::string> soundsPlayed(const fixtures::RecordingSonrel& sonrel) {
  std::vector<std::string> names;
  for (const std::string& call : sonrel.calls()) {
    if (call.rfind("SonrelPlaySoundEx(", 0) != 0) continue;
    const size_t end = call.find(',');
    // The prefix "SonrelPlaySoundEx(" is 18 characters long, so this keeps the first argument, up
    // to the comma.
    std::string path = call.substr(18, end - 18);
    const size_t slash = path.find_last_of("/\\");
    if (slash != std::string::npos) path = path.substr(slash + 1);
    names.push_back(path.substr(0, path.find('.')));
  }
  return names;
}

std::string shownText(const TQelWindow& window, int x, int y, const std::string& text, int colour) {
  TCaldraSheet expected;
  expected.SetSize(window.FWidth, window.FHeight);
  expected.Clear();
  GameSystem->FSystemGraphic->DrawText(expected, x, y, text, colour);
  const TRect box =
      Bounds(x, y + 2, static_cast<int>(text.size()) * TQelSystemGraphic::kCharWidth, 13);
  for (int py = std::max(box.Top, 0); py < std::min(box.Bottom, window.FHeight); ++py)
    for (int px = std::max(box.Left, 0); px < std::min(box.Right, window.FWidth); ++px) {
      const uint8_t ink = expected.ScanLine(py)[px];
      // A zero pixel in the expected sheet means no letter there, so the window's own back sheet
      // must show through.
      const uint8_t want = ink ? ink : window.FBackSheet->ScanLine(py)[px];
      if (window.FWindowSheet->ScanLine(py)[px] != want)
        return "\"" + text + "\" differs at (" + std::to_string(px) + ", " + std::to_string(py) +
               ")";
    }
  return "";
}

}  // namespace scenetest
