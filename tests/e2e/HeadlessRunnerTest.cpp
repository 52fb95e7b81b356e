#include "tests/fixtures/HeadlessRunner.h"

#include <gtest/gtest.h>

#include "builder/DatabaseBuilder.h"
#include "tests/fixtures/RecordBytes.h"

namespace fixtures {
namespace {

using platform::Key;

TEST(HeadlessRunnerOptions, ReadsEveryOptionAndThePlayersArguments) {
  const RunOptions options = parseRunOptions(
      {"--game", "G", "--frames", "600", "--input", "in.txt", "--shot", "10:a.png", "--shot",
       "20:dir/b.png", "--state", "s.json", "--", "KPDRMOTA", "HideTitle", "--frames"});
  EXPECT_EQ(options.game, "G");
  EXPECT_EQ(options.frames, 600);
  EXPECT_EQ(options.input, std::filesystem::path("in.txt"));
  EXPECT_FALSE(options.seed);
  ASSERT_EQ(options.shots.size(), 2u);
  EXPECT_EQ(options.shots[1].frame, 20);
  EXPECT_EQ(options.shots[1].file, "dir/b.png");
  EXPECT_EQ(options.state, std::filesystem::path("s.json"));
  EXPECT_EQ(options.playerArguments,
            (std::vector<std::string>{"KPDRMOTA", "HideTitle", "--frames"}));
}

TEST(HeadlessRunnerOptions, RefusesWhatItCannotRun) {
  const std::vector<std::vector<std::string>> bad{
      {"--frames", "10"},
      {"--game", "G"},
      {"--game", "G", "--frames", "0"},
      {"--game", "G", "--frames", "ten"},
      {"--game", "G", "--frames", "10", "--random", "1", "--input", "f"},
      {"--game", "G", "--frames", "10", "--shot", "12"},
      {"--game", "G", "--frames", "10", "--shot", "x:f.png"},
      {"--game", "G", "--frames", "10", "--what", "1"},
      {"--game", "G", "--frames"},
  };
  for (const auto& arguments : bad)
    EXPECT_THROW(parseRunOptions(arguments), ERunnerUsage) << arguments.back();
}

TEST(HeadlessRunnerInput, ReadsTimedKeysWithCommentsAndHolds) {
  EXPECT_EQ(parseInputScript("# walk, then talk\n"
                             "30 right 16\r\n"
                             "\n"
                             "  50\tenter   # close the message\n"
                             "90 f12 2\n"),
            (std::vector<KeyPress>{{30, Key::Right, 16}, {50, Key::Return, 1}, {90, Key::F12, 2}}));
}

TEST(HeadlessRunnerInput, NamesTheLineAtFault) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"1 up\n2 jump\n", "input line 2: unknown key \"jump\""},
      {"up 1\n", "input line 1: unknown key \"1\""},
      {"1 up 0\n", "input line 1 wants a number of at least 1, not \"0\""},
      {"-1 up\n", "input line 1 wants a number of at least 0, not \"-1\""},
      {"5\n", "input line 1: want FRAME KEY [HOLD]"},
      {"5 up 1 2\n", "input line 1: want FRAME KEY [HOLD]"},
  };
  for (const auto& [text, message] : cases)
    EXPECT_EQ(raisedMessage([&] { parseInputScript(text); }), message) << text;
}

TEST(HeadlessRunnerInput, RandomInputRepeatsForASeedAndStaysWithinTheRun) {
  const std::vector<KeyPress> first = randomInput(7, 5000);
  EXPECT_EQ(first, randomInput(7, 5000));
  EXPECT_NE(first, randomInput(8, 5000));
  EXPECT_GT(first.size(), 100u);
  for (const KeyPress& press : first) {
    EXPECT_GE(press.hold, 1);
    EXPECT_LE(press.frame + press.hold, 5000);
  }
}

TEST(HeadlessRunnerInput, SchedulesPressesAndReleasesInTimeOrder) {
  platform::HeadlessBackend backend;
  // An early long hold and a later short one: the releases interleave.
  scheduleInput(backend, {{0, Key::Left, 60}, {6, Key::Up, 6}});
  struct : platform::EventHandler {
    void keyDown(Key, bool, bool) override {}
    void closeRequested() override {}
    void exposed() override {}
    void activeChanged(bool) override {}
  } ignore;
  std::vector<std::pair<bool, bool>> held;  // left, up at frames 0, 5, 6, 11, 12, 59, 60
  for (int64_t frame : {0, 5, 6, 11, 12, 59, 60}) {
    backend.advance(frameTime(frame) - backend.ticks());
    backend.pumpEvents(ignore);
    held.emplace_back(backend.deviceState().isDown(Key::Left),
                      backend.deviceState().isDown(Key::Up));
  }
  EXPECT_EQ(held, (std::vector<std::pair<bool, bool>>{{true, false},
                                                      {true, false},
                                                      {true, true},
                                                      {true, true},
                                                      {true, false},
                                                      {true, false},
                                                      {false, false}}));
}

TEST(HeadlessRunnerClock, CountsPlayFramesAcrossNewGamesAndLoads) {
  PlayClock clock;
  for (int32_t counter : {500, 501, 502, 502, 503}) clock.observe(counter);
  EXPECT_EQ(clock.frames(), 3);
  clock.observe(0);  // a new game
  clock.observe(1);
  EXPECT_EQ(clock.frames(), 1);
  clock.observe(9000);  // a load
  clock.observe(9001);
  clock.observe(9002);
  EXPECT_EQ(clock.frames(), 2);
}

}  // namespace
}  // namespace fixtures
