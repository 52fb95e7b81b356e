/*
 * Checks the headless runner from its text inputs to its frame loop. The command line and the key
 * script are parsed on their own first, with the refusals and messages they must give, and random
 * input is checked for repeating and for staying in bounds. RunnerFrames then gives a list of key
 * presses to a RunnerBackend, runs the draw device and the input on it, and returns what the input
 * reported, indexed by frame, so the results can be held against the press list. The last test
 * feeds PlayClock its counter values by hand and needs no backend.
 */
#include "tests/fixtures/HeadlessRunner.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include "builder/DatabaseBuilder.h"
#include "media/CaldraDraw.h"
#include "media/InputButtons.h"
#include "media/MultiInput.h"
#include "tests/fixtures/HeadlessHost.h"
#include "tests/fixtures/RecordBytes.h"

namespace fixtures {
namespace {

using platform::Key;

TEST(HeadlessRunnerOptions, ReadsEveryOptionAndThePlayersArguments) {
  const RunOptions options = parseRunOptions(
      {"--game",  "G",        "--frames",   "600",           "--input",    "in.txt",
       "--shot",  "10:a.png", "--shot",     "20:dir/b.png",  "--seed",     "77",
       "--state", "s.json",   "--state-at", "599:late.json", "--state-at", "1:first.json",
       "--",      "KPDRMOTA", "HideTitle",  "--frames"});
  EXPECT_EQ(options.game, "G");
  EXPECT_EQ(options.frames, 600);
  EXPECT_EQ(options.input, std::filesystem::path("in.txt"));
  // --seed fills gameSeed and must leave seed empty, since the two are separate settings.
  EXPECT_FALSE(options.seed);
  EXPECT_EQ(options.gameSeed, 77u);
  ASSERT_EQ(options.shots.size(), 2u);
  EXPECT_EQ(options.shots[1].frame, 20);
  EXPECT_EQ(options.shots[1].file, "dir/b.png");
  EXPECT_EQ(options.state, std::filesystem::path("s.json"));
  // The list keeps the order of the command line: 599 stays ahead of 1.
  ASSERT_EQ(options.states.size(), 2u);
  EXPECT_EQ(options.states[0].frame, 599);
  EXPECT_EQ(options.states[0].file, "late.json");
  EXPECT_EQ(options.states[1].frame, 1);
  // After "--" nothing is read as a runner option, so this second "--frames", which has no value,
  // is passed on instead of refused.
  EXPECT_EQ(options.playerArguments,
            (std::vector<std::string>{"KPDRMOTA", "HideTitle", "--frames"}));
}

TEST(HeadlessRunnerOptions, RefusesWhatItCannotRun) {
  // Each row is a whole command line, labelled by its last word when it fails. In a run of 10
  // frames --state-at may name 1 to 9, just as 599 of 600 is accepted above.
  const std::vector<std::vector<std::string>> bad{
      {"--frames", "10"},
      {"--game", "G"},
      {"--game", "G", "--frames", "0"},
      {"--game", "G", "--frames", "ten"},
      {"--game", "G", "--frames", "10", "--random", "1", "--input", "f"},
      {"--game", "G", "--frames", "10", "--shot", "12"},
      {"--game", "G", "--frames", "10", "--shot", "x:f.png"},
      {"--game", "G", "--frames", "10", "--what", "1"},
      {"--game", "G", "--frames", "10", "--seed", "-3"},
      {"--game", "G", "--frames"},
      // The state is there once the game has started, and the end is --state's.
      {"--game", "G", "--frames", "10", "--state-at", "0:s.json"},
      {"--game", "G", "--frames", "10", "--state-at", "10:s.json"},
      {"--game", "G", "--frames", "10", "--state-at", "5"},
  };
  for (const auto& arguments : bad)
    EXPECT_THROW(parseRunOptions(arguments), ERunnerUsage) << arguments.back();
}

TEST(HeadlessRunnerInput, ReadsTimedKeysWithCommentsAndHolds) {
  // A hold left out means 1. F12 from 90 with hold 2 is down in frames 90 and 91 and up in 92, so
  // 93 is the earliest it may go down again.
  EXPECT_EQ(parseInputScript("# walk, then talk\n"
                             "30 right 16\r\n"
                             "\n"
                             "  50\tenter   # close the message\n"
                             "90 f12 2\n"
                             "93 f12  # let go for frame 92\n"),
            (std::vector<KeyPress>{
                {30, Key::Right, 16}, {50, Key::Return, 1}, {90, Key::F12, 2}, {93, Key::F12, 1}}));
}

TEST(HeadlessRunnerInput, NamesTheLineAtFault) {
  // "1 up" lets go at frame 2, so a press at 2 leaves no free frame between them. The clash is
  // found even when the lines are out of frame order: z from 1 for 20 frames covers frame 9. The
  // last two rows hold the largest int64_t, where frame plus hold would overflow, and must end in
  // a message.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"1 up\n2 jump\n", "input line 2: unknown key \"jump\""},
      {"up 1\n", "input line 1: unknown key \"1\""},
      {"1 up 0\n", "input line 1 wants a number of at least 1, not \"0\""},
      {"-1 up\n", "input line 1 wants a number of at least 0, not \"-1\""},
      {"5\n", "input line 1: want FRAME KEY [HOLD]"},
      {"5 up 1 2\n", "input line 1: want FRAME KEY [HOLD]"},
      {"1 up\n2 up\n", "input line 2: up is pressed again before line 1 has let it go for a frame"},
      {"9 z\n1 z 20\n", "input line 2: z is pressed again before line 1 has let it go for a frame"},
      {"9223372036854775807 up 9\n",
       "input line 1: the press lasts past the last frame a run can count"},
      {"1 up 9223372036854775807\n",
       "input line 1: the press lasts past the last frame a run can count"},
  };
  for (const auto& entry : cases)
    EXPECT_EQ(raisedMessage([&] { parseInputScript(entry.first); }), entry.second) << entry.first;
}

TEST(HeadlessRunnerInput, RandomInputRepeatsForASeedAndStaysWithinTheRun) {
  const std::vector<KeyPress> first = randomInput(7, 5000);
  EXPECT_EQ(first, randomInput(7, 5000));
  EXPECT_NE(first, randomInput(8, 5000));
  // With few presses the loop below would pass having checked next to nothing.
  EXPECT_GT(first.size(), 100u);
  std::map<Key, int64_t> free;  // the first frame each key is let go
  for (const KeyPress& press : first) {
    EXPECT_GE(press.hold, 1);
    EXPECT_LE(press.frame + press.hold, 5000);
    if (free.count(press.key)) {
      // Strictly greater, because the key must be up for one whole frame: let go at 92, it may go
      // down again at 93.
      EXPECT_GT(press.frame, free[press.key]) << press.frame;
    }
    free[press.key] = press.frame + press.hold;
  }
}

// The device and the input on the runner's backend, stepped as the game steps: a frame wait,
// then a look at the input.
class RunnerFrames {
 public:
  // runner is bound to the backend before made_ is moved into host. Afterwards made_ is null,
  // while runner still refers to the same object.
  RunnerFrames(const std::vector<KeyPress>& presses, int64_t frames)
      : made_(std::make_unique<RunnerBackend>(presses, frames)),
        runner(*made_),
        host(smWindow, std::move(made_)) {}

