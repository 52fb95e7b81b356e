/*
 * Runs the window, input and picture output on SDL 2. SDL events are pumped from the queue,
 * translated into timestamped input records or handler calls, and anything the game has no key for
 * is dropped. Pictures go through one texture, which placement() scales and centres in the
 * renderer's output; the cursor methods use the same placement, so mouse and picture agree.
 * enterWindow and enterFullScreen set the surface size that this placement rests on. SDL failures
 * are mostly turned into exceptions by fail().
 */
#include "platform/SdlBackend.h"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/CodePage.h"

namespace platform {
namespace {

// Letters follow the keyboard layout; every other key is taken by its position.
Key keyOf(const SDL_Keysym& sym) {
  switch (sym.sym) {
    case SDLK_b:
      return Key::B;
    case SDLK_c:
      return Key::C;
    case SDLK_h:
      return Key::H;
    case SDLK_j:
      return Key::J;
    case SDLK_k:
      return Key::K;
    case SDLK_l:
      return Key::L;
    case SDLK_n:
      return Key::N;
    case SDLK_v:
      return Key::V;
    case SDLK_x:
      return Key::X;
    case SDLK_z:
      return Key::Z;
    default:
      break;
  }
  // Reached when the layout's symbol is none of the ten letters above. Both Enter keys give
  // Return, while the numpad digits stay apart from the arrows.
  switch (sym.scancode) {
    case SDL_SCANCODE_DOWN:
      return Key::Down;
    case SDL_SCANCODE_LEFT:
      return Key::Left;
    case SDL_SCANCODE_RIGHT:
      return Key::Right;
    case SDL_SCANCODE_UP:
      return Key::Up;
    case SDL_SCANCODE_KP_0:
      return Key::Numpad0;
    case SDL_SCANCODE_KP_2:
      return Key::Numpad2;
    case SDL_SCANCODE_KP_4:
      return Key::Numpad4;
    case SDL_SCANCODE_KP_6:
      return Key::Numpad6;
    case SDL_SCANCODE_KP_8:
      return Key::Numpad8;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return Key::Return;
    case SDL_SCANCODE_ESCAPE:
      return Key::Escape;
    case SDL_SCANCODE_INSERT:
      return Key::Insert;
    case SDL_SCANCODE_F4:
      return Key::F4;
    case SDL_SCANCODE_F5:
      return Key::F5;
    case SDL_SCANCODE_F9:
      return Key::F9;
    case SDL_SCANCODE_F10:
      return Key::F10;
    case SDL_SCANCODE_F12:
      return Key::F12;
    case SDL_SCANCODE_LSHIFT:
      return Key::ShiftLeft;
    case SDL_SCANCODE_RSHIFT:
      return Key::ShiftRight;
    case SDL_SCANCODE_LCTRL:
      return Key::ControlLeft;
    case SDL_SCANCODE_RCTRL:
      return Key::ControlRight;
    case SDL_SCANCODE_LALT:
      return Key::AltLeft;
    case SDL_SCANCODE_RALT:
      return Key::AltRight;
    default:
      return Key::None;
  }
}

// SDL's own error text goes only to standard error; the exception is the same for every failed
// call, so what must name the call.
[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s: %s\n", what, SDL_GetError());
  throw EDirectDrawError("GENERIC");
}

// SDL reports axes from -32768 to 32767; the game expects an unsigned range.
constexpr int32_t kAxisOffset = 32768;

// SDL falls back to drivers that show nothing when it finds no display; a program on them would
// run unseen for ever. Tests and tools ask for them by name.
bool onlyInvisibleDriver() {
  // The hint also reflects the SDL_VIDEODRIVER environment variable, so a driver named there is
  // accepted even when it shows nothing. An empty value counts as not asked.
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (asked != nullptr && *asked != 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr &&
         (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// SDL turns Ctrl+C and SIGTERM into a quit event for the game loop to read. Nothing reads
// events while a message box waits for its button, in a process of its own that SDL starts for
// it; so meanwhile these signals end that process and then the program, as they would any
// program. A signal the program was started to ignore stays ignored.
class EndingSignalsEndAtOnce {
 public:
  // The path is formatted here because snprintf is not among the calls a signal handler may make.
  // Each old action is saved before it is replaced, for the destructor to put back.
  EndingSignalsEndAtOnce() {
    // The main thread shows the box; its children are listed under its own task.
    std::snprintf(children_, sizeof children_, "/proc/self/task/%d/children", int(getpid()));
    struct sigaction ending {};
    ending.sa_handler = endNow;
    sigemptyset(&ending.sa_mask);
    for (size_t i = 0; i < kSignals.size(); ++i) {
      sigaction(kSignals[i], nullptr, &saved_[i]);
      if (saved_[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &ending, nullptr);
    }
  }
  ~EndingSignalsEndAtOnce() {
    for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &saved_[i], nullptr);
  }
  EndingSignalsEndAtOnce(const EndingSignalsEndAtOnce&) = delete;
  EndingSignalsEndAtOnce& operator=(const EndingSignalsEndAtOnce&) = delete;

 private:
  // Only calls that a signal handler may make. In the box's own process, which inherits the
  // handler, the list is not there and the process just ends.
  static void endNow(int signal) {
    const int list = open(children_, O_RDONLY);
    if (list >= 0) {
      char text[256];
      const ssize_t got = read(list, text, sizeof text);
      close(list);
      pid_t child = 0;
      // The list holds process numbers in decimal with spaces between them. For "812 " child grows
      // 8, 81, 812, and the space then sends the signal. The loop runs one step past the text so
      // that a number at its very end is sent too, and a failed read (-1) skips it altogether.
      for (ssize_t i = 0; i <= got; ++i) {
        if (i < got && text[i] >= '0' && text[i] <= '9') {
          child = child * 10 + (text[i] - '0');
        } else if (child > 0) {
          kill(child, SIGTERM);
          child = 0;
        }
      }
    }
    // With the default action back, the raised signal stays blocked until this handler returns and
    // then ends the process, so the parent sees a death by that signal and not an ordinary exit.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }

  static constexpr std::array<int, 2> kSignals{SIGINT, SIGTERM};
  // Static because a signal handler receives nothing but the signal number.
  static inline char children_[64] = {};
  std::array<struct sigaction, 2> saved_{};
};

}  // namespace

ENoDisplay::ENoDisplay()
    : std::runtime_error(
          "No display was found: start the player from a desktop session, or on a virtual "
          "display of its own under Xvfb (xvfb-run -a PROGRAM ARGUMENTS...; Debian's package "
          "xvfb), or choose a video driver with SDL_VIDEODRIVER") {}

SdlBackend::SdlBackend() {
  // The hints come before the calls that read them: scale quality 0 gives nearest-pixel sampling
  // when the texture is created, and SDL would otherwise switch the screen saver off when video
  // starts.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_EVENTS) != 0) {
    fail("SDL_InitSubSystem");
  }
  // A constructor that throws gets no destructor call, so whatever was made so far is released
  // here. A failed SDL_InitSubSystem stays outside, as there is nothing to undo.
  try {
    if (onlyInvisibleDriver()) throw ENoDisplay();
    // Hidden until enterWindow or enterFullScreen has given the window its size, so it does not
    // flash up at the wrong one.
    window_ = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kBoardWidth,
                               kBoardHeight, SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) fail("SDL_CreateWindow");
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) fail("SDL_CreateRenderer");
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                 kBoardWidth, kBoardHeight);
    if (texture_ == nullptr) fail("SDL_CreateTexture");
  } catch (...) {
    release();
    throw;
  }
}

SdlBackend::~SdlBackend() {
  release();
}

// Also runs on a half-built object, hence the null checks. The texture goes before its renderer
// and the renderer before its window, and the subsystems are left last because the calls above
// still need them.
void SdlBackend::release() {
  if (joystick_ != nullptr) SDL_JoystickClose(joystick_);
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_EVENTS);
}

