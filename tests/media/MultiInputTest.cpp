/*
 * Drives the game's input sampler through a headless host with a simulated clock, checking the
 * pressed, held, repeated and direction words after each poll. Key, stick and activation events
 * are queued with their times first; a poll then moves the clock on, delivers the events and
 * updates the input. Sampling runs on its own grid of 10, so a result depends on which sample
 * times an event spans as well as on the poll that reads it. Repeat timing, by contrast, is
 * counted in polls.
 */
#include "media/MultiInput.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "tests/fixtures/HeadlessHost.h"

namespace {

using fixtures::HeadlessHost;
using platform::Key;

// The game polls at time: the clock gets there, the events are pumped, then the update.
void pollAt(HeadlessHost& host, uint32_t time) {
  // The time passed in is absolute while advance takes a step, so the calls within one test must
  // use times that do not go back.
  host.backend.advance(time - host.backend.ticks());
  host.draw.ProcessMessages();
  host.input->Update();
}

// The sampler was made at 0, so the devices are sampled at 0, 10, 20 ...
TEST(MultiInput, TapsCountByTheSamplesTheyAreHeldAt) {
  struct Case {
    const char* name;
    // A tap from 12 to 18 falls between the samples at 10 and 20 and is lost. One from 12 to 25 is
    // seen at 20 and gone at 30, so the poll at 30 reports it as pressed but no longer held.
    // Pressed gathers what the samples since the last poll saw; held is the state at the latest
    // sample.
    std::vector<std::pair<uint32_t, bool>> space;  // time, down
    std::vector<uint32_t> polls;
    std::vector<InputButtons> pressed;
    std::vector<InputButtons> held;
  };
  const std::vector<Case> cases = {
      {"between two samples", {{12, true}, {18, false}}, {30}, {0}, {0}},
      {"held at one sample", {{12, true}, {25, false}}, {30, 47}, {kButtonDecision, 0}, {0, 0}},
      {"held over frames",
       {{12, true}, {100, false}},
       {30, 47, 64, 110},
       {kButtonDecision, 0, 0, 0},
       {kButtonDecision, kButtonDecision, kButtonDecision, 0}},
      {"down at a sample's time", {{20, true}, {21, false}}, {30}, {kButtonDecision}, {0}},
      {"two taps in one frame",
       {{12, true}, {25, false}, {31, true}, {45, false}},
       {50},
       {kButtonDecision},
       {0}},
      {"two taps in two frames",
       {{12, true}, {25, false}, {31, true}, {45, false}},
       {30, 50},
       {kButtonDecision, kButtonDecision},
       {0, 0}},
  };
  for (const Case& c : cases) {
    HeadlessHost host;
    for (const auto& [time, down] : c.space) {
      // The whole script is queued before the first poll; an event takes effect once the clock
      // reaches its time.
      down ? host.backend.press(time, Key::Space) : host.backend.release(time, Key::Space);
    }
    for (size_t i = 0; i < c.polls.size(); ++i) {
      pollAt(host, c.polls[i]);
      EXPECT_EQ(host.input->FPressed, c.pressed[i]) << c.name << ", poll " << i;
      EXPECT_EQ(host.input->FHeld, c.held[i]) << c.name << ", poll " << i;
    }
  }
}

// The press at 5 is sampled at 10 and reported by poll 1 at time 17. The count then runs in polls:
// a gap of 23 to poll 24, at time 408, then steps of 4.
TEST(MultiInput, AHeldButtonRepeatsAtItsPressThenAtThe24thAndEveryFourthPoll) {
  HeadlessHost host;
  host.backend.press(5, Key::Z);
  std::vector<int> repeats;
  for (int poll = 1; poll <= 40; ++poll) {
    pollAt(host, 17u * poll);
    if (host.input->FRepeated == kButtonDecision) repeats.push_back(poll);
    EXPECT_TRUE(host.input->FRepeated == 0 || host.input->FRepeated == kButtonDecision);
  }
  EXPECT_EQ(repeats, (std::vector<int>{1, 24, 28, 32, 36, 40}));
}

// The release at 20 is seen by poll 2. Watching up to poll 30 covers polls 24 and 28, where
// repeats would come if the count had gone on. The new press at 520 falls on a sample, so the poll
// at 527 reports it at once.
TEST(MultiInput, ReleasingTheRepeatButtonStopsItAndANewPressMovesIt) {
  HeadlessHost host;
  host.backend.press(5, Key::Space);
  pollAt(host, 17);
  EXPECT_EQ(host.input->FRepeated, kButtonDecision);
  host.backend.release(20, Key::Space);
  for (int poll = 2; poll <= 30; ++poll) {
    pollAt(host, 17u * poll);
    EXPECT_EQ(host.input->FRepeated, 0) << poll;
  }
  host.backend.press(520, Key::Down);
  pollAt(host, 527);
  EXPECT_EQ(host.input->FRepeated, kButtonDown);
}

// Times 5 and 7 both come before the sample at 10, so neither button is first. Pressed carries
// both bits, but repeat follows a single button, and cancel has the higher bit of the two.
TEST(MultiInput, ButtonsPressedAtOneSampleRepeatTheHighestBit) {
  HeadlessHost host;
  host.backend.press(5, Key::Space);
  host.backend.press(7, Key::Escape);
  pollAt(host, 17);
  EXPECT_EQ(host.input->FPressed, kButtonDecision | kButtonCancel);
  EXPECT_EQ(host.input->FRepeated, kButtonCancel);
}

// Flush counts as two polls, which is why the loop resumes at 4. Cancel is pressed in poll 2, its
// first poll, so its 24th is poll 25. A flush that reset the count would make the repeat come
// later.
TEST(MultiInput, FlushForgetsPressesButAHeldButtonKeepsItsRepeatCount) {
  HeadlessHost host;
  host.backend.press(5, Key::Space);
  host.backend.press(20, Key::Escape);
  pollAt(host, 17);
  // The steps of pollAt are written out here because Flush takes the place of Update.
  host.backend.advance(17);
  host.draw.ProcessMessages();
  host.input->Flush();  // polls 2 and 3
  EXPECT_EQ(host.input->FPressed, 0);
  EXPECT_EQ(host.input->FHeld, kButtonDecision | kButtonCancel);
  EXPECT_EQ(host.input->FRepeated, 0);
  // The cancel press of poll 2 took over the repeat; it counts on through the flush.
  for (int poll = 4; poll <= 25; ++poll) {
    pollAt(host, 17u * poll);
    EXPECT_EQ(host.input->FPressed, 0) << poll;
    EXPECT_EQ(host.input->FRepeated, poll == 25 ? kButtonCancel : 0) << poll;
  }
}

// Directions are numbered as on a numeric keypad: 2 down, 4 left, 6 right, 8 up, 0 none. Opposite
// keys cancel out, so left and right with up gives 8. When both axes start together, horizontal
// wins at first, but vertical wins if the last move was horizontal. That is why J with L gives 2
// after H.
TEST(MultiInput, DirectionFollowsTheAxisThatJoinedLater) {
  struct Case {
    const char* name;
    std::vector<std::set<Key>> steps;  // keys held at each poll
    std::vector<int32_t> directions;
  };
  const std::vector<Case> cases = {
      {"right, then down added", {{Key::Right}, {Key::Right, Key::Down}}, {6, 2}},
      {"down, then right added", {{Key::Down}, {Key::Down, Key::Right}}, {2, 6}},
      {"down and up", {{Key::Down, Key::Up}}, {0}},
      {"left and right with up", {{Key::Left, Key::Right, Key::Up}}, {8}},
      {"both axes at once from the start", {{Key::Down, Key::Right}}, {6}},
      {"both axes at once after a horizontal move",
       {{Key::Left}, {}, {Key::Down, Key::Right}},
       {4, 0, 2}},
      {"keypad and letters", {{Key::Numpad8}, {Key::H}, {Key::J, Key::L}}, {8, 4, 2}},
  };
  for (const Case& c : cases) {
    HeadlessHost host;
    std::set<Key> held;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      // The releases and presses of a step share one time, so the keys change together and no axis
      // gains a lead from the order of the two loops.
      const uint32_t time = 100 * uint32_t(i + 1);
      for (const Key key : held) {
        if (!c.steps[i].count(key)) host.backend.release(time, key);
      }
      for (const Key key : c.steps[i]) {
        if (!held.count(key)) host.backend.press(time, key);
      }
      held = c.steps[i];
      pollAt(host, time + 17);
      EXPECT_EQ(host.input->FDirection, c.directions[i]) << c.name << ", step " << i;
    }
  }
}

