/*
 * Follows input from an SDL event to each place where the game can see it: the handler callbacks,
 * the backend's key state, the timed input events, and the buttons that TMultiInput samples from
 * them. Keyboard, mouse and window tests push made-up events, while the stick tests move a virtual
 * joystick whose changes SDL turns into events itself. The sampler goes by the times of the
 * changes, so real time has to pass between a change and the update that should show it; frame()
 * takes care of that order.
 */
#include "platform/SdlBackend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "media/MultiInput.h"

namespace {

using platform::InputEvent;
using platform::InputKind;
using platform::Key;

// Keeps the callbacks apart by kind, so the order within keys or within activeChanges can be
// checked, but not the order between kinds. Assigning {} starts it afresh.
struct Recorder : platform::EventHandler {
  struct KeyCall {
    Key key;
    bool alt;
    bool repeat;
  };
  std::vector<KeyCall> keys;
  std::vector<bool> activeChanges;
  int closes = 0;
  int exposures = 0;

  void keyDown(Key key, bool alt, bool repeat) override { keys.push_back({key, alt, repeat}); }
  void closeRequested() override { ++closes; }
  void exposed() override { ++exposures; }
  void activeChanged(bool active) override { activeChanges.push_back(active); }
};

// Real SDL events pushed into SDL's own queue and pumped through the backend, with no display
// needed: the dummy video driver unless the environment asks for another.
class SdlBackendTest : public testing::Test {
 protected:
  void SetUp() override {
    // SDL reads this when its video part starts, so it has to be set before the backend is
    // created. The final 0 leaves a value that is already set alone, which is how another driver
    // can be chosen from outside.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    backend = std::make_unique<platform::SdlBackend>();
    pump();  // whatever the window's creation queued
    // Throws away input left over from the start, so that a test can count its own events exactly.
    backend->takeInputEvents();
    recorder = {};
  }

  void pump() { backend->pumpEvents(recorder); }

  // Pushes the event into SDL's queue and pumps it through the backend.
  void send(SDL_Event event) {
    // Only the first send after a taken() sets the lower time bound; later sends belong to the
    // same batch and may not move it forward.
    if (!sending) sentFrom = backend->ticks();
    sending = true;
    // SDL copies the event into its queue and returns 1 when it was added; 0 would mean that a
    // filter dropped it.
    EXPECT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    pump();
  }

  // The input events sent since the last call; each must carry the time it was sent at.
  std::vector<InputEvent> taken() {
    // Read after the events were pumped, so none of them may carry a later time.
    const uint32_t now = backend->ticks();
    std::vector<InputEvent> events = backend->takeInputEvents();
    for (const InputEvent& input : events) {
      // timeAfter is asked in both directions, so an event stamped exactly at either bound passes.
      // A test that only moves a stick never calls send; sentFrom then stays 0 and only the upper
      // bound has any force.
      EXPECT_FALSE(platform::timeAfter(sentFrom, input.time)) << input.time;
      EXPECT_FALSE(platform::timeAfter(input.time, now)) << input.time;
    }
    // The next send opens a new batch with its own lower bound.
    sending = false;
    return events;
  }

  // Takes the physical key and its meaning separately, because the two can disagree: the keypad 2
  // means Down without num lock, and another layout has Z on the key where Y usually is.
  void key(SDL_Scancode scancode, SDL_Keycode sym, bool down, uint8_t repeat = 0) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    send(event);
  }

  // Uses the meaning that SDL's current layout gives the key.
  void key(SDL_Scancode scancode, bool down) {
    key(scancode, SDL_GetKeyFromScancode(scancode), down);
  }

  void mouse(uint8_t button, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    send(event);
  }

  void window(SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = id;
    send(event);
  }

  // Lets more than one sample period pass after the changes made so far, pumps and updates the
  // sampler.
  void frame(TMultiInput& input) {
    // Doing this only after the delay would stamp the change at the end of the wait, and no sample
    // might fall after it.
    pump();  // a stick's changes become events at a pump
    SDL_Delay(3 * TMultiInput::kSamplePeriod);
    pump();
    input.Update();
  }

  std::unique_ptr<platform::SdlBackend> backend;
  Recorder recorder;
  uint32_t sentFrom = 0;
  bool sending = false;
};

