/*
 * Simulates the screen, clock, input and movie sound in memory and keeps a record of what was
 * shown. The scripting calls end in schedule, which keeps one queue in time order; pumpEvents
 * takes out the events whose time has come, and dispatch turns them into state changes and handler
 * calls. Waiting moves the clock but delivers nothing, so a pump must follow a wait. Both present
 * calls go through record, and composeSurface rebuilds the screen picture from such a record.
 */
#include "platform/HeadlessBackend.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace platform {

// Stops early at a scripted event. With the clock at 100 and a deadline of 200, an event at 150
// sets the clock to 150; an overdue event at 80 leaves it at 100, since idling does not turn the
// clock back.
void HeadlessBackend::idleUntil(uint32_t deadline) {
  uint32_t until = deadline;
  if (!scripted_.empty() && timeAfter(until, scripted_.front().event.time)) {
    until = scripted_.front().event.time;
  }
  if (timeAfter(until, now_)) now_ = until;
}

void HeadlessBackend::waitForEvent() {
  if (scripted_.empty()) {
    throw std::logic_error("headless backend: waiting for an event while none is scripted");
  }
  if (timeAfter(scripted_.front().event.time, now_)) now_ = scripted_.front().event.time;
}

void HeadlessBackend::pumpEvents(EventHandler& handler) {
  // The clock and the queue are read again on each pass, so events that fall due or are scripted
  // while a handler runs are pumped in the same call.
  while (!scripted_.empty() && !timeAfter(scripted_.front().event.time, now_)) {
    // A copy, because pop_front destroys the element and a handler may change the queue.
    const Scripted item = scripted_.front();
    scripted_.pop_front();
    dispatch(item, handler);
  }
}

void HeadlessBackend::dispatch(const Scripted& item, EventHandler& handler) {
  switch (item.special) {
    case Special::Close:
      handler.closeRequested();
      return;
    case Special::Expose:
      handler.exposed();
      return;
    case Special::Repeat:
      handler.keyDown(item.event.key, deviceState().altDown(), true);
      return;
    case Special::None:
      break;
  }
  // Both states are read before deliverInput changes them: a key-down for a key already held is
  // reported as a repeat, and activeChanged is called only on a real change.
  const bool wasActive = isActive();
  const bool wasDown = isKeyDown(item.event.key);
  deliverInput(item.event);
  if (item.event.kind == InputKind::KeyDown) {
    handler.keyDown(item.event.key, deviceState().altDown(), wasDown);
  } else if (item.event.kind == InputKind::Active && wasActive != isActive()) {
    handler.activeChanged(isActive());
  }
}

void HeadlessBackend::repeatKey(uint32_t time, Key key) {
  schedule({{time, InputKind::KeyDown, key}, Special::Repeat});
}

void HeadlessBackend::setActive(uint32_t time, bool active) {
  script({time, InputKind::Active, Key::None, 0, active ? 1 : 0});
}

void HeadlessBackend::addJoystick(uint32_t time, uint32_t min, uint32_t max) {
  script({time, InputKind::JoystickAdded, Key::None, static_cast<int32_t>(min),
          static_cast<int32_t>(max)});
}

void HeadlessBackend::moveJoystick(uint32_t time, int axis, uint32_t position) {
  script({time, InputKind::JoystickAxis, Key::None, axis, static_cast<int32_t>(position)});
}

void HeadlessBackend::joystickButton(uint32_t time, int button, bool down) {
  script({time, InputKind::JoystickButton, Key::None, button, down ? 1 : 0});
}

void HeadlessBackend::requestClose(uint32_t time) {
  schedule({{time}, Special::Close});
}

void HeadlessBackend::expose(uint32_t time) {
  schedule({{time}, Special::Expose});
}

void HeadlessBackend::script(const InputEvent& event) {
  schedule({event, Special::None});
}

void HeadlessBackend::schedule(const Scripted& item) {
  const auto later = std::find_if(scripted_.begin(), scripted_.end(), [&](const Scripted& other) {
    return timeAfter(other.event.time, item.event.time);
  });
  // Inserting before the first later event keeps equal times in scripting order: a queue of 10,
  // 20, 30 takes a new 20 just before the 30.
  scripted_.insert(later, item);
}

void HeadlessBackend::enterWindow(int width, int height) {
  fullScreen_ = false;
  surface_ = {width, height};
  changes_.push_back({false, surface_, true});
}