TEST(MultiInput, AltMasksTheGameKeysButNotShiftCtrlOrTheMouse) {
  for (const bool alt : {false, true}) {
    HeadlessHost host;
    for (const Key key :
         {Key::Space, Key::Down, Key::ShiftLeft, Key::ControlRight, Key::MouseLeft}) {
      host.backend.press(5, key);
    }
    if (alt) host.backend.press(5, Key::AltLeft);
    pollAt(host, 17);
    // These three stay held in both runs; with Alt down, only decision and down drop out of the
    // word.
    const InputButtons always = kButtonShift | kButtonControl | kButtonMouseLeft;
    EXPECT_EQ(host.input->FHeld, alt ? always : InputButtons(always | kButtonDecision | kButtonDown)) << alt;
  }
}

// Space is pressed before the switch and Down during it, and neither is released. On return both
// count as new presses although no further key event arrives. The repeat goes to decision, the
// higher bit of the two.
TEST(MultiInput, TheBackgroundClearsEveryWordAndAKeyStillHeldOnReturnIsANewPress) {
  HeadlessHost host;
  host.backend.press(5, Key::Space);
  pollAt(host, 17);
  EXPECT_EQ(host.input->FHeld, kButtonDecision);
  host.backend.setActive(20, false);
  host.backend.press(25, Key::Down);
  pollAt(host, 40);
  EXPECT_EQ(host.input->FHeld, 0);
  EXPECT_EQ(host.input->FPressed, 0);
  EXPECT_EQ(host.input->FRepeated, 0);
  EXPECT_EQ(host.input->FDirection, 0);
  host.backend.setActive(100000, true);
  pollAt(host, 100017);
  EXPECT_EQ(host.input->FHeld, kButtonDecision | kButtonDown);
  EXPECT_EQ(host.input->FPressed, kButtonDecision | kButtonDown);
  EXPECT_EQ(host.input->FRepeated, kButtonDecision);
}

