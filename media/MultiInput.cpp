/*
 * Replays input events against a fixed sampling clock and turns the samples into button words once
 * per game frame. SampleUpTo applies the queued events to FDevices and calls SampleButtons at each
 * sample time, which leaves the current buttons in FLive and gathers new presses in FAccumulated.
 * Update then moves these to FHeld and FPressed, from which the repeat and the direction are
 * derived, so those two steps come last.
 */
#include "media/MultiInput.h"

#include <algorithm>

using platform::Key;

TMultiInput* GameInput = nullptr;

namespace {

// The dead zone reaches a quarter of the half range to each side of the centre: 0 to 65535 gives
// 32767 - 8191 = 24576 and 32767 + 8191 = 40958.
void thresholds(uint32_t min, uint32_t max, uint32_t& low, uint32_t& high) {
  const uint32_t centre = (min + max) / 2;
  const uint32_t quarter = (max - min) / 2 * 25 / 100;
  low = centre - quarter;
  high = centre + quarter;
}

}  // namespace

TMultiInput::TMultiInput(platform::Backend& backend)
    : FBackend(backend), FDevices(backend.deviceState()), FNextSample(backend.ticks()) {
  // Earlier events are already part of the device state taken above.
  FBackend.takeInputEvents();
  SetDefaultKeys();
  ReadJoystickRange();
}

void TMultiInput::ClearKeyTable() {
  for (auto& row : FKeyTable) std::fill(std::begin(row), std::end(row), 0);
}

void TMultiInput::SetDefaultKeys() {
  ClearKeyTable();
  const auto set = [this](int button, std::initializer_list<Key> keys) {
    int slot = 0;
    // The row index is the button's bit number. A row has 8 slots and button 5 fills them all, so
    // no list may be longer.
    for (const Key key : keys) FKeyTable[button][slot++] = static_cast<int32_t>(key);
  };
  set(0, {Key::Down, Key::Numpad2, Key::J});
  set(1, {Key::Left, Key::Numpad4, Key::H});
  set(2, {Key::Right, Key::Numpad6, Key::L});
  set(3, {Key::Up, Key::Numpad8, Key::K});
  set(4, {Key::Space, Key::Return, Key::None, Key::Z});
  set(5, {Key::Escape, Key::Numpad0, Key::Insert, Key::X, Key::C, Key::V, Key::B, Key::N});
}

void TMultiInput::ReadJoystickRange() {
  thresholds(FDevices.joyMin, FDevices.joyMax, FJoyXMin, FJoyXMax);
  thresholds(FDevices.joyMin, FDevices.joyMax, FJoyYMin, FJoyYMax);
}

void TMultiInput::SampleUpTo(uint32_t Now) {
  for (const platform::InputEvent& event : FBackend.takeInputEvents()) FPending.push_back(event);
  while (!platform::timeAfter(FNextSample, Now)) {
    while (!FPending.empty() && !platform::timeAfter(FPending.front().time, FNextSample)) {
      const platform::InputEvent event = FPending.front();
      FPending.pop_front();
      FDevices.apply(event);
      // A stick plugged in later has its own range.
      if (event.kind == platform::InputKind::JoystickAdded ||
          event.kind == platform::InputKind::JoystickRemoved) {
        ReadJoystickRange();
      }
    }
    SampleButtons();
    if (!FDevices.active) {
      // Samples in the background only clear the words; go straight to the last one before
      // the next event or now.
      const uint32_t until = FPending.empty() || platform::timeAfter(FPending.front().time, Now)
                                 ? Now
                                 : FPending.front().time - 1;
      if (platform::timeAfter(until, FNextSample)) {
        // Whole periods only, so the sampling grid is kept: from 100 with until at 157 this moves
        // to 150, and the step below to 160.
        FNextSample += (until - FNextSample) / kSamplePeriod * kSamplePeriod;
      }
    }
    FNextSample += kSamplePeriod;
  }
}