  // Runs the frames up to the close (or to `last`); answers what each frame's look saw.
  std::vector<std::pair<InputButtons, InputButtons>> looks(int64_t last,
                                                           std::function<void()> each = {}) {
    // This entry makes an index into seen equal to the frame number.
    std::vector<std::pair<InputButtons, InputButtons>> seen{{0, 0}};  // frame 0 looks at none
    try {
      while (runner.frame() < last) {
        // The callback runs before the wait, so it acts in the frame before the one looked at
        // next.
        if (each) each();
        host.draw.WaitFrame();
        host.input->Update();
        seen.emplace_back(host.input->FPressed, host.input->FHeld);
      }
    } catch (const ECaldraDrawAbort&) {
      // The abort skips the rest of the step, so the closing frame adds no entry to seen.
      closed = true;
    }
    return seen;
  }

 private:
  // Keep this declared before runner and host: members are initialised in declaration order, and
  // both are made from it.
  std::unique_ptr<RunnerBackend> made_;

 public:
  RunnerBackend& runner;
  HeadlessHost host;
  bool closed = false;
};

TEST(HeadlessRunnerFrames, EachFramesPressesReachTheGamesNextLookAtTheInput) {
  // A long hold with a short one inside it; one-frame taps of one key a free frame apart.
  RunnerFrames run({{2, Key::Left, 8}, {4, Key::Up, 2}, {12, Key::Z, 1}, {14, Key::Z, 1}}, 100);
  const auto seen = run.looks(16);
  // Each pair is what was newly pressed, then what is held. Left from 2 for 8 frames is held
  // through 9 and gone at 10; Up adds itself at 4 and 5 without making Left count as pressed
  // again.
  const std::vector<std::pair<InputButtons, InputButtons>> expected{
      {0, 0},
      {0, 0},
      {kButtonLeft, kButtonLeft},
      {0, kButtonLeft},
      {kButtonUp, kButtonLeft | kButtonUp},
      {0, kButtonLeft | kButtonUp},
      {0, kButtonLeft},
      {0, kButtonLeft},
      {0, kButtonLeft},
      {0, kButtonLeft},
      {0, 0},
      {0, 0},
      {kButtonDecision, kButtonDecision},
      {0, 0},
      {kButtonDecision, kButtonDecision},
      {0, 0},
      {0, 0},
  };
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t frame = 0; frame < expected.size(); ++frame)
    EXPECT_EQ(seen[frame], expected[frame]) << "frame " << frame;
}