// One key as SDL reports it, through scancode and sym, and what should come of it: the backend's
// key and the sampler's button. A button of 0 marks a key that is read but drives no button, such
// as Alt or F5.
struct KeyCase {
  const char* name;
  SDL_Scancode scancode;
  SDL_Keycode sym;
  Key key;
  InputButtons button;
};

// Every key the game reads. Letters follow the layout, so each comes once at its usual place
// and the Z once where another layout puts it.
const std::vector<KeyCase> kKeys = {
    {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, Key::Down, kButtonDown},
    {"Keypad 2", SDL_SCANCODE_KP_2, SDLK_KP_2, Key::Numpad2, kButtonDown},
    {"Keypad 2 without num lock", SDL_SCANCODE_KP_2, SDLK_DOWN, Key::Numpad2, kButtonDown},
    {"J", SDL_SCANCODE_J, SDLK_j, Key::J, kButtonDown},
    {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, Key::Left, kButtonLeft},
    {"Keypad 4", SDL_SCANCODE_KP_4, SDLK_KP_4, Key::Numpad4, kButtonLeft},
    {"H", SDL_SCANCODE_H, SDLK_h, Key::H, kButtonLeft},
    {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, Key::Right, kButtonRight},
    {"Keypad 6", SDL_SCANCODE_KP_6, SDLK_KP_6, Key::Numpad6, kButtonRight},
    {"L", SDL_SCANCODE_L, SDLK_l, Key::L, kButtonRight},
    {"Up", SDL_SCANCODE_UP, SDLK_UP, Key::Up, kButtonUp},
    {"Keypad 8", SDL_SCANCODE_KP_8, SDLK_KP_8, Key::Numpad8, kButtonUp},
    {"K", SDL_SCANCODE_K, SDLK_k, Key::K, kButtonUp},
    {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, Key::Space, kButtonDecision},
    {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, Key::Return, kButtonDecision},
    {"Keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, Key::Return, kButtonDecision},
    {"Z", SDL_SCANCODE_Z, SDLK_z, Key::Z, kButtonDecision},
    {"Z where Y usually is", SDL_SCANCODE_Y, SDLK_z, Key::Z, kButtonDecision},
    {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, Key::Escape, kButtonCancel},
    {"Keypad 0", SDL_SCANCODE_KP_0, SDLK_KP_0, Key::Numpad0, kButtonCancel},
    {"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, Key::Insert, kButtonCancel},
    {"X", SDL_SCANCODE_X, SDLK_x, Key::X, kButtonCancel},
    {"C", SDL_SCANCODE_C, SDLK_c, Key::C, kButtonCancel},
    {"V", SDL_SCANCODE_V, SDLK_v, Key::V, kButtonCancel},
    {"B", SDL_SCANCODE_B, SDLK_b, Key::B, kButtonCancel},
    {"N", SDL_SCANCODE_N, SDLK_n, Key::N, kButtonCancel},
    {"left Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, Key::ShiftLeft, kButtonShift},
    {"right Shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, Key::ShiftRight, kButtonShift},
    {"left Ctrl", SDL_SCANCODE_LCTRL, SDLK_LCTRL, Key::ControlLeft, kButtonControl},
    {"right Ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, Key::ControlRight, kButtonControl},
    {"left Alt", SDL_SCANCODE_LALT, SDLK_LALT, Key::AltLeft, 0},
    {"right Alt", SDL_SCANCODE_RALT, SDLK_RALT, Key::AltRight, 0},
    {"F4", SDL_SCANCODE_F4, SDLK_F4, Key::F4, 0},
    {"F5", SDL_SCANCODE_F5, SDLK_F5, Key::F5, 0},
    {"F9", SDL_SCANCODE_F9, SDLK_F9, Key::F9, 0},
    {"F10", SDL_SCANCODE_F10, SDLK_F10, Key::F10, 0},
    {"F12", SDL_SCANCODE_F12, SDLK_F12, Key::F12, 0},
};

TEST_F(SdlBackendTest, EveryGameKeyReachesTheStateTheEventsAndTheButtons) {
  for (const KeyCase& c : kKeys) {
    SCOPED_TRACE(c.name);
    // Each case checks that there is exactly one call, so the calls of the previous key have to
    // go.
    recorder = {};
    key(c.scancode, c.sym, true);
    const std::vector<InputEvent> downs = taken();
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].kind, InputKind::KeyDown);
    EXPECT_EQ(downs[0].key, c.key);
    EXPECT_TRUE(backend->isKeyDown(c.key));
    ASSERT_EQ(recorder.keys.size(), 1u);
    EXPECT_EQ(recorder.keys[0].key, c.key);
    EXPECT_FALSE(recorder.keys[0].repeat);

    // A sampler made now starts from the key held.
    TMultiInput input(*backend);
    frame(input);
    EXPECT_EQ(input.FHeld, c.button);
    // A key already down when the sampler is made also counts as newly pressed at its first
    // sample.
    EXPECT_EQ(input.FPressed, c.button);

    // The key has to come up before the next case, or its button would still be part of the next
    // FHeld.
    key(c.scancode, c.sym, false);
    frame(input);
    EXPECT_FALSE(backend->isKeyDown(c.key));
    EXPECT_EQ(input.FHeld, 0);
    EXPECT_EQ(recorder.keys.size(), 1u) << "a key going up is no key press";
  }
}

// The samples go by when SDL saw each change, not by when the game got round to pumping.
TEST_F(SdlBackendTest, ATapBetweenTwoPumpsCountsByItsOwnTimes) {
  // Made before the key goes down, so both changes fall within the time it samples.
  TMultiInput input(*backend);
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.scancode = SDL_SCANCODE_SPACE;
  event.key.keysym.sym = SDLK_SPACE;
  // Pushed directly, since send() would pump at once. SDL stamps an event as it is pushed, so the
  // two changes keep times three sample periods apart although one pump fetches them both.
  ASSERT_EQ(SDL_PushEvent(&event), 1);
  SDL_Delay(3 * TMultiInput::kSamplePeriod);
  event.type = SDL_KEYUP;
  event.key.state = SDL_RELEASED;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
  SDL_Delay(3 * TMultiInput::kSamplePeriod);
  pump();
  input.Update();
  // Samples between the two stamps saw the key down, which makes it pressed; the samples after the
  // second saw it up, so it is no longer held.
  EXPECT_EQ(input.FPressed, kButtonDecision);
  EXPECT_EQ(input.FHeld, 0);
}

TEST_F(SdlBackendTest, KeysTheGameDoesNotReadGiveNothing) {
  for (const SDL_Scancode scancode :
       {SDL_SCANCODE_A, SDL_SCANCODE_F1, SDL_SCANCODE_TAB, SDL_SCANCODE_KP_5, SDL_SCANCODE_LGUI}) {
    SCOPED_TRACE(SDL_GetScancodeName(scancode));
    key(scancode, true);
    EXPECT_TRUE(taken().empty());
    EXPECT_TRUE(recorder.keys.empty());
    key(scancode, false);
    EXPECT_TRUE(taken().empty());
  }
  // The state is checked apart from the events, as a key could be marked down without any event
  // being reported.
  EXPECT_EQ(backend->deviceState().keys.count(), 0u);
}

TEST_F(SdlBackendTest, HeldKeyRepeatsReachTheHandlerOnly) {
  // Three key-downs without a key-up, the last two flagged as repeats. The handler hears of all
  // three, but only the first is a change of state and becomes an input event.
  key(SDL_SCANCODE_SPACE, SDLK_SPACE, true);
  key(SDL_SCANCODE_SPACE, SDLK_SPACE, true, 1);
  key(SDL_SCANCODE_SPACE, SDLK_SPACE, true, 1);
  const std::vector<InputEvent> events = taken();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, InputKind::KeyDown);
  ASSERT_EQ(recorder.keys.size(), 3u);
  EXPECT_FALSE(recorder.keys[0].repeat);
  EXPECT_TRUE(recorder.keys[1].repeat);
  EXPECT_TRUE(recorder.keys[2].repeat);
}

TEST_F(SdlBackendTest, AltGoesWithTheKeysPressedUnderIt) {
  TMultiInput input(*backend);
  key(SDL_SCANCODE_LALT, true);
  key(SDL_SCANCODE_RETURN, true);
  key(SDL_SCANCODE_LSHIFT, true);
  mouse(SDL_BUTTON_LEFT, true);
  frame(input);
  // Four things went down, but the mouse button is no key press and does not reach keyDown.
  ASSERT_EQ(recorder.keys.size(), 3u);
  EXPECT_EQ(recorder.keys[0].key, Key::AltLeft);
  EXPECT_EQ(recorder.keys[1].key, Key::Return);
  EXPECT_TRUE(recorder.keys[1].alt);
  // Under Alt the key table is not read; the fixed buttons still are.
  EXPECT_EQ(input.FHeld, kButtonShift | kButtonMouseLeft);

  // Return has been down all along. Once Alt is up the key table is read again, so Return appears
  // as held and as newly pressed, while Shift and the mouse button were held before and are not
  // pressed anew.
  key(SDL_SCANCODE_LALT, false);
  frame(input);
  EXPECT_EQ(input.FHeld, kButtonShift | kButtonMouseLeft | kButtonDecision);
  EXPECT_EQ(input.FPressed, kButtonDecision);
  key(SDL_SCANCODE_F4, true);
  EXPECT_FALSE(recorder.keys.back().alt);
}

TEST_F(SdlBackendTest, MouseButtons) {
  struct Case {
    const char* name;
    uint8_t button;
    Key key;
    InputButtons bit;
  };
  // The middle and side buttons map to no key: pressing them must leave both the sampler's buttons
  // and the key state empty.
  const Case cases[] = {
      {"left", SDL_BUTTON_LEFT, Key::MouseLeft, kButtonMouseLeft},
      {"right", SDL_BUTTON_RIGHT, Key::MouseRight, kButtonMouseRight},
      {"middle", SDL_BUTTON_MIDDLE, Key::None, 0},
      {"side", SDL_BUTTON_X1, Key::None, 0},
  };
  TMultiInput input(*backend);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mouse(c.button, true);
    frame(input);
    EXPECT_EQ(input.FHeld, c.bit);
    EXPECT_EQ(input.FPressed, c.bit);
    // Key::None stands for the absence of a key, so there is no state to ask for.
    if (c.key != Key::None) {
      EXPECT_TRUE(backend->isKeyDown(c.key));
    }
    mouse(c.button, false);
    frame(input);
    EXPECT_EQ(input.FHeld, 0);
    EXPECT_EQ(backend->deviceState().keys.count(), 0u);
    EXPECT_TRUE(recorder.keys.empty()) << "mouse buttons are no key presses";
  }
}

TEST_F(SdlBackendTest, LosingTheFocusClearsTheButtonsUntilItComesBack) {
  TMultiInput input(*backend);
  // Space stays down to the end of the test; no key-up is ever sent. What changes below comes from
  // the focus alone.
  key(SDL_SCANCODE_SPACE, true);
  frame(input);
  ASSERT_EQ(input.FHeld, kButtonDecision);

  window(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_FALSE(backend->isActive());
  EXPECT_EQ(recorder.activeChanges, std::vector<bool>{false});
  // Held, pressed and repeated must all be empty, so that a key kept down cannot go on acting
  // while the program is in the background.
  frame(input);
  EXPECT_EQ(input.FHeld, 0);
  EXPECT_EQ(input.FPressed, 0);
  EXPECT_EQ(input.FRepeated, 0);

  window(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_TRUE(backend->isActive());
  EXPECT_EQ(recorder.activeChanges, (std::vector<bool>{false, true}));
  frame(input);
  EXPECT_EQ(input.FHeld, kButtonDecision);
  EXPECT_EQ(input.FPressed, kButtonDecision) << "a key still held on return counts as newly pressed";
}

TEST_F(SdlBackendTest, MinimisingMakesTheProgramInactiveAndFocusDoesNotUndoIt) {
  struct Step {
    SDL_WindowEventID event;
    bool active;
  };
  // The program is active only while it has the focus and is not minimised. The first RESTORED
  // gives true because the focus came back while the window was minimised; the second gives false
  // because the focus was lost before it. The last step repeats a state already reached and must
  // report nothing.
  const Step steps[] = {
      {SDL_WINDOWEVENT_MINIMIZED, false},   {SDL_WINDOWEVENT_FOCUS_GAINED, false},
      {SDL_WINDOWEVENT_RESTORED, true},     {SDL_WINDOWEVENT_FOCUS_LOST, false},
      {SDL_WINDOWEVENT_MINIMIZED, false},   {SDL_WINDOWEVENT_RESTORED, false},
      {SDL_WINDOWEVENT_FOCUS_GAINED, true}, {SDL_WINDOWEVENT_FOCUS_GAINED, true},
  };
  std::vector<bool> changes;
  for (const Step& step : steps) {
    SCOPED_TRACE(int(step.event));
    window(step.event);
    EXPECT_EQ(backend->isActive(), step.active);
    // The expected list grows only when the state flips, counting from active at the start. The
    // eight steps give false, true, false, true.
    if (changes.empty() ? !step.active : changes.back() != step.active) {
      changes.push_back(step.active);
    }
  }
  EXPECT_EQ(recorder.activeChanges, changes);
  size_t actives = 0;
  // Each reported change also has to appear once among the input events, so the sampler learns of
  // it with a time.
  for (const InputEvent& event : taken()) actives += event.kind == InputKind::Active;
  EXPECT_EQ(actives, changes.size());
}

TEST_F(SdlBackendTest, CloseRequestAndExposure) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  send(quit);
  EXPECT_EQ(recorder.closes, 1);
  window(SDL_WINDOWEVENT_EXPOSED);
  EXPECT_EQ(recorder.exposures, 1);
  // Closing and exposure concern the handler alone: they are no input, and a request to close does
  // not make the program inactive.
  EXPECT_TRUE(taken().empty());
  EXPECT_TRUE(backend->isActive());
}

// A stick of SDL's own virtual kind: its axes and buttons reach the backend as real events.
class VirtualStick {
 public:
  // The device has to be attached before it can be opened, and the open handle is what the setters
  // below work on. The last argument asks for no hats.
  VirtualStick(int axes, int buttons) {
    index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, 0);
    EXPECT_GE(index_, 0) << SDL_GetError();
    stick_ = SDL_JoystickOpen(index_);
    EXPECT_NE(stick_, nullptr) << SDL_GetError();
  }
  ~VirtualStick() { detach(); }
  // A copy would close the same handle a second time.
  VirtualStick(const VirtualStick&) = delete;
  VirtualStick& operator=(const VirtualStick&) = delete;

  // The value is only stored here. SDL turns it into an event when it next updates its joysticks,
  // which happens during a pump.
  void axis(int axis, int16_t value) {
    EXPECT_EQ(SDL_JoystickSetVirtualAxis(stick_, axis, value), 0);
  }
  void button(int button, bool down) {
    EXPECT_EQ(SDL_JoystickSetVirtualButton(stick_, button, down ? SDL_PRESSED : SDL_RELEASED), 0);
  }
  void detach() {
    // A test may unplug the stick itself and the destructor calls this again, so a second call
    // does nothing.
    if (stick_ == nullptr) return;
    SDL_JoystickClose(std::exchange(stick_, nullptr));
    SDL_JoystickDetachVirtual(index_);
  }

 private:
  int index_ = -1;
  SDL_Joystick* stick_ = nullptr;
};

// The dummy video driver gives the window no keyboard focus, and SDL drops the events of a stick
// in the background; here the test stands in for the user at the window.
class SdlStickTest : public SdlBackendTest {
 protected:
  void SetUp() override {
    // Set before the backend exists, so it holds from the first event on. The override priority
    // beats a value from the environment.
    SDL_SetHintWithPriority(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1", SDL_HINT_OVERRIDE);
    SdlBackendTest::SetUp();
  }
  // Hints belong to the whole process, so the tests that follow would otherwise inherit this one.
  void TearDown() override { SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS); }
};

TEST_F(SdlStickTest, PositionsAndButtons) {
  VirtualStick stick(3, 5);
  pump();
  const std::vector<InputEvent> added = taken();
  ASSERT_FALSE(added.empty());
  EXPECT_EQ(added[0].kind, InputKind::JoystickAdded);
  // SDL's signed axis values are moved up by 32768, so -32768 becomes 0 and 32767 becomes 65535.
  EXPECT_EQ(backend->deviceState().joyMin, 0u);
  EXPECT_EQ(backend->deviceState().joyMax, 65535u);

  // On the range 0..65535 a position counts when it is more than 8191 from 32767.
  struct Case {
    const char* name;
    int axis;
    int16_t value;
    InputButtons bits;
  };
  // The threshold rows sit on either side of the limit. An axis at -8192 becomes 24576, which is
  // 8191 from 32767 and does not count, while -8193 is 8192 away and does. Upwards, 8190 becomes
  // 40958, again 8191 away, and 8191 is the first value that counts.
  const Case axes[] = {
      {"full left", 0, -32768, kButtonLeft},       {"full right", 0, 32767, kButtonRight},
      {"full up", 1, -32768, kButtonUp},           {"full down", 1, 32767, kButtonDown},
      {"at the low threshold", 0, -8192, 0}, {"past the low threshold", 0, -8193, kButtonLeft},
      {"at the high threshold", 1, 8190, 0}, {"past the high threshold", 1, 8191, kButtonDown},
      {"third axis", 2, 32767, 0},
  };
  TMultiInput input(*backend);
  for (const Case& c : axes) {
    SCOPED_TRACE(c.name);
    stick.axis(c.axis, c.value);
    frame(input);
    EXPECT_EQ(input.FHeld, c.bits);
    // Back to the middle, which is 32768 on the moved range and so only 1 from the centre value.
    // The next case then starts with nothing held.
    stick.axis(c.axis, 0);
    frame(input);
    EXPECT_EQ(input.FHeld, 0);
  }

  // Indexed by button number: 0 and 2 decide, 1 cancels, and the rest do nothing.
  const InputButtons buttons[] = {kButtonDecision, kButtonCancel, kButtonDecision, 0, 0};
  for (int button = 0; button < 5; ++button) {
    SCOPED_TRACE(button);
    stick.button(button, true);
    frame(input);
    EXPECT_EQ(input.FHeld, buttons[button]);
    EXPECT_EQ(input.FPressed, buttons[button]);
    stick.button(button, false);
    frame(input);
    EXPECT_EQ(input.FHeld, 0);
  }
  // A stick acts only through the sampler; none of its moves may look like a key press to the
  // handler.
  EXPECT_TRUE(recorder.keys.empty());
}

TEST_F(SdlStickTest, UnpluggingLetsGoOfItsButtons) {
  VirtualStick stick(2, 2);
  TMultiInput input(*backend);
  stick.axis(0, -32768);
  stick.button(0, true);
  frame(input);
  ASSERT_EQ(input.FHeld, kButtonLeft | kButtonDecision);

  // The axis and the button are still held as the stick goes, and the test sends no release for
  // them, so the backend has to let go of them itself.
  stick.detach();
  frame(input);
  EXPECT_FALSE(backend->deviceState().joystick);
  EXPECT_EQ(input.FHeld, 0);

  // A stick plugged in again is taken up with its own range.
  VirtualStick again(2, 2);
  frame(input);
  EXPECT_TRUE(backend->deviceState().joystick);
  again.axis(0, 32767);
  frame(input);
  // Only the new axis position counts; the decision button held on the old stick must not come
  // back.
  EXPECT_EQ(input.FHeld, kButtonRight);
}

TEST_F(SdlStickTest, OnlyOneStickCountsAndTheNextTakesOverAsItIsHeld) {
  VirtualStick first(2, 2);
  VirtualStick second(2, 2);
  TMultiInput input(*backend);
  // The first stick is the one in use, so moves of the second must not show, even though it is
  // plugged in and held.
  second.axis(0, 32767);
  second.button(1, true);
  frame(input);
  EXPECT_EQ(input.FHeld, 0);
  first.axis(1, -32768);
  frame(input);
  EXPECT_EQ(input.FHeld, kButtonUp);

  // Taken up as it is held, before it moves again.
  first.detach();
  // The second stick has not moved since, so no new event tells where it stands. Its axis and
  // button have to be read from its present state when it is taken up.
  frame(input);
  EXPECT_TRUE(backend->deviceState().joystick);
  EXPECT_EQ(input.FHeld, kButtonRight | kButtonCancel);
  second.axis(0, -32768);
  frame(input);
  // From here on its own changes arrive as usual, and the button held since before the switch
  // stays held.
  EXPECT_EQ(input.FHeld, kButtonLeft | kButtonCancel);
}

}  // namespace
