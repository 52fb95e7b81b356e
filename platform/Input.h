#pragma once

#include <bitset>
#include <cstdint>

// The keys and buttons the game reads, and the device state rebuilt from timestamped events.
// Both backends deliver the same events, so the 10 ms samples of the input can be replayed on
// the main thread exactly as a sampling thread would have seen them.
namespace platform {

enum class Key : uint8_t {
  None,
  Down,
  Left,
  Right,
  Up,
  Numpad0,
  Numpad2,
  Numpad4,
  Numpad6,
  Numpad8,
  Space,
  Return,
  Escape,
  Insert,
  B,
  C,
  H,
  J,
  K,
  L,
  N,
  V,
  X,
  Z,
  F4,
  F5,
  F9,
  F10,
  F12,
  ShiftLeft,
  ShiftRight,
  ControlLeft,
  ControlRight,
  AltLeft,
  AltRight,
  MouseLeft,
  MouseRight,
  Count
};

enum class InputKind : uint8_t {
  KeyDown,
  KeyUp,
  // code 0 is the horizontal axis, 1 the vertical one; value is the position on the stick's range.
  JoystickAxis,
  // code 1..3 is the stick's button number; value is 1 for down, 0 for up.
  JoystickButton,
  // The stick's range for both axes: code the minimum, value the maximum.
  JoystickAdded,
  JoystickRemoved,
  // value 1 when the program became the foreground application, 0 when it stopped being it.
  Active,
};

struct InputEvent {
  uint32_t time = 0;  // milliseconds on the backend's clock
  InputKind kind = InputKind::KeyDown;
  Key key = Key::None;
  int32_t code = 0;
  int32_t value = 0;
};

struct DeviceState {
  std::bitset<static_cast<size_t>(Key::Count)> keys;
  bool active = true;
  bool joystick = false;
  uint32_t joyMin = 0;
  uint32_t joyMax = 0;
  uint32_t joyX = 0;
  uint32_t joyY = 0;
  std::bitset<4> joyButtons;  // buttons 1..3

  void apply(const InputEvent& event);
  bool isDown(Key key) const { return keys[static_cast<size_t>(key)]; }
  bool altDown() const { return isDown(Key::AltLeft) || isDown(Key::AltRight); }
  bool shiftDown() const { return isDown(Key::ShiftLeft) || isDown(Key::ShiftRight); }
  bool controlDown() const { return isDown(Key::ControlLeft) || isDown(Key::ControlRight); }
};

// True when clock time a comes after b, across the wrap of the 32-bit millisecond count.
constexpr bool timeAfter(uint32_t a, uint32_t b) {
  return static_cast<int32_t>(a - b) > 0;
}

}  // namespace platform
