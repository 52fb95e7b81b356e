// The sample game in the real frame loop, in-process, for what the runner's state leaves out.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "builder/SampleArt.h"
#include "builder/SampleGameWriter.h"
#include "data/DataBaseObj.h"
#include "scenes/GameMain.h"
#include "scenes/windows/QS_MessageWindow.h"
#include "state/world/QGD_Event.h"
#include "state/world/QGD_Map.h"
#include "state/world/QGD_Party.h"
#include "tests/fixtures/GameBuilder.h"
#include "tests/fixtures/HeadlessRunner.h"
#include "tests/fixtures/RecordingSonrel.h"

namespace {

using namespace builder::lantern;

class SampleFrameLoop : public ::testing::Test {
 protected:
  SampleFrameLoop() {
    TQelDataBase database;
    writeSampleGame(game, database);
  }

  // Plays a test play for that many frames with the runner's input; the form keeps the state.
  TFormQelGameMain& play(const std::string& input, int32_t frames) {
    backend = std::make_unique<fixtures::RunnerBackend>(fixtures::parseInputScript(input), frames);
    const std::string folder = game.gameDir().string();
    std::vector<const char*> argv{"quillmark", "--game",    folder.c_str(),
                                  "KPDRMOTA",  "HideTitle", "Window"};
    form = std::make_unique<TFormQelGameMain>(
        *backend, TGameCommandLine::Parse(static_cast<int>(argv.size()), argv.data()));
    EXPECT_TRUE(form->Run());
    return *form;
  }

  static const TQelgEventItem* eventAt(int32_t x, int32_t y) {
    for (int32_t i = 0; i < GameMap->FEvents.Count(); ++i) {
      const TQelgEventItem* event = GameMap->FEvents.ItemAt(i);
      if (event->FX == x && event->FY == y) return event;
    }
    return nullptr;
  }

  fixtures::GameBuilder game;
  fixtures::RecordingSonrel sound;
  std::unique_ptr<fixtures::RunnerBackend> backend;
  std::unique_ptr<TFormQelGameMain> form;
};

TEST_F(SampleFrameLoop, TheChestShowsOpenWhileItsMessageIsOpen) {
  // Close the welcome, walk round the fence to the chest and open it; nothing closes the message.
  play(afterTheStart("120 enter\n150 enter\n180 enter\n210 enter\n"
                     "260 right 28\n300 down 4\n320 right 60\n400 down 44\n460 left 20\n500 up 20\n"
                     "540 right 1\n560 enter\n"),
       static_cast<int32_t>(700 + kPlayFrom));
  ASSERT_EQ(GameParty->FMapId, kVillageMap);
  const TQelgEventItem* chest = eventAt(kChestX, kChestY);
  ASSERT_NE(chest, nullptr);
  EXPECT_TRUE(MessageWindow->IsVisible());
  EXPECT_EQ(chest->PageNumber(), 2);
  EXPECT_EQ(chest->FSpriteIndex, builder::kOpenChestTile);
}

}  // namespace