TEST(HeadlessRunnerFrames, AOneFramePressIsNeverLostNotEvenWhenTheClockCutsItsFrameShort) {
  // The clock restarts its schedule (as when music starts) before each of these frames, which
  // then last a millisecond: shorter than an input sample.
  for (int64_t restart = 10; restart < 20; ++restart) {
    RunnerFrames run({{restart + 1, Key::Z, 1}, {restart + 3, Key::Z, 1}}, 100);
    const auto seen = run.looks(restart + 8, [&] {
      // Resetting while the frame is still restart shortens the wait that leads to restart + 1,
      // the frame of the first press.
      if (run.runner.frame() == restart) run.host.draw.ResetTiming();
    });
    std::vector<size_t> pressed;
    for (size_t frame = 0; frame < seen.size(); ++frame)
      if (seen[frame].first & kButtonDecision) pressed.push_back(frame);
    // The cut frame hands its press on to the next one at the latest.
    ASSERT_EQ(pressed.size(), 2u) << "restart before frame " << restart + 1;
    // The subtraction is unsigned, so a press seen too early wraps to a huge number and fails too.
    // For restart 10 the press may show at 11 or 12, while the second must show at exactly 13.
    EXPECT_LE(pressed[0] - (restart + 1), 1u) << restart;
    EXPECT_EQ(pressed[1], size_t(restart + 3)) << restart;
  }
}

TEST(HeadlessRunnerFrames, TheWindowClosesBeforeTheLastFrameSoItsPressesAreNeverMade) {
  RunnerFrames run({{9, Key::Left, 1}, {10, Key::Up, 1}}, 10);
  std::vector<int64_t> pictures;
  run.runner.onPresent = [&](const platform::HeadlessBackend::Presented&) {
    pictures.push_back(run.runner.frame());
  };
  // The limit of 1000 is far past the run's 10 frames, so it is the close that ends the loop. The
  // picture is shown before each wait, which gives frame 0 one as well.
  const auto seen = run.looks(1000, [&] { run.host.draw.Present(); });
  EXPECT_TRUE(run.closed);
  ASSERT_EQ(seen.size(), 10u) << "frames 0 to 9";
  EXPECT_EQ(seen[9].first, kButtonLeft);
  EXPECT_FALSE(run.runner.isKeyDown(Key::Up));
  // The closing game clears the screen and shows it once more before it is gone.
  run.runner.present(run.host.draw.FBoard->Bits(), platform::kBoardWidth, {0, 0, 320, 240});
  EXPECT_EQ(pictures, (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}))
      << "a picture after the close is no frame's";
}

TEST(HeadlessRunnerClock, CountsPlayFramesAcrossNewGamesAndLoads) {
  PlayClock clock;
  // The first value only sets the base and the repeated 502 adds nothing, so 501, 502 and 503 make
  // 3.
  for (int32_t counter : {500, 501, 502, 502, 503}) clock.observe(counter);
  EXPECT_EQ(clock.frames(), 3);
  clock.observe(0);  // a new game
  clock.observe(1);
  EXPECT_EQ(clock.frames(), 1);
  // A jump starts the count again from zero, forwards as well as backwards, so just 9001 and 9002
  // are counted.
  clock.observe(9000);  // a load
  clock.observe(9001);
  clock.observe(9002);
  EXPECT_EQ(clock.frames(), 2);
}

}  // namespace
}  // namespace fixtures
