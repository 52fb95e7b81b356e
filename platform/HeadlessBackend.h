#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace platform {

// The backend of tests and benchmarks. Its clock moves only when the game sleeps or waits (or a
// test spends time with advance), so a frame wait lands exactly on its due time. Input,
// focus changes and close requests are scripted at clock times and pumped when the clock has
// reached them. Display changes, error boxes and every presented picture are recorded.
class HeadlessBackend : public Backend {
 public:
  struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
  };
  struct DisplayChange {
    bool fullScreen = false;
    Size size;
    bool accepted = true;  // false: a full-screen size the display does not offer
    bool operator==(const DisplayChange&) const = default;
  };
  struct ErrorBox {
    std::string caption;  // code page 932, as the game passed it
    std::string text;
    bool fullScreen = false;  // the display mode while the box was shown
  };
  struct Presented {
    uint32_t time = 0;
    Size surface;
    Rect dest;
    std::vector<uint16_t> board;  // 320 x 240, no gap between rows
    Rect movieDest;               // empty without a movie
    MoviePicture movie;
  };

  uint32_t ticks() const override { return now_; }
  void sleep(uint32_t ms) override { now_ += ms; }
  void idleUntil(uint32_t deadline) override;
  // Jumps to the next scripted event; raises std::logic_error when nothing is scripted, which
  // would block a real program forever.
  void waitForEvent() override;
  void pumpEvents(EventHandler& handler) override;

  void enterWindow(int width, int height) override;
  bool enterFullScreen(int width, int height) override;
  void present(const uint16_t* pixels, int pitch, const Rect& dest) override;
  void presentMovie(const uint16_t* pixels, int pitch, const Rect& dest, const MoviePicture& movie,
                    const Rect& movieDest) override;

  // The movie sound is counted, not played.
  void openMovieSound() override;
  void queueMovieSound(const int16_t* frames, size_t count) override;
  void pauseMovieSound(bool paused) override { movieSoundPaused_ = paused; }
  void closeMovieSound() override { movieSoundOpen_ = false; }

  void setTitle(std::string_view title) override { title_ = title; }
  void setCursorVisible(bool visible) override { cursorVisible_ = visible; }
  Point cursorPosition() const override { return cursor_; }
  void setCursorPosition(Point position) override { cursor_ = position; }
  bool screenSaverEnabled() const override { return screenSaver_; }
  void setScreenSaverEnabled(bool enabled) override { screenSaver_ = enabled; }
  void showErrorBox(std::string_view caption, std::string_view text) override;

  // Scripting. Events at one time are pumped in the order they were scripted.
  void advance(uint32_t ms) { now_ += ms; }
  void press(uint32_t time, Key key) { script({time, InputKind::KeyDown, key}); }
  void release(uint32_t time, Key key) { script({time, InputKind::KeyUp, key}); }
  // A key-down that the keyboard repeats while the key is held; the state does not change.
  void repeatKey(uint32_t time, Key key);
  void setActive(uint32_t time, bool active);
  void addJoystick(uint32_t time, uint32_t min, uint32_t max);
  void removeJoystick(uint32_t time) { script({time, InputKind::JoystickRemoved}); }
  void moveJoystick(uint32_t time, int axis, uint32_t position);
  void joystickButton(uint32_t time, int button, bool down);
  void requestClose(uint32_t time);
  void expose(uint32_t time);
  void script(const InputEvent& event);

  // The full-screen sizes the display offers (by default 320 x 240 and 640 x 480).
  void setOfferedModes(std::vector<Size> modes) { offered_ = std::move(modes); }
  // How many of the latest presented pictures are kept (the count goes on regardless).
  void setCaptureLimit(size_t limit);

  const std::vector<DisplayChange>& displayChanges() const { return changes_; }
  bool fullScreen() const { return fullScreen_; }
  Size surfaceSize() const { return surface_; }
  const std::vector<ErrorBox>& errorBoxes() const { return boxes_; }
  size_t presentCount() const { return presentCount_; }
  const std::deque<Presented>& presents() const { return presents_; }
  const std::string& title() const { return title_; }
  bool cursorVisible() const { return cursorVisible_; }
  bool movieSoundOpen() const { return movieSoundOpen_; }
  bool movieSoundPaused() const { return movieSoundPaused_; }
  // Stereo frames queued since the output was last opened, and their loudest sample.
  size_t movieSoundFrames() const { return movieSoundFrames_; }
  int movieSoundPeak() const { return movieSoundPeak_; }

  // The whole surface of a presented picture as the screen showed it, row by row, the movie's
  // picture stretched over its place.
  static std::vector<uint16_t> composeSurface(const Presented& presented);

 private:
  enum class Special : uint8_t { None, Close, Expose, Repeat };
  struct Scripted {
    InputEvent event;
    Special special = Special::None;
  };
  void schedule(const Scripted& item);
  void record(const uint16_t* pixels, int pitch, const Rect& dest, const MoviePicture* movie,
              const Rect& movieDest);
  void dispatch(const Scripted& item, EventHandler& handler);

  uint32_t now_ = 0;
  std::deque<Scripted> scripted_;  // in time order
  std::vector<Size> offered_ = {{320, 240}, {640, 480}};
  std::vector<DisplayChange> changes_;
  bool fullScreen_ = false;
  Size surface_;
  std::vector<ErrorBox> boxes_;
  size_t captureLimit_ = 256;
  size_t presentCount_ = 0;
  std::deque<Presented> presents_;
  std::string title_;
  bool cursorVisible_ = true;
  Point cursor_;
  bool screenSaver_ = true;
  bool movieSoundOpen_ = false;
  bool movieSoundPaused_ = false;
  size_t movieSoundFrames_ = 0;
  int movieSoundPeak_ = 0;
};

}  // namespace platform