uint32_t SdlBackend::ticks() const {
  return SDL_GetTicks();
}

void SdlBackend::sleep(uint32_t ms) {
  SDL_Delay(ms);
}

// The unsigned difference read as signed stays right when the tick counter wraps: deadline 5 at
// tick 4294967290 leaves 11, so the wait is at most 10 ms. A deadline already past comes out
// negative and returns at once. An event ends the wait early.
void SdlBackend::idleUntil(uint32_t deadline) {
  // The last millisecond is spent polling, which keeps frames accurate to it.
  const int32_t left = static_cast<int32_t>(deadline - SDL_GetTicks());
  if (left >= 2) SDL_WaitEventTimeout(nullptr, left - 1);
}

void SdlBackend::waitForEvent() {
  // The null pointer leaves the event in the queue, where pumpEvents will find it.
  SDL_WaitEvent(nullptr);
}

void SdlBackend::pumpEvents(EventHandler& handler) {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) translate(event, handler);
}

void SdlBackend::translate(const SDL_Event& event, EventHandler& handler) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const Key key = keyOf(event.key.keysym);
      if (key == Key::None) return;
      const bool down = event.type == SDL_KEYDOWN;
      // Auto-repeat is no new press, so it is kept out of the input records; keyDown still gets
      // it, marked as a repeat.
      if (!event.key.repeat) {
        deliverInput({event.key.timestamp, down ? InputKind::KeyDown : InputKind::KeyUp, key});
      }
      if (down) handler.keyDown(key, deviceState().altDown(), event.key.repeat != 0);
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const uint8_t button = event.button.button;
      if (button != SDL_BUTTON_LEFT && button != SDL_BUTTON_RIGHT) return;
      deliverInput({event.button.timestamp,
                    event.type == SDL_MOUSEBUTTONDOWN ? InputKind::KeyDown : InputKind::KeyUp,
                    button == SDL_BUTTON_LEFT ? Key::MouseLeft : Key::MouseRight});
      return;
    }
    case SDL_JOYDEVICEADDED:
      // One stick is used at a time. SDL also sends this event for sticks plugged in before the
      // start, which is why the constructor opens none. Here which is a device index, while in the
      // events below it is an instance id.
      if (joystick_ == nullptr) openJoystick(event.jdevice.which, event.jdevice.timestamp);
      return;
    case SDL_JOYDEVICEREMOVED:
      if (event.jdevice.which == joystickId_) {
        closeJoystick(event.jdevice.timestamp);
        // When the stick in use goes, the first one remaining takes its place; the removal of
        // another stick changes nothing.
        if (SDL_NumJoysticks() > 0) openJoystick(0, event.jdevice.timestamp);
      }
      return;
    case SDL_JOYAXISMOTION:
      // Only the first two axes of the open stick count. The offset turns -32768 into 0, the
      // centre 0 into 32768 and 32767 into 65535.
      if (event.jaxis.which != joystickId_ || event.jaxis.axis > 1) return;
      deliverInput({event.jaxis.timestamp, InputKind::JoystickAxis, Key::None, event.jaxis.axis,
                    event.jaxis.value + kAxisOffset});
      return;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      // SDL counts buttons from 0 and the records from 1, so buttons 0 to 2 arrive as 1 to 3.
      if (event.jbutton.which != joystickId_ || event.jbutton.button > 2) return;
      deliverInput({event.jbutton.timestamp, InputKind::JoystickButton, Key::None,
                    event.jbutton.button + 1, event.jbutton.state == SDL_PRESSED ? 1 : 0});
      return;
    case SDL_WINDOWEVENT:
      windowEvent(event, handler);
      return;
    case SDL_QUIT:  // also what closing the one window gives
      handler.closeRequested();
      return;
    default:
      return;
  }
}

