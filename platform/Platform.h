#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Input.h"

// What the game asks of the machine for its clock, its one window and its input. Two backends
// answer it: SDL for the real program, a scripted one for tests.
namespace platform {

constexpr int kBoardWidth = 320;
constexpr int kBoardHeight = 240;

// In surface pixels; right and bottom exclusive.
struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool operator==(const Rect&) const = default;
};

// A movie's picture: width x height RGB565, no gap between rows.
struct MoviePicture {
  int width = 0;
  int height = 0;
  std::vector<uint16_t> pixels;
};

// The movie sound output takes 16-bit stereo frames at this rate.
constexpr int kMovieSoundRate = 44100;

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const Point&) const = default;
};

// A failing display call. The message names the failure the way the game's own error box does.
class EDirectDrawError : public std::runtime_error {
 public:
  // name is the part after "DDERR_", such as "GENERIC".
  explicit EDirectDrawError(std::string_view name);
};

// What the pump hands to the game besides input: calls into the game's own code, never from
// inside a library callback, so a handler may raise.
class EventHandler {
 public:
  virtual ~EventHandler() = default;
  virtual void keyDown(Key key, bool alt, bool repeat) = 0;
  virtual void closeRequested() = 0;
  virtual void exposed() = 0;
  virtual void activeChanged(bool active) = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Clock: milliseconds, wrapping at 32 bits.
  virtual uint32_t ticks() const = 0;
  virtual void sleep(uint32_t ms) = 0;
  // Lets time pass towards the clock time deadline; returns at the latest then, earlier when an
  // event may be waiting.
  virtual void idleUntil(uint32_t deadline) = 0;
  // Blocks until an event is waiting.
  virtual void waitForEvent() = 0;

  // Dispatches every waiting event. Input events also go to the device state and the input
  // queue, before any handler runs for them.
  virtual void pumpEvents(EventHandler& handler) = 0;

  // The device state after the events pumped so far: the key state that the game reads
  // directly (F9, F10, F12).
  const DeviceState& deviceState() const { return state_; }
  bool isActive() const { return state_.active; }
  bool isKeyDown(Key key) const { return state_.isDown(key); }
  // The input events pumped since the last call, oldest first.
  std::vector<InputEvent> takeInputEvents();

  // The window's client area becomes width x height, centred on the screen.
  virtual void enterWindow(int width, int height) = 0;
  // Full screen showing a surface of width x height, scaled up to the screen; false when the
  // display does not offer that size (the mode is then unchanged).
  virtual bool enterFullScreen(int width, int height) = 0;
  // Shows the 320 x 240 RGB565 picture (rows pitch pixels apart) stretched with
  // nearest-neighbour sampling into dest of the surface, black around it.
  virtual void present(const uint16_t* pixels, int pitch, const Rect& dest) = 0;
  // The same with a movie's picture stretched over movieDest of the surface.
  virtual void presentMovie(const uint16_t* pixels, int pitch, const Rect& dest,
                            const MoviePicture& movie, const Rect& movieDest) = 0;

  // The player's own sound output for movies, apart from the sound library's. Queued sound
  // plays at once unless paused; closing drops what is still queued.
  virtual void openMovieSound() = 0;
  virtual void queueMovieSound(const int16_t* frames, size_t count) = 0;
  virtual void pauseMovieSound(bool paused) = 0;
  virtual void closeMovieSound() = 0;

  virtual void setTitle(std::string_view title) = 0;  // code page 932
  virtual void setCursorVisible(bool visible) = 0;
  // The mouse position in surface pixels.
  virtual Point cursorPosition() const = 0;
  virtual void setCursorPosition(Point position) = 0;
  virtual bool screenSaverEnabled() const = 0;
  virtual void setScreenSaverEnabled(bool enabled) = 0;
  // An error box with an OK button; both texts are code page 932.
  virtual void showErrorBox(std::string_view caption, std::string_view text) = 0;

 protected:
  void deliverInput(const InputEvent& event);

 private:
  DeviceState state_;
  std::vector<InputEvent> queue_;
};

}  // namespace platform