bool HeadlessBackend::enterFullScreen(int width, int height) {
  const Size size{width, height};
  const bool offered = std::find(offered_.begin(), offered_.end(), size) != offered_.end();
  changes_.push_back({true, size, offered});
  if (offered) {
    fullScreen_ = true;
    surface_ = size;
  }
  return offered;
}

void HeadlessBackend::present(const uint16_t* pixels, int pitch, const Rect& dest) {
  record(pixels, pitch, dest, nullptr, {});
}

void HeadlessBackend::record(const uint16_t* pixels, int pitch, const Rect& dest,
                             const MoviePicture* movie, const Rect& movieDest) {
  ++presentCount_;
  if (captureLimit_ == 0) return;
  Presented shot{now_, surface_, dest, {}, {}, {}};
  shot.board.resize(static_cast<size_t>(kBoardWidth) * kBoardHeight);
  for (int y = 0; y < kBoardHeight; ++y) {
    std::copy_n(pixels + static_cast<ptrdiff_t>(y) * pitch, kBoardWidth,
                shot.board.begin() + static_cast<ptrdiff_t>(y) * kBoardWidth);
  }
  if (movie != nullptr) {
    shot.movieDest = movieDest;
    shot.movie = *movie;
  }
  // Equality is enough, since setCaptureLimit trims the queue whenever the limit drops below its
  // size.
  if (presents_.size() == captureLimit_) presents_.pop_front();
  presents_.push_back(std::move(shot));
}

void HeadlessBackend::presentMovie(const uint16_t* pixels, int pitch, const Rect& dest,
                                   const MoviePicture& movie, const Rect& movieDest) {
  record(pixels, pitch, dest, &movie, movieDest);
}

void HeadlessBackend::openMovieSound() {
  movieSoundOpen_ = true;
  movieSoundPaused_ = false;
  movieSoundFrames_ = 0;
  movieSoundPeak_ = 0;
}

void HeadlessBackend::queueMovieSound(const int16_t* frames, size_t count) {
  if (!movieSoundOpen_) throw std::logic_error("headless backend: movie sound queued while closed");
  movieSoundFrames_ += count;
  for (size_t i = 0; i < count * 2; ++i) {
    // Widening to int first lets -32768 give a peak of 32768, which int16_t cannot hold.
    movieSoundPeak_ = std::max(movieSoundPeak_, std::abs(int(frames[i])));
  }
}

void HeadlessBackend::setCaptureLimit(size_t limit) {
  captureLimit_ = limit;
  while (presents_.size() > limit) presents_.pop_front();
}

void HeadlessBackend::showErrorBox(std::string_view caption, std::string_view text) {
  boxes_.push_back({std::string(caption), std::string(text), fullScreen_});
}

namespace {

// Nearest-neighbour, as the screen stretches.
void stretchInto(std::vector<uint16_t>& surface, int width, int height, const uint16_t* source,
                 int sourceWidth, int sourceHeight, const Rect& dest) {
  const int destWidth = dest.right - dest.left;
  const int destHeight = dest.bottom - dest.top;
  // Empty sizes return before the divisions below; for a record without a movie the second call
  // ends here.
  if (destWidth <= 0 || destHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return;
  // Clipping moves only the loop's bounds; the source position is still measured from dest.top, so
  // a picture partly off the surface is cut, not shifted.
  for (int y = std::max(dest.top, 0); y < std::min(dest.bottom, height); ++y) {
    // With 240 source rows on a height of 480, row 5 takes source row 2; the product is formed in
    // 64 bits so that large sizes do not overflow it.
    const int sourceY = int(int64_t(y - dest.top) * sourceHeight / destHeight);
    for (int x = std::max(dest.left, 0); x < std::min(dest.right, width); ++x) {
      const int sourceX = int(int64_t(x - dest.left) * sourceWidth / destWidth);
      surface[static_cast<size_t>(y) * width + x] =
          source[static_cast<size_t>(sourceY) * sourceWidth + sourceX];
    }
  }
}

}  // namespace

std::vector<uint16_t> HeadlessBackend::composeSurface(const Presented& presented) {
  const int width = presented.surface.width;
  const int height = presented.surface.height;
  std::vector<uint16_t> surface(static_cast<size_t>(width) * height, 0);
  // The surface starts at 0 and the board goes first, so the movie covers it where they overlap.
  stretchInto(surface, width, height, presented.board.data(), kBoardWidth, kBoardHeight,
              presented.dest);
  const MoviePicture& movie = presented.movie;
  stretchInto(surface, width, height, movie.pixels.data(), movie.width, movie.height,
              presented.movieDest);
  return surface;
}

}  // namespace platform