// Keeps focus and minimising as separate flags, because SDL reports them in separate events. The
// window is active only with focus and not minimised: one that gains focus while still marked
// minimised stays inactive until it is restored or shown. Events that touch neither flag return
// before setActive.
void SdlBackend::windowEvent(const SDL_Event& event, EventHandler& handler) {
  const uint32_t time = event.window.timestamp;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      focused_ = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      focused_ = false;
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      minimised_ = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
      minimised_ = false;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      handler.exposed();
      return;
    default:
      return;
  }
  setActive(time, focused_ && !minimised_, handler);
}

void SdlBackend::setActive(uint32_t time, bool active, EventHandler& handler) {
  // Several window events can lead to the same state; only a difference from isActive() is passed
  // on, first as an input record with the event's time and then to the handler.
  if (active == isActive()) return;
  deliverInput({time, InputKind::Active, Key::None, 0, active ? 1 : 0});
  handler.activeChanged(active);
}

// If opening fails, joystick_ stays null and the next added device gets its chance. On success the
// current state is sent after the JoystickAdded record, because SDL reports only changes.
void SdlBackend::openJoystick(int index, uint32_t time) {
  joystick_ = SDL_JoystickOpen(index);
  if (joystick_ == nullptr) return;
  joystickId_ = SDL_JoystickInstanceID(joystick_);
  deliverInput({time, InputKind::JoystickAdded, Key::None, 0, 65535});
  // A stick taken up while held sends nothing until it moves again.
  for (int axis = 0; axis < 2; ++axis) {
    deliverInput({time, InputKind::JoystickAxis, Key::None, axis,
                  SDL_JoystickGetAxis(joystick_, axis) + kAxisOffset});
  }
  for (int button = 0; button < 3; ++button) {
    if (SDL_JoystickGetButton(joystick_, button) == SDL_PRESSED) {
      deliverInput({time, InputKind::JoystickButton, Key::None, button + 1, 1});
    }
  }
}