void TMultiInput::SampleButtons() {
  if (!FDevices.active) {
    // Clearing FLive too makes a key still held on return to the foreground count as a new press.
    FLive = FAccumulated = FHeld = FPressed = FRepeated = 0;
    return;
  }
  const InputButtons previous = FLive;
  InputButtons live = 0;
  if (FDevices.joystick) {
    if (FDevices.joyX < FJoyXMin) live |= kButtonLeft;
    if (FDevices.joyX > FJoyXMax) live |= kButtonRight;
    if (FDevices.joyY < FJoyYMin) live |= kButtonUp;
    if (FDevices.joyY > FJoyYMax) live |= kButtonDown;
    if (FDevices.joyButtons[1] || FDevices.joyButtons[3]) live |= kButtonDecision;
    if (FDevices.joyButtons[2]) live |= kButtonCancel;
  }
  // Alt silences only the keys of the table; joystick, mouse, Shift and Control still count.
  if (!FDevices.altDown()) {
    for (int button = 0; button < kButtonCount; ++button) {
      for (const int32_t code : FKeyTable[button]) {
        if (code > 0 && code < static_cast<int32_t>(Key::Count) &&
            FDevices.isDown(static_cast<Key>(code))) {
          live |= InputButtons(1 << button);
        }
      }
    }
  }
  if (FDevices.isDown(Key::MouseLeft)) live |= kButtonMouseLeft;
  if (FDevices.isDown(Key::MouseRight)) live |= kButtonMouseRight;
  if (FDevices.shiftDown()) live |= kButtonShift;
  if (FDevices.controlDown()) live |= kButtonControl;
  FLive = live;
  // Only buttons that were up in the previous sample are added, and they stay until Update takes
  // them, so a press released before the next Update still reaches FPressed.
  FAccumulated |= InputButtons(live & ~previous);
}

void TMultiInput::Update() {
  SampleUpTo(FBackend.ticks());
  FHeld = FLive;
  FPressed = FAccumulated;
  FAccumulated = 0;
  UpdateRepeat();
  UpdateDirection();
}

void TMultiInput::Flush() {
  // The first Update moves waiting presses into FPressed; the second replaces them with whatever
  // was sampled since.
  Update();
  Update();
}

void TMultiInput::UpdateRepeat() {
  if (FPressed != 0) {
    FRepeatCount = 1;
    // Of several buttons pressed together, the one with the highest bit repeats.
    for (int bit = kButtonCount - 1; bit >= 0; --bit) {
      if (FPressed & (1 << bit)) {
        FRepeatButton = static_cast<uint8_t>(bit);
        break;
      }
    }
  }
  FRepeated = 0;
  const InputButtons button = InputButtons(1 << FRepeatButton);
  if (FRepeatCount <= 0 || (FHeld & button) == 0) return;
  // With an interval of 4, a held button fires on Update 1, then on 24, 28, 32 and so on. An
  // interval of 0 or less leaves just the first.
  if (FRepeatCount == 1 || (FRepeatInterval > 0 && FRepeatCount >= 6 * FRepeatInterval &&
                            FRepeatCount % FRepeatInterval == 0)) {
    FRepeated = button;
  }
  ++FRepeatCount;
}

// Opposite buttons cancel out. FLastAxis keeps the axis last held alone, 1 for left and right, 0
// for up and down: holding right sets 1, so adding up drops dx and gives 8.
void TMultiInput::UpdateDirection() {
  int dy = 0;
  int dx = 0;
  if (FHeld & kButtonDown) ++dy;
  if (FHeld & kButtonUp) --dy;
  if (FHeld & kButtonLeft) --dx;
  if (FHeld & kButtonRight) ++dx;
  if (dx != 0 && dy != 0) {
    // The axis that joined later wins.
    if (FLastAxis == 0) {
      dy = 0;
    } else {
      dx = 0;
    }
  } else if (dx != 0) {
    FLastAxis = 1;
  } else if (dy != 0) {
    FLastAxis = 0;
  }
  FDirection = dy > 0   ? kDirectionDown
               : dx < 0 ? kDirectionLeft
               : dx > 0 ? kDirectionRight
               : dy < 0 ? kDirectionUp
                        : kDirectionNone;
}
