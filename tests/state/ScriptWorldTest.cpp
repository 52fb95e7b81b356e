// The world, screen, picture, movement, media and battle-event commands through the
// interpreter, on a running map with stand-ins for the scenes and the sound library.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "builder/GraphicsBuilder.h"
#include "builder/ImageWriter.h"
#include "builder/MapBuilder.h"
#include "builder/ScriptBuilder.h"
#include "data/QD_Animation.h"
#include "data/QD_ChipSet.h"
#include "data/QD_MonGroup.h"
#include "data/QD_Monster.h"
#include "data/QD_System.h"
#include "media/CaldraDraw.h"
#include "state/QGD_System.h"
#include "state/actors/QGD_Monster.h"
#include "state/script/QGD_Scripter.h"
#include "state/world/QGD_Event.h"
#include "state/world/QGD_Map.h"
#include "state/world/QGD_Party.h"
#include "state/world/QGD_Picture.h"
#include "state/world/QGD_Screen.h"
#include "state/world/QGD_Ship.h"
#include "state/world/QGD_Teleport.h"
#include "tests/fixtures/HeadlessHost.h"
#include "tests/fixtures/RecordBytes.h"
#include "tests/fixtures/ScriptRun.h"
#include "tests/state/MapWorld.h"

namespace {

using builder::Script;
using builder::ScriptLine;
using fixtures::Mark;
using fixtures::runMarks;
using testing::ElementsAre;
using testing::HasSubstr;

class ScriptWorldTest : public testing::Test {
 protected:
  ScriptWorldTest() {
    // Events 1, 2 and 3 stand side by side at (2,3), (3,3) and (4,3), and later tests count on
    // these tiles. They go into the map file before enter() so that the running map has them.
    for (int32_t i = 0; i < 3; ++i) builder::addEvent(world.file(), 2 + i, 3, "");
    world.enter(1, 1);
  }

  // Runs the lines in the foreground as the script of event 1 until it ends or is held.
  TQelgScriptData& run(std::initializer_list<ScriptLine> lines, int32_t eventId = 1) {
    GameScripter->StartScript(eventId, Script(lines));
    TQelgScriptData& frame = GameScripter->TopFrame();
    runMarks(*GameScripter);
    return frame;
  }
  // One line and the interpreter's wait afterwards.
  int32_t waitAfter(const ScriptLine& line) {
    GameScripter->StartScript(1, Script({line}));
    // A single step, so the wait is read as the command set it, before further steps can use it
    // up.
    GameScripter->Step();
    return GameScripter->FWaitFrames;
  }
  std::vector<std::string>& calls() { return world.scenes.calls; }