void SdlBackend::closeJoystick(uint32_t time) {
  SDL_JoystickClose(joystick_);
  joystick_ = nullptr;
  // No instance id is -1, so events of the closed stick still in the queue fail the comparison in
  // translate.
  joystickId_ = -1;
  deliverInput({time, InputKind::JoystickRemoved});
}

void SdlBackend::enterWindow(int width, int height) {
  // Full screen is left first, so that the size and position below apply to the ordinary window.
  if (SDL_SetWindowFullscreen(window_, 0) != 0) fail("SDL_SetWindowFullscreen");
  SDL_SetWindowSize(window_, width, height);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  surfaceWidth_ = width;
  surfaceHeight_ = height;
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
}

bool SdlBackend::enterFullScreen(int width, int height) {
  // Without a window manager nobody acts on the full-screen request, and the window would keep
  // its old size while SDL reports the display's; so it is first made to cover its display
  // itself. With a window manager, the full-screen state takes over from there.
  SDL_Rect display{};
  // If the display's bounds cannot be had, this step is skipped and the full-screen request is
  // still made.
  if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &display) == 0) {
    SDL_SetWindowPosition(window_, display.x, display.y);
    SDL_SetWindowSize(window_, display.w, display.h);
  }
  SDL_ShowWindow(window_);
  if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    fail("SDL_SetWindowFullscreen");
  }
  // The size asked for, not the display's: placement() works out the scale from the ratio of the
  // two.
  surfaceWidth_ = width;
  surfaceHeight_ = height;
  SDL_RaiseWindow(window_);
  return true;
}

// The smaller ratio wins, so the whole surface fits and keeps its shape. A 640x480 surface on a
// 1920x1080 output has ratios 3 and 2.25; at 2.25 it is 1440x1080, which leaves an offset of 240
// at the left and 0 at the top.
SdlBackend::Placement SdlBackend::placement() const {
  int outputWidth = 0;
  int outputHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  const double scale =
      std::min(double(outputWidth) / surfaceWidth_, double(outputHeight) / surfaceHeight_);
  return {int(std::lround((outputWidth - surfaceWidth_ * scale) / 2)),
          int(std::lround((outputHeight - surfaceHeight_ * scale) / 2)), scale};
}

