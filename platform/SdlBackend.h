#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "platform/Platform.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct _SDL_Joystick;
union SDL_Event;

namespace platform {

// SDL found nothing to show a window on: only its offscreen or dummy driver, which nobody asked
// for, would run.
class ENoDisplay : public std::runtime_error {
 public:
  ENoDisplay();
};

// The real program's window: one window and renderer, the picture as a streaming RGB565
// texture stretched without smoothing. Full screen is the desktop's full screen showing the
// requested surface size scaled up and centred, so every size counts as offered.
class SdlBackend : public Backend {
 public:
  // Raises ENoDisplay without a display, EDirectDrawError when SDL cannot give a window.
  SdlBackend();
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  uint32_t ticks() const override;
  void sleep(uint32_t ms) override;
  void idleUntil(uint32_t deadline) override;
  void waitForEvent() override;
  void pumpEvents(EventHandler& handler) override;

  void enterWindow(int width, int height) override;
  bool enterFullScreen(int width, int height) override;
  void present(const uint16_t* pixels, int pitch, const Rect& dest) override;
  void presentMovie(const uint16_t* pixels, int pitch, const Rect& dest, const MoviePicture& movie,
                    const Rect& movieDest) override;

  void openMovieSound() override;
  void queueMovieSound(const int16_t* frames, size_t count) override;
  void pauseMovieSound(bool paused) override;
  void closeMovieSound() override;

  void setTitle(std::string_view title) override;
  void setCursorVisible(bool visible) override;
  Point cursorPosition() const override;
  void setCursorPosition(Point position) override;
  bool screenSaverEnabled() const override;
  void setScreenSaverEnabled(bool enabled) override;
  void showErrorBox(std::string_view caption, std::string_view text) override;

  // The next present also writes what the window shows to path as a BMP file.
  void captureNextPresent(std::filesystem::path path) { capturePath_ = std::move(path); }

 private:
  struct Placement {
    int offsetX = 0;
    int offsetY = 0;
    double scale = 1;
  };
  void release();
  Placement placement() const;
  void translate(const ::SDL_Event& event, EventHandler& handler);
  void windowEvent(const ::SDL_Event& event, EventHandler& handler);
  void setActive(uint32_t time, bool active, EventHandler& handler);
  void openJoystick(int index, uint32_t time);
  void closeJoystick(uint32_t time);
  void writeCapture();
  void drawBoard(const uint16_t* pixels, int pitch, const Rect& dest);
  void drawMovie(const MoviePicture& movie, const Rect& movieDest);
  void finishPresent();
  // A rectangle of the surface in renderer output pixels.
  Rect toOutput(const Rect& rect) const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* movieTexture_ = nullptr;
  int movieTextureWidth_ = 0;
  int movieTextureHeight_ = 0;
  uint32_t movieSound_ = 0;  // the audio device, 0 while closed
  _SDL_Joystick* joystick_ = nullptr;
  int joystickId_ = -1;
  int surfaceWidth_ = kBoardWidth;
  int surfaceHeight_ = kBoardHeight;
  bool focused_ = true;
  bool minimised_ = false;
  std::filesystem::path capturePath_;
};

}  // namespace platform
