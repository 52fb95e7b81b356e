/*
 * Folds input events one at a time into a DeviceState, so the same events applied in the same
 * order give the same state.
 */
#include "platform/Input.h"

namespace platform {

void DeviceState::apply(const InputEvent& event) {
  switch (event.kind) {
    case InputKind::KeyDown:
      // A KeyDown carrying Key::None leaves its bit false.
      keys[static_cast<size_t>(event.key)] = event.key != Key::None;
      break;
    case InputKind::KeyUp:
      keys[static_cast<size_t>(event.key)] = false;
      break;
    case InputKind::JoystickAxis:
      if (!joystick) break;
      (event.code == 0 ? joyX : joyY) = static_cast<uint32_t>(event.value);
      break;
    case InputKind::JoystickButton:
      if (joystick && event.code >= 1 && event.code <= 3) joyButtons[event.code] = event.value != 0;
      break;
    case InputKind::JoystickAdded:
      joystick = true;
      joyMin = static_cast<uint32_t>(event.code);
      joyMax = static_cast<uint32_t>(event.value);
      // Halving the span avoids overflow in joyMin + joyMax: a range of 0 to 65535 rests at 32767.
      joyX = joyY = joyMin + (joyMax - joyMin) / 2;
      joyButtons.reset();
      break;
    case InputKind::JoystickRemoved:
      joystick = false;
      joyMin = joyMax = joyX = joyY = 0;
      joyButtons.reset();
      break;
    case InputKind::Active:
      active = event.value != 0;
      break;
  }
}

}  // namespace platform