// With a range of 0 to 65535 the centre is 32767, and a quarter of the half range is just under
// 8192. So 24576 and 40958, both 8191 away, hold nothing, while 24575 and 40959, 8192 away, hold a
// direction. Low y is up, high y is down.
TEST(MultiInput, JoystickCountsOnlyBeyondAQuarterOfItsHalfRange) {
  constexpr uint32_t kCentre = 32767;
  struct Case {
    uint32_t x;
    uint32_t y;
    InputButtons held;
  };
  const std::vector<Case> cases = {
      {24576, kCentre, 0},       {24575, kCentre, kButtonLeft}, {40958, kCentre, 0},
      {40959, kCentre, kButtonRight},  {kCentre, 24575, kButtonUp},   {kCentre, 40959, kButtonDown},
      {0, 65535, kButtonLeft | kButtonDown},
  };
  for (const Case& c : cases) {
    HeadlessHost host;
    host.backend.addJoystick(1, 0, 65535);
    host.backend.moveJoystick(2, 0, c.x);
    host.backend.moveJoystick(2, 1, c.y);
    pollAt(host, 17);
    EXPECT_EQ(host.input->FHeld, c.held) << c.x << "," << c.y;
  }
}

// The move and the button press at 2 come before there is a stick, and they leave nothing behind
// when one is added at 20.
TEST(MultiInput, JoystickButtonsAndAStickPluggedInLater) {
  HeadlessHost host;
  host.backend.moveJoystick(2, 0, 65535);
  host.backend.joystickButton(2, 1, true);
  pollAt(host, 17);
  EXPECT_EQ(host.input->FHeld, 0);  // no stick yet

  // Plugged in while the game runs: its range is read, so at rest it holds nothing.
  host.backend.addJoystick(20, 0, 65535);
  pollAt(host, 34);
  EXPECT_EQ(host.input->FHeld, 0);

  struct Case {
    int button;
    InputButtons held;
  };
  // Each round takes 100: press, poll at 17, release at 20. The release comes after the poll but
  // well before the next press, so the buttons do not overlap.
  uint32_t time = 100;
  for (const Case& c : {Case{1, kButtonDecision}, Case{2, kButtonCancel}, Case{3, kButtonDecision}}) {
    host.backend.joystickButton(time, c.button, true);
    pollAt(host, time + 17);
    EXPECT_EQ(host.input->FHeld, c.held) << c.button;
    host.backend.joystickButton(time + 20, c.button, false);
    time += 100;
  }

  // The stick is pushed fully left and then removed while still pushed. The sample at 400 may see
  // it, but by the poll at 417 its direction must be gone.
  host.backend.moveJoystick(time, 0, 0);
  host.backend.removeJoystick(time + 5);
  pollAt(host, time + 17);
  EXPECT_EQ(host.input->FHeld, 0);
}

}  // namespace