void SdlBackend::present(const uint16_t* pixels, int pitch, const Rect& dest) {
  // pitch counts pixels, while SDL wants bytes, two for each RGB565 pixel.
  if (SDL_UpdateTexture(texture_, nullptr, pixels, pitch * 2) != 0) fail("SDL_UpdateTexture");
  const Placement place = placement();
  const auto at = [&](int32_t value, int offset) {
    return offset + int(std::lround(value * place.scale));
  };
  // Width and height are differences of rounded edges, not rounded sizes, so rectangles that touch
  // on the surface also touch on screen. At scale 2.25 and offset 0, the edges 1 and 2 become 2
  // and 5, a width of 3.
  const SDL_Rect target{at(dest.left, place.offsetX), at(dest.top, place.offsetY),
                        at(dest.right, place.offsetX) - at(dest.left, place.offsetX),
                        at(dest.bottom, place.offsetY) - at(dest.top, place.offsetY)};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // Clears the whole output, which leaves black bars wherever the target does not reach.
  SDL_RenderClear(renderer_);
  if (SDL_RenderCopy(renderer_, texture_, nullptr, &target) != 0) fail("SDL_RenderCopy");
  // Has to come before SDL_RenderPresent, after which the back buffer's contents are no longer
  // defined.
  if (!capturePath_.empty()) writeCapture();
  SDL_RenderPresent(renderer_);
}

void SdlBackend::writeCapture() {
  // Taking the path also empties it, so one request writes one picture and a failure is not tried
  // again on the next present.
  const std::filesystem::path path = std::exchange(capturePath_, {});
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
  if (shot == nullptr) fail("SDL_CreateRGBSurfaceWithFormat");
  const bool read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels,
                                         shot->pitch) == 0 &&
                    SDL_SaveBMP(shot, path.c_str()) == 0;
  // Freed before fail() can throw, since nothing else owns the surface.
  SDL_FreeSurface(shot);
  if (!read) fail("screenshot");
}

void SdlBackend::setTitle(std::string_view title) {
  SDL_SetWindowTitle(window_, cp932ToUtf8(title).c_str());
}

void SdlBackend::setCursorVisible(bool visible) {
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

// Goes from window units to output pixels, which differ on high-density displays, and then back
// through the placement. With a window 960 wide, an output of 1920, offset 240 and scale 2.25, x =
// 220 becomes 440, then 200, then 88. Rounding down keeps points just left of the picture
// negative, where truncation would give 0.
Point SdlBackend::cursorPosition() const {
  int x = 0;
  int y = 0;
  SDL_GetMouseState(&x, &y);
  int windowWidth = 0;
  int outputWidth = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &windowWidth, &height);
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &height);
  const double pixelRatio = windowWidth > 0 ? double(outputWidth) / windowWidth : 1;
  const Placement place = placement();
  return {int32_t(std::floor((x * pixelRatio - place.offsetX) / place.scale)),
          int32_t(std::floor((y * pixelRatio - place.offsetY) / place.scale))};
}

// The inverse of cursorPosition, so the ratio is turned round: in the same example 88 becomes 438
// output pixels and 219 window units, which reads back as 88.
void SdlBackend::setCursorPosition(Point position) {
  int windowWidth = 0;
  int outputWidth = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &windowWidth, &height);
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &height);
  const double pixelRatio = outputWidth > 0 ? double(windowWidth) / outputWidth : 1;
  const Placement place = placement();
  SDL_WarpMouseInWindow(window_,
                        int(std::lround((position.x * place.scale + place.offsetX) * pixelRatio)),
                        int(std::lround((position.y * place.scale + place.offsetY) * pixelRatio)));
}

bool SdlBackend::screenSaverEnabled() const {
  return SDL_IsScreenSaverEnabled() == SDL_TRUE;
}

void SdlBackend::setScreenSaverEnabled(bool enabled) {
  if (enabled) {
    SDL_EnableScreenSaver();
  } else {
    SDL_DisableScreenSaver();
  }
}

void SdlBackend::showErrorBox(std::string_view caption, std::string_view text) {
  const std::string title = cp932ToUtf8(caption);
  const std::string message = cp932ToUtf8(text);
  // Told on standard error too, for whoever started the player from a terminal.
  std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
  // Must live until the box returns; its destructor then restores the earlier signal actions.
  const EndingSignalsEndAtOnce whileShown;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), window_);
}

}  // namespace platform
