#pragma once

#include <cstdint>
#include <deque>

#include "media/InputButtons.h"
#include "platform/Input.h"
#include "platform/Platform.h"

// Turns the keyboard, the first joystick and the mouse buttons into the game's ten buttons.
// The devices are sampled every 10 ms; the samples are rebuilt from the timestamps of the
// pumped events each time the game polls, so a press held over one sample counts once and a
// tap that falls between two samples is missed.
class TMultiInput {
 public:
  static constexpr uint32_t kSamplePeriod = 10;

  explicit TMultiInput(platform::Backend& backend);

  // Once per game frame: held, newly pressed, repeated and the direction.
  void Update();
  // Forgets every press made so far and restarts the repeat.
  void Flush();
  void ClearKeyTable();
  void SetDefaultKeys();
  void ReadJoystickRange();
  // The key's state right now, apart from the samples (the test-play keys and F12 read it).
  bool AsyncKeyDown(platform::Key Key) const { return FBackend.isKeyDown(Key); }

  InputButtons FHeld = 0;
  InputButtons FPressed = 0;
  InputButtons FRepeated = 0;
  int32_t FDirection = 0;  // 0 none, 2 down, 4 left, 6 right, 8 up

  int32_t FJoystickId = 0;
  int32_t FRepeatInterval = 4;
  int32_t FKeyTable[10][8] = {};

 private:
  void SampleUpTo(uint32_t Now);
  void SampleButtons();
  void UpdateRepeat();
  void UpdateDirection();

  platform::Backend& FBackend;
  platform::DeviceState FDevices;  // as the samples see them
  std::deque<platform::InputEvent> FPending;
  uint32_t FNextSample = 0;
  InputButtons FLive = 0;
  InputButtons FAccumulated = 0;
  uint32_t FJoyXMin = 0;
  uint32_t FJoyXMax = 0;
  uint32_t FJoyYMin = 0;
  uint32_t FJoyYMax = 0;
  uint8_t FRepeatButton = 0;
  int32_t FRepeatCount = 0;
  uint8_t FLastAxis = 0;
};

// The one input sampler; set by its owner, the main form.
extern TMultiInput* GameInput;