  fixtures::HeadlessHost host;
  maptest::MapWorld world;
};

// ---- Locations and vehicles ----

TEST_F(ScriptWorldTest, ForegroundTeleportHappensAtOnceAndLeavesTheEventsOfTheOldMap) {
  GameScripter->StartScript(2, Script({{10810, 0, {5, 6, 7}}, Mark(0, 1)}));
  GameScripter->Step();
  EXPECT_THAT(calls(), ElementsAre("RequestTeleport(5, 6, 7)", "ProcessTeleport"));
  // On another map, event 2 would be a different event or none, so the running script is cut loose
  // from its event by setting the id to 0. A teleport within the same map, as below, keeps the id
  // 2.
  EXPECT_EQ(GameScripter->TopFrame().FEventId, 0);

  calls().clear();
  GameScripter->StartScript(2, Script({{10810, 0, {maptest::kMapId, 6, 7}}}));
  GameScripter->Step();
  EXPECT_THAT(calls(), ElementsAre("RequestTeleport(1, 6, 7)", "ProcessTeleport"));
  EXPECT_EQ(GameScripter->TopFrame().FEventId, 2);
}

TEST_F(ScriptWorldTest, ParallelTeleportIsOnlyRequestedAndTheScriptGoesOn) {
  TQelgRegularScripter parallel;
  // This command takes variable numbers: 11, 12 and 13 hold map 4 and tile (8, 9). A parallel
  // script leaves the request pending instead of processing it, so the mark behind it is still
  // reached.
  parallel.StartScript(2, Script({{10830, 0, {11, 12, 13}}, Mark(0, 1)}));
  GameSystem->SetVariable(11, 4);
  GameSystem->SetVariable(12, 8);
  GameSystem->SetVariable(13, 9);
  EXPECT_THAT(runMarks(parallel, 2), ElementsAre(1));
  EXPECT_THAT(calls(), ElementsAre("RequestTeleport(4, 8, 9)"));
}

TEST_F(ScriptWorldTest, StoreLocationWritesThePartysMapAndTile) {
  run({{10820, 0, {1, 2, 3}}});
  EXPECT_EQ(GameSystem->GetVariable(1), maptest::kMapId);
  EXPECT_EQ(GameSystem->GetVariable(2), 1);
  EXPECT_EQ(GameSystem->GetVariable(3), 1);
}

TEST_F(ScriptWorldTest, VehicleLocationMovesTheVehicleOrThePartyAboardIt) {
  GameSystem->SetVariable(20, 3);
  // The first parameter is the vehicle and the second says that the rest are variable numbers.
  // Variable 20 holds 3, so map and tile all become 3. The party is not aboard, hence no teleport.
  run({{10850, 0, {1, 1, 20, 20, 20}}});  // the ship, from variables
  EXPECT_EQ(GameShip->FMapId, 3);
  EXPECT_EQ(GameShip->FX, 3);
  EXPECT_TRUE(calls().empty());

  GameParty->FVehicle = kVehicleBoat;
  // Vehicle 0 is the boat the party now rides, so the party itself is placed. The target is the
  // current map, which needs no teleport; the call list checked after the next run would show one.
  run({{10850, 0, {0, 0, maptest::kMapId, 4, 5}}});
  EXPECT_EQ(world.party.FX, 4);
  EXPECT_EQ(world.party.FY, 5);
  // To another map the party goes as by a teleport, never changing maps inside the script.
  run({{10850, 0, {0, 0, 7, 8, 9}}});
  EXPECT_THAT(calls(), ElementsAre("RequestTeleport(7, 8, 9)", "ProcessTeleport"));
  calls().clear();
  TQelgRegularScripter parallel;
  parallel.StartScript(2, Script({{10850, 0, {0, 0, 7, 8, 9}}}));
  parallel.Step();
  EXPECT_THAT(calls(), ElementsAre("RequestTeleport(7, 8, 9)"));
  // The three events are still there, because the parallel script has asked for the new map
  // without loading it.
  EXPECT_EQ(GameMap->FEvents.Count(), 3);
  // The log still holds the parallel script's one request; an unknown vehicle number must add
  // nothing to it.
  run({{10850, 0, {5, 0, 7, 8, 9}}});  // no such vehicle
  EXPECT_EQ(calls().size(), 1u);
}

TEST_F(ScriptWorldTest, EventLocationsAreSetAndSwapped) {
  GameSystem->SetVariable(30, 9);
  // The 1 after event 2 makes both coordinates come from variable 30, which holds 9. In the swap,
  // 10005 means the event that runs the script, here event 1: it goes from x 2 to x 4 and event 3
  // goes the other way.
  run({{10860, 0, {2, 1, 30, 30}}, {10870, 0, {10005, 3}}}, 1);
  EXPECT_EQ(world.event(2).FX, 9);
  EXPECT_EQ(world.event(2).FY, 9);
  EXPECT_EQ(world.event(1).FX, 4);
  EXPECT_EQ(world.event(3).FX, 2);
  EXPECT_THAT(fixtures::raisedMessage([&] {
                run({{10860, 0, {77, 0, 1, 1}}});
              }),
              HasSubstr("Invalid Event!"));
}

TEST_F(ScriptWorldTest, TerrainAndEventIdsOfATileGoIntoVariables) {
  for (size_t i = 0; i < world.chipset().FTerrain.size(); i += 2) world.chipset().FTerrain[i] = 6;
  // The leading 0 marks the tile as constant. Tile (3,3) holds event 2, while (9,9) holds no event
  // and must store 0 rather than leave the variable alone.
  run({{10910, 0, {0, 5, 5, 40}}, {10920, 0, {0, 3, 3, 41}}, {10920, 0, {0, 9, 9, 42}}});
  EXPECT_EQ(GameSystem->GetVariable(40), 6);
  EXPECT_EQ(GameSystem->GetVariable(41), 2);
  EXPECT_EQ(GameSystem->GetVariable(42), 0);
}

// ---- Screen, pictures and waits ----

TEST_F(ScriptWorldTest, EffectsLastTheirTenthsAndTheWaitFlagIdlesForThem) {
  struct Case {
    const char* name;
    ScriptLine line;
    int32_t wait;
  };
  // A tenth of a second is 6 frames, so 5 tenths wait 30 frames and 7 wait 42. A wait of no time
  // still takes 1 frame. The flag counts by its low byte: 256 has a low byte of 0 and so does not
  // wait.
  const Case cases[] = {
      {"tint", {11030, 0, {50, 60, 70, 80, 5, 1}}, 30},
      {"tint of no time", {11030, 0, {50, 60, 70, 80, 0, 1}}, 1},
      {"tint without wait", {11030, 0, {50, 60, 70, 80, 5, 0}}, 0},
      {"wait flag's low byte", {11030, 0, {50, 60, 70, 80, 5, 256}}, 0},
      {"flash", {11040, 0, {31, 0, 0, 20, 3, 1}}, 18},
      {"shake", {11050, 0, {3, 4, 2, 1}}, 12},
      {"character flash", {11320, 0, {10005, 31, 31, 31, 20, 4, 1}}, 24},
      {"wait", {11410, 0, {7}}, 42},
      {"wait of no time", {11410, 0, {0}}, 1},
      {"picture move",
       {11120, 0, {1, 0, 10, 20, 0, 100, 0, 0, 100, 100, 100, 100, 0, 0, 2, 1}},
       12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case without a wait may leave the field untouched, so the previous case's frames would be
    // read as its own.
    GameScripter->FWaitFrames = 0;
    EXPECT_EQ(waitAfter(c.line), c.wait);
  }
  EXPECT_EQ(GameScreen->FShakePower, 3);
  // 10005 stood for event 1, which ran the line; its flash has 4 tenths, or 24 frames, and no map
  // update has shortened it yet.
  EXPECT_EQ(world.event(1).FFlashFrames, 24);
}

TEST_F(ScriptWorldTest, ErasingABlackScreenOnlyHidesTheMessage) {
  GameSystem->SetTeleportEraseTransition(4);
  GameSystem->SetTeleportShowTransition(6);
  // -1 stands for the transition set in the system, 4 for erasing and 6 for showing; any other
  // number here, such as 2, is used as given.
  run({{11010, 0, {-1}}, {11020, 0, {-1}}, {11010, 0, {2}}});
  EXPECT_THAT(calls(), ElementsAre("MessageHide", "EraseScreen(4)", "MessageHide", "ShowScreen(6)",
                                   "MessageHide", "EraseScreen(2)"));
  calls().clear();
  // At brightness 0 the screen is already black, so a second erase has nothing to fade. The
  // message window is hidden all the same.
  GameDraw->FBoard->FBrightness = 0;
  run({{11010, 0, {2}}});
  EXPECT_THAT(calls(), ElementsAre("MessageHide"));
}

TEST_F(ScriptWorldTest, PanSpeedIsKeptInRangeAndTheWaitIsThePansLength) {
  for (int32_t speed : {0, 99}) {
    SCOPED_TRACE(speed);
    // The pan and the wait of the first pass must go, or the second would measure a distance left
    // over from speed 0.
    GameParty->Clear();
    GameScripter->FWaitFrames = 0;
    const int32_t wait = waitAfter({11060, 0, {2, 1, 2, speed, 1}});
    // Speeds run from 1 to 6: 0 is raised to 1 and 99 is lowered to 6 before the table is read.
    EXPECT_EQ(GameParty->FPanSpeed, PanSpeedTable(speed == 0 ? 1 : 6));
    EXPECT_EQ(wait, GameParty->GetPanFramesLeft());
    EXPECT_GT(wait, 0);
  }
  // With 0 as the first parameter the camera is held in place, with 1 it follows the party again;
  // no pan is involved.
  run({{11060, 0, {0}}});
  EXPECT_EQ(GameParty->FCameraFollows, 0);
  run({{11060, 0, {1}}});
  EXPECT_EQ(GameParty->FCameraFollows, 1);
}

TEST_F(ScriptWorldTest, PicturePositionComesFromConstantsOrVariables) {
  // Showing a picture loads its file, so a small image has to exist under the name the command
  // uses.
  world.game.writeFile("Picture\\Pic.png", builder::encodePng(builder::makeNoisePicture(8, 8)));
  GameSystem->SetVariable(50, 33);
  GameSystem->SetVariable(51, 44);
  // The 1 after picture number 3 makes 50 and 51 variable numbers, giving the position (33, 44)
  // instead of (50, 51).
  run({{11110, 0, {3, 1, 50, 51, 0, 100, 0, 1, 100, 100, 100, 100, 0, 0}, "Pic"}});
  TQelgPictureItem& picture = GamePicture->GetItem(3);
  EXPECT_EQ(picture.FX, 33);
  EXPECT_EQ(picture.FY, 44);
  run({{11130, 0, {3}}});
  // Number 21 is out of range and raises. The wording is left open: it is enough that there is a
  // message.
  EXPECT_THAT(fixtures::raisedMessage([&] { run({{11130, 0, {21}}}); }), testing::Not(""));
}

TEST_F(ScriptWorldTest, AnimationsPlayOnTheirTargetAndWaitTwiceTheirFrames) {
  TQelAnimationItem& animation = *DbAnimation->GetOrAdd(4);
  // The record may come with patterns of its own, so it is emptied first. Seven patterns then give
  // 7 * 2 = 14 frames, and animation 5, left with none, gives no wait even with its wait flag set.
  animation.FPatterns.Clear();
  for (int32_t k = 1; k <= 7; ++k) animation.FPatterns.GetOrAdd(k);
  DbAnimation->GetOrAdd(5)->FPatterns.Clear();
  EXPECT_EQ(waitAfter({11210, 0, {4, 10005, 1, 0}}), 14);
  EXPECT_TRUE(GameScreen->FAnimationPlaying);
  EXPECT_EQ(GameScreen->FAnimationId, 4);
  GameScripter->FWaitFrames = 0;
  EXPECT_EQ(waitAfter({11210, 0, {5, 10001, 1, 0}}), 0);
  EXPECT_THAT(fixtures::raisedMessage([&] {
                // The wait flag is 0 here, so the error comes from looking up target 55 and not
                // from working out a wait.
                run({{11210, 0, {4, 55, 0, 0}}});
              }),
              HasSubstr("Invalid Event!"));
}

TEST_F(ScriptWorldTest, WeatherHeroTransparencyAndTileSetGoToTheirOwners) {
  // The tile set command loads the new set's image, so record 2 must name one that exists.
  DbChipSet->GetOrAdd(2)->FImageName = builder::kBuilderChipSet;
  // The hero command reads the other way round from its flag: 0 hides the party and 1 shows it.
  run({{11070, 0, {TQelgScreen::kWeatherSnow, 1}}, {11310, 0, {0}}, {11710, 0, {2}}});
  EXPECT_EQ(GameScreen->FWeather, TQelgScreen::kWeatherSnow);
  EXPECT_TRUE(world.party.FHidden);
  EXPECT_EQ(GameMap->GetChipsetId(), 2);
  run({{11310, 0, {1}}});
  EXPECT_FALSE(world.party.FHidden);
}

// ---- Movement ----

TEST_F(ScriptWorldTest, MoveRouteTakesTheLowBytesAndGoesToThePartyForItsVehicle) {
  // Event 2 gets frequency 3 and two flags, and the route starts at the fifth parameter. Route
  // codes are the low bytes, so 0x101 and 0x102 become 1 and 2, giving two commands.
  run({{11330, 0, {2, 3, 0, 1, 0x101, 0x102}}});
  ASSERT_TRUE(world.event(2).FCustomRoute);
  EXPECT_EQ(world.event(2).FMoveRoute.CommandCount(), 2);
  EXPECT_EQ(world.event(2).FMoveRoute.CommandAt(1)->FCode, 2);
  EXPECT_EQ(world.event(2).FFrequency, 3);

  GameParty->FVehicle = kVehicleAirship;
  GameAirship->FMapId = maptest::kMapId;
  // 10004 names the airship. Since the party is flying it, the route must move the party, and the
  // airship gets none of its own.
  run({{11330, 0, {10004, 3, 0, 1, 1}}});
  EXPECT_TRUE(world.party.FCustomRoute);
  EXPECT_FALSE(GameAirship->FCustomRoute);

  run({{11350, 0}, {11340, 0}});
  EXPECT_FALSE(world.event(2).HasForcedRoute());
  EXPECT_FALSE(world.party.HasForcedRoute());
}

// ---- Music, sounds, movie and key input ----

TEST_F(ScriptWorldTest, SoundOffStopsEverySound) {
  world.sound.clear();
  // "(OFF)" is not looked up as a sound file; in place of a name it asks for silence, so no play
  // call may appear in the log.
  run({{11550, 0, {80, 100, 50}, "(OFF)"}});
  EXPECT_THAT(world.sound.commands(), ElementsAre("SonrelStopSound()"));
}

TEST_F(ScriptWorldTest, MemorizedMusicPlaysAgainWithoutItsFadeIn) {
  // "Town" is memorized before "Cave" replaces it. The replay must bring back its volume of 90 but
  // not the fade-in of 1500, which would delay music that is being resumed.
  run({{11510, 0, {1500, 90, 100, 50}, "Town"}, {11530, 0}, {11510, 0, {0, 100, 100, 50}, "Cave"}});
  EXPECT_EQ(GameSystem->FMemorizedMusic.FName, "Town");
  run({{11540, 0}});
  EXPECT_EQ(GameSystem->FCurrentMusic.FName, "Town");
  EXPECT_EQ(GameSystem->FCurrentMusic.FFadeIn, 0);
  EXPECT_EQ(GameSystem->FCurrentMusic.FVolume, 90);
}

class MovieTest : public ScriptWorldTest {
 protected:
  // The calls to the sound library and the movie player, in order.
  std::vector<std::string> movieCalls() {
    std::vector<std::string> seen;
    for (const std::string& call : world.sound.commands()) {
      // Names are matched as prefixes because the log entries carry arguments. A name is dropped
      // only when it equals the one just noted, so a call that returns later in the sequence is
      // still seen.
      for (const char* name : {"SonrelFadeOutMusic", "SonrelTermWave", "SonrelInitWave",
                               "SonrelReserveSound", "SonrelPlayMusic"}) {
        // The system sounds are reserved one by one; one entry stands for them.
        if (call.rfind(name, 0) == 0 && (seen.empty() || seen.back() != name)) seen.push_back(name);
      }
    }
    return seen;
  }
  void playMusic(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The extension is .wav whatever the bytes are, so the tests choose the kind of music through
    // the header in the file.
    world.game.writeFile("Music\\" + name + ".wav", bytes);
    run({{11510, 0, {0, 100, 100, 50}, name}});
    // Starting the music logs calls too; they are dropped so that movieCalls() shows the movie
    // alone.
    world.sound.clear();
  }
  const ScriptLine movie{11560, 0, {0, 10, 20, 160, 120}, "Intro"};
};

TEST_F(MovieTest, WaveMusicIsStoppedAroundTheMovieAndRestartedAfterIt) {
  playMusic("Theme", {'R', 'I', 'F', 'F'});
  run({movie});
  EXPECT_THAT(calls(), testing::Contains(HasSubstr("PlayMovie(")));
  EXPECT_THAT(calls().back(), HasSubstr(" 10 20 160 120)"));
  // Wave music and the sound output are shut down for the movie. Afterwards the output is opened
  // again, the system sounds are reserved anew, and the music can start last, once there is an
  // output to play on.
  EXPECT_THAT(movieCalls(), ElementsAre("SonrelFadeOutMusic", "SonrelTermWave", "SonrelInitWave",
                                        "SonrelReserveSound", "SonrelPlayMusic"));
  EXPECT_FALSE(GameSystem->FMusicStopped);
}

TEST_F(MovieTest, MusicTheMovieDidNotStopIsNotRestarted) {
  // "MThd" is the header of a MIDI file. Such music does not use the wave output, so it is neither
  // faded out nor started again.
  playMusic("Theme", {'M', 'T', 'h', 'd'});
  run({movie});
  EXPECT_THAT(movieCalls(), ElementsAre("SonrelTermWave", "SonrelInitWave", "SonrelReserveSound"));

  playMusic("Wave", {'R', 'I', 'F', 'F'});
  // This wave music was already stopped by the script. The movie must not bring it back, so the
  // stopped flag has to survive.
  run({{11520, 0, {500}}});
  // The fade-out command logs the very call whose absence is checked next.
  world.sound.clear();
  run({movie});
  EXPECT_THAT(movieCalls(), ElementsAre("SonrelTermWave", "SonrelInitWave", "SonrelReserveSound"));
  EXPECT_TRUE(GameSystem->FMusicStopped);
}

TEST_F(MovieTest, AMovieNotPlayedOrFailingRestoresTheSoundButNotTheMusic) {
  playMusic("Theme", {'R', 'I', 'F', 'F'});
  world.scenes.moviePlays = false;
  run({movie});
  EXPECT_THAT(movieCalls(), ElementsAre("SonrelFadeOutMusic", "SonrelTermWave", "SonrelInitWave",
                                        "SonrelReserveSound"));

  // The run before left the music stopped. Fresh wave music is needed for the movie to have
  // something to stop again.
  playMusic("Other", {'R', 'I', 'F', 'F'});
  world.scenes.movieError = "bad movie";
  // The error passes through unchanged, but the wave output must be reopened on the way out, or
  // the game would stay silent after a failed movie.
  EXPECT_EQ(fixtures::raisedMessage([&] { run({movie}); }), "bad movie");
  EXPECT_THAT(movieCalls(), ElementsAre("SonrelFadeOutMusic", "SonrelTermWave", "SonrelInitWave",
                                        "SonrelReserveSound"));
}

TEST_F(ScriptWorldTest, KeyInputWithoutWaitStoresTheKeysHeldNow) {
  // The second parameter is the wait flag. Without it the command stores its answer at once, 0
  // when no key is held, and the script is not stopped.
  run({{11610, 0, {60, 0, 1, 1, 1}}});
  EXPECT_EQ(GameSystem->GetVariable(60), 0);
  EXPECT_FALSE(GameScripter->FKeyInputWait);
  // With the wait flag set the script is held at this line, so the mark is not reached. The last
  // three parameters choose the accepted keys: directions yes, decision no, cancel yes.
  GameScripter->StartScript(1, Script({{11610, 0, {61, 1, 1, 0, 1}}, Mark(0, 1)}));
  EXPECT_THAT(runMarks(*GameScripter), ElementsAre());
  EXPECT_TRUE(GameScripter->FKeyInputWait);
  EXPECT_EQ(GameScripter->FKeyInputVariable, 61);
  EXPECT_TRUE(GameScripter->FKeyAcceptDirections);
  EXPECT_FALSE(GameScripter->FKeyAcceptDecision);
  EXPECT_TRUE(GameScripter->FKeyAcceptCancel);
}

// ---- Map settings, targets and access ----

TEST_F(ScriptWorldTest, PanoramaSettingsComeBeforeTheNameThatReloadsIt) {
  // Entering the map may have loaded a panorama already; with the log empty, a reload must come
  // from the command.
  world.panorama.calls.clear();
  run({{11720, 0, {1, 0, 1, 5, 0, 0}, "Sky"}});
  EXPECT_EQ(GameMap->GetPanoramaName(), "Sky");
  EXPECT_TRUE(GameMap->GetPanoramaHLoop());
  EXPECT_TRUE(GameMap->GetPanoramaHAutoScroll());
  EXPECT_EQ(GameMap->GetPanoramaHSpeed(), 5);
  EXPECT_THAT(world.panorama.calls, testing::Contains("Reload"));
}

TEST_F(ScriptWorldTest, MapSettingsAndAccessFlagsAreSet) {
  run({{11740, 0, {40}},
       {11750, 0, {0, 0, 3}},
       {11820, 0, {0}},
       {11840, 0, {0}},
       {11930, 0, {0}},
       {11960, 0, {0}},
       {11830, 0, {4, 5, 6, 1, 7}}});
  EXPECT_EQ(GameMap->GetEncounterSteps(), 40);
  EXPECT_EQ(GameMap->GetLowerTile(0, 0), GameMap->GetLowerTile(5, 5));
  EXPECT_FALSE(GameSystem->FTeleportAllowed);
  EXPECT_FALSE(GameSystem->FEscapeAllowed);
  EXPECT_FALSE(GameSystem->FSaveAllowed);
  EXPECT_FALSE(GameSystem->FMenuAllowed);
  // The escape line reads map 4, tile (5, 6), a switch flag of 1 and switch 7.
  const TQelgTeleportItem& escape = GameTeleport->GetEscapeTarget();
  EXPECT_EQ(escape.FMapId, 4);
  EXPECT_EQ(escape.FTileY, 6);
  EXPECT_EQ(escape.FSwitchId, 7);
}

TEST_F(ScriptWorldTest, TeleportTargetsAreAddedAndRemovedButNeverForMapZero) {
  // A leading 0 adds a target and a leading 1 removes one. The escape target shares the list at
  // index 0, so adding map 3 makes a count of 2. The entry for map 0 is ignored and must not write
  // its 9 into the escape target.
  run({{11810, 0, {0, 3, 4, 5, 0, 0}}, {11810, 0, {0, 0, 9, 9, 0, 0}}});
  EXPECT_EQ(GameTeleport->Count(), 2);
  EXPECT_EQ(GameTeleport->GetById(3).FTileX, 4);
  EXPECT_EQ(GameTeleport->GetEscapeTarget().FTileX, 0);
  // Removing map 0 must leave the escape target in the list; removing map 3 then brings the count
  // down to 1.
  run({{11810, 0, {1, 0}}, {11810, 0, {1, 3}}});
  EXPECT_EQ(GameTeleport->Count(), 1);
  EXPECT_EQ(&GameTeleport->GetEscapeTarget(), &GameTeleport->GetByIndex(0));
}

// ---- Battle events ----

class BattleEventTest : public ScriptWorldTest {
 protected:
  BattleEventTest() {
    // The monster and group records must be complete before SetupTroop builds the troop from them.
    TQelMonsterItem& monster = *DbMonster->GetOrAdd(1);
    monster.FMaxHp = 50;
    monster.FMaxMp = 20;
    TQelMonGroupItem& group = *DbMonGroup->GetOrAdd(1);
    group.FMonsters.GetOrAdd(1)->FMonster = 1;
    group.FMonsters.GetOrAdd(2)->FMonster = 1;
    // ItemAt counts from 0, so this hides the second monster, the one GetMember(1) returns.
    group.FMonsters.ItemAt(1)->FHidden = 1;
    GameMonster->SetupTroop(1);
    DbSystem->FSounds[10]->FName = "Defeated";
    world.sound.clear();
  }
  int32_t defeatSounds() {
    int32_t n = 0;
    for (const std::string& call : world.sound.commands()) n += call.find("Defeated") != call.npos;
    return n;
  }
};

TEST_F(BattleEventTest, DamageToNoHpPlaysTheDefeatSoundOnce) {
  TQelgMonsterItem& monster = GameMonster->GetMember(0);
  GameSystem->SetVariable(5, 30);
  // Operation 1 subtracts, and the next 1 takes the amount from variable 5: 50 - 30 = 20.
  run({{13110, 0, {0, 1, 1, 5, 0}}});
  EXPECT_EQ(monster.FHp, 20);
  // Operation 0 adds, so 20 becomes 30; operation 2 is unknown and changes nothing.
  run({{13110, 0, {0, 0, 0, 10}}, {13110, 0, {0, 2, 0, 10}}});
  EXPECT_EQ(monster.FHp, 30);
  EXPECT_EQ(defeatSounds(), 0);
  // 99 is more than the 30 left, and the final 1 lets the loss be fatal, so HP stop at 0. The
  // second hit finds the monster already down and must not sound again.
  run({{13110, 0, {0, 1, 0, 99, 1}}, {13110, 0, {0, 1, 0, 99, 1}}});
  EXPECT_EQ(monster.FHp, 0);
  EXPECT_EQ(defeatSounds(), 1);
  run({{13120, 0, {0, 1, 0, 5}}, {13130, 0, {0, 0, 1}}});
  EXPECT_EQ(monster.FMp, 15);
  EXPECT_THAT(fixtures::raisedMessage([&] {
                run({{13110, 0, {7, 0, 0, 1}}});
              }),
              HasSubstr("Invalid Monster Chara"));
}

TEST_F(BattleEventTest, HiddenMonsterAppearsAndBackdropAndEndGoToTheBattle) {
  EXPECT_FALSE(GameMonster->GetMember(1).FPresent);
  run({{13150, 0, {1}}, {13210, 0, {}, "Forest"}, {13410, 0}});
  EXPECT_TRUE(GameMonster->GetMember(1).FPresent);
  EXPECT_THAT(calls(), ElementsAre("SetBattleBackdrop(Forest)", "AbortBattle"));
}

TEST_F(BattleEventTest, BattleBranchRunsItsBlockOrItsElse) {
  GameSystem->SetSwitch(3, 1);
  GameSystem->SetVariable(4, 10);
  GameSystem->SetVariable(5, 10);
  struct Case {
    std::vector<int32_t> params;
    bool holds;
  };
  // Kind 0 tests a switch: 3 is on, so asking for on (0) holds and for off (1) fails. Kind 1
  // compares variable 4, which is 10, with a constant or, after a 1, a variable. Comparison 0
  // holds for 10 and 10, comparison 5 fails for equal values, and 4 holds because 10 is below 11.
  // The unknown comparison 9 and the unknown kind 9 both count as not met.
  const Case cases[] = {
      {{0, 3, 0}, true},        {{0, 3, 1}, false},       {{1, 4, 0, 10, 0}, true},
      {{1, 4, 1, 5, 5}, false}, {{1, 4, 0, 11, 4}, true}, {{1, 4, 0, 10, 9}, false},
      {{3, 0}, true},           {{9, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.params));
    // 23310 opens the else block and 23311 closes the branch. Mark 3 stands behind both at indent
    // 0, so it shows that the script leaves either block in the right place without running the
    // other.
    GameScripter->StartScript(1, Script({{13310, 0, c.params},
                                         Mark(1, 1),
                                         {fixtures::kBlockEndCode, 1},
                                         {23310, 0},
                                         Mark(1, 2),
                                         {fixtures::kBlockEndCode, 1},
                                         {23311, 0},
                                         Mark(0, 3)}));
    EXPECT_THAT(runMarks(*GameScripter), ElementsAre(c.holds ? 1 : 2, 3));
  }
}

}  // namespace
