/*
 * Plays short generated movies through TCaldraDraw on a headless backend and checks what was
 * presented, when and where. The backend records each present with its time, surface and movie
 * rectangle, and counts the sound frames. Keys, closing and loss of focus are scheduled by time
 * before the run starts; the test then reads the record. Tests that need the program's own loop
 * put PlayMovie into OnMain and call host.run, while the others call PlayMovie directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "media/CaldraDraw.h"
#include "platform/GamePath.h"
#include "platform/Movie.h"
#include "tests/fixtures/GoldenPicture.h"
#include "tests/fixtures/HeadlessHost.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/TestMovie.h"

namespace {

using fixtures::HeadlessHost;
using platform::HeadlessBackend;
using platform::Key;
using platform::MovieFormat;
using platform::MovieSpec;
using platform::Rect;

constexpr int kFrames = 10;

class MoviePlayback : public testing::Test {
 protected:
  // A 160 x 120 movie of kFrames pictures with sound.
  std::string writeMovie(MovieFormat format = MovieFormat::Avi, int framesPerSecond = 20) {
    const auto path = dir.path() / (format == MovieFormat::Avi ? "clip.avi" : "clip.mpg");
    fixtures::writeTestMovie(path, MovieSpec{format, 160, 120, framesPerSecond, kFrames, 440});
    return platform::toGamePath(path);
  }
  // The pictures presented with a movie over them.
  std::vector<const HeadlessBackend::Presented*> moviePresents() const {
    // The pointers lead into the backend's own record, so collect them once the playing is over.
    // Presents of the board alone have a movie width of 0 and are left out.
    std::vector<const HeadlessBackend::Presented*> shown;
    for (const auto& shot : host.backend.presents())
      if (shot.movie.width > 0) shown.push_back(&shot);
    return shown;
  }
  // The same state is required whether the movie ran to its end or was stopped by F12.
  void expectCleanedUp() {
    EXPECT_FALSE(host.draw.FMoviePlaying);
    EXPECT_EQ(host.draw.FMovieRect, TRect{});
    EXPECT_FALSE(host.backend.movieSoundOpen());
    // The schedule starts afresh: the next frame is due at once.
    EXPECT_EQ(host.draw.GetLag(), 0);
  }

  fixtures::TempDir dir;
  HeadlessHost host;
};

TEST_F(MoviePlayback, EveryPictureIsShownAtItsTimeOverItsRectangleAtEitherWindowSize) {
  const struct {
    MovieFormat format;
    int framesPerSecond;
    bool zoom;
    Rect place;
  } cases[] = {{MovieFormat::Avi, 20, false, {80, 60, 240, 180}},
               {MovieFormat::Avi, 20, true, {160, 120, 480, 360}},
               {MovieFormat::Mpeg, 25, false, {80, 60, 240, 180}},
               {MovieFormat::Mpeg, 25, true, {160, 120, 480, 360}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.format == MovieFormat::Avi ? "avi" : "mpeg")
                                    << (c.zoom ? " zoomed" : " 1:1"));
    // A separate host for each case starts the record of presents and the sound count afresh, so
    // one case does not add to the next.
    HeadlessHost local;
    local.draw.SetScreenZoom(c.zoom);
    // With a black board, a pixel that is not 0 can only come from the movie, which the corner
    // checks below depend on.
    local.draw.FBoard->FillRect({0, 0, 320, 240}, CaldraRgb(0, 0, 0));
    const std::string file = writeMovie(c.format, c.framesPerSecond);
    const uint32_t start = local.backend.ticks();
    local.draw.PlayMovie(file, 80, 60, 160, 120);
    // It returns once its sound has played out, a little after its last picture.
    EXPECT_NEAR(local.backend.ticks() - start, kFrames * 1000.0 / c.framesPerSecond, 60);

    std::vector<const HeadlessBackend::Presented*> shown;
    for (const auto& shot : local.backend.presents())
      if (shot.movie.width > 0) shown.push_back(&shot);
    ASSERT_EQ(shown.size(), size_t(kFrames));
    for (int n = 0; n < kFrames; ++n) {
      const HeadlessBackend::Presented& shot = *shown[size_t(n)];
      EXPECT_EQ(shot.movieDest, c.place) << n;
      EXPECT_EQ(shot.movie.width, c.place.right - c.place.left);
      EXPECT_NEAR(shot.time - start, n * 1000.0 / c.framesPerSecond, 1) << n;
      // The picture covers its rectangle and nothing else.
      const auto surface = HeadlessBackend::composeSurface(shot);
      const int width = shot.surface.width;
      const auto at = [&](int x, int y) { return surface[size_t(y) * width + x]; };
      // Right and bottom are the first column and row outside. For {80, 60, 240, 180}, pixel 238,
      // 178 must be covered while 79, 60 and 240, 179 stay black.
      EXPECT_NE(at(c.place.right - 2, c.place.bottom - 2), 0) << n;
      EXPECT_EQ(at(c.place.left - 1, c.place.top), 0) << n;
      EXPECT_EQ(at(c.place.right, c.place.bottom - 1), 0) << n;
    }
    // The sound went to the player's own output: half a second at 44100 frames a second.
    EXPECT_NEAR(double(local.backend.movieSoundFrames()),
                double(kFrames) / c.framesPerSecond * platform::kMovieSoundRate, 2400);
    EXPECT_GT(local.backend.movieSoundPeak(), 4000);
    EXPECT_FALSE(local.draw.FMoviePlaying);
    EXPECT_FALSE(local.backend.movieSoundOpen());
  }
}

TEST(MoviePlace, TheMoviesRectangleFollowsThePresentationRectangle) {
  // On a 640 x 480 screen without zoom the 320 x 240 picture is centred, which adds (640 - 320) /
  // 2 = 160 to x and (480 - 240) / 2 = 120 to y. With zoom it fills that screen and coordinates
  // double: {10, 20, 110, 70} becomes {20, 40, 220, 140}.
  const struct {
    TScreenMode mode;
    bool zoom;
    std::vector<HeadlessBackend::Size> offered;
    TRect movie;
    TRect expected;
  } cases[] = {
      {smWindow, true, {{320, 240}, {640, 480}}, {0, 0, 320, 240}, {0, 0, 640, 480}},
      {smWindow, true, {{320, 240}, {640, 480}}, {80, 60, 240, 180}, {160, 120, 480, 360}},
      {smWindow, false, {{320, 240}, {640, 480}}, {80, 60, 240, 180}, {80, 60, 240, 180}},
      {smFullScreen, false, {{320, 240}, {640, 480}}, {10, 20, 110, 70}, {10, 20, 110, 70}},
      {smFullScreen, false, {{640, 480}}, {0, 0, 320, 240}, {160, 120, 480, 360}},
      {smFullScreen, true, {{640, 480}}, {10, 20, 110, 70}, {20, 40, 220, 140}},
  };
  for (const auto& c : cases) {
    HeadlessBackend backend;
    backend.setOfferedModes(c.offered);
    TCaldraDraw draw(backend);
    draw.SetScreenMode(c.mode);
    draw.SetScreenZoom(c.zoom);
    draw.Initialize();
    // Set directly, so the placement can be checked without playing a file.
    draw.FMovieRect = c.movie;
    EXPECT_EQ(draw.PlaceVideoWindow(), c.expected)
        << c.movie.Left << "," << c.movie.Top << " zoom " << c.zoom;
  }
}

TEST_F(MoviePlayback, F12StopsTheMovieAndResetsTheGameAfterTheCleanUp) {
  const std::string file = writeMovie();
  int runs = 0;
  // F12 leaves the first run from inside PlayMovie, so its Close is not reached and OnMain is
  // called again. The second run skips the movie and closes the program. Had PlayMovie returned
  // normally, runs would stay at 1.
  host.draw.OnMain = [&] {
    if (++runs == 1) host.draw.PlayMovie(file, 0, 0, 320, 240);
    host.draw.Close();
    host.draw.WaitFrame();
  };
  host.backend.press(120, Key::F12);
  host.run();
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(moviePresents().size(), 3u);  // at 0, 50 and 100 ms
  EXPECT_TRUE(host.backend.errorBoxes().empty());
  expectCleanedUp();
}

TEST_F(MoviePlayback, ClosingTheWindowEndsTheProgramSilently) {
  const std::string file = writeMovie();
  // OnMain does not close the program itself, so Terminated below can be put down to the request
  // at 120 ms.
  host.draw.OnMain = [&] { host.draw.PlayMovie(file, 0, 0, 320, 240); };
  host.backend.requestClose(120);
  host.run();
  EXPECT_TRUE(host.draw.Terminated());
  EXPECT_TRUE(host.backend.errorBoxes().empty());
  EXPECT_LT(moviePresents().size(), size_t(kFrames));
  EXPECT_FALSE(host.backend.movieSoundOpen());
}

TEST_F(MoviePlayback, ModeAndZoomChangesWhilePlayingKeepTheMovieOverItsRectangle) {
  const std::string file = writeMovie();
  host.draw.OnMain = [&] {
    host.draw.PlayMovie(file, 80, 60, 160, 120);
    host.draw.Close();
    host.draw.WaitFrame();
  };
  // Pictures fall due at multiples of 50 ms, so a present at exactly 120 or 220 can only be the
  // redraw that the key caused.
  host.backend.press(120, Key::F5);    // zoom off: 1:1 window
  host.backend.press(220, Key::F4);    // full screen at 320 x 240
  host.backend.press(320, Key::F4);    // back to the window
  host.backend.setActive(370, false);  // in the background the movie stands still
  host.backend.setActive(1370, true);
  host.run();
  const auto shown = moviePresents();
  // Redraws after a change add to the ten scheduled pictures, so the count is a lower bound.
  ASSERT_GE(shown.size(), size_t(kFrames));
  std::vector<std::pair<uint32_t, Rect>> places;
  for (const auto* shot : shown) places.emplace_back(shot->time, shot->movieDest);
  const Rect doubled{160, 120, 480, 360};
  const Rect single{80, 60, 240, 180};
  EXPECT_EQ(places.front(), std::make_pair(0u, doubled));
  // Each change shows the movie's picture at once in its new place.
  EXPECT_THAT(places, testing::Contains(std::make_pair(120u, single)));
  // On a 640 x 480 screen without zoom the movie would be centred and start at 240, 180, so this
  // place also shows that the 320 x 240 mode was taken.
  EXPECT_THAT(places, testing::Contains(std::make_pair(220u, single)));
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const auto* shot) {
    return shot->time == 220 && shot->surface == HeadlessBackend::Size{320, 240};
  }));
  // The last picture, due at 450 ms, comes 1000 ms later for the time spent in the background.
  EXPECT_EQ(places.back(), std::make_pair(1450u, single));
  expectCleanedUp();
}

TEST_F(MoviePlayback, AFileThatCannotBePlayedRaisesBeforeAnythingChanges) {
  // A file that exists but holds no movie has to fail just as a missing one does: before the first
  // present, before any sound and before the playing flag is set.
  std::ofstream(dir.path() / "garbage.avi", std::ios::binary) << std::string(1000, '\x33');
  for (const char* name : {"missing.avi", "garbage.avi"}) {
    SCOPED_TRACE(name);
    const std::string file = platform::toGamePath(dir.path() / name);
    EXPECT_THROW(host.draw.PlayMovie(file, 0, 0, 320, 240), platform::EDirectShowError);
    EXPECT_TRUE(host.backend.presents().empty());
    EXPECT_EQ(host.backend.movieSoundFrames(), 0u);
    EXPECT_FALSE(host.draw.FMoviePlaying);
  }
}

TEST_F(MoviePlayback, ARectangleOutsideAnySensibleRangeIsShownClippedWithoutFault) {
  const std::string file = writeMovie();
  // The right edge would be 4,000,000,000, past the 2,147,483,647 a 32-bit int can hold, so x +
  // width cannot be formed in one. The second call has a width of 0 and a negative height.
  host.draw.PlayMovie(file, 2'000'000'000, -2'000'000'000, 2'000'000'000, 2'000'000'000);
  host.draw.PlayMovie(file, 10, 10, 0, -5);
  // An empty rectangle shows no picture; the sound plays all the same.
  EXPECT_EQ(host.backend.presentCount(), size_t(2 * kFrames));
  EXPECT_GT(host.backend.movieSoundFrames(), 0u);
  expectCleanedUp();
}

TEST_F(MoviePlayback, APictureOverTheBoard) {
  host.draw.SetScreenZoom(false);
  TCaldraBoard& board = *host.draw.FBoard;
  // Squares of 20 pixels, with every other row shifted by 20, give the board a pattern, so a movie
  // that is misplaced or spills over its rectangle changes the compared picture.
  for (int y = 0; y < 240; y += 20)
    for (int x = (y / 20 % 2) * 20; x < 320; x += 40)
      board.FillRect({x, y, x + 20, y + 20}, CaldraRgb(90, 90, 160));
  host.draw.PlayMovie(writeMovie(), 40, 30, 160, 120);
  const auto shown = moviePresents();
  ASSERT_FALSE(shown.empty());
  const auto picture = fixtures::presentedBoard(*shown.front());
  // The comparison returns text, and an empty one means that the pictures match.
  EXPECT_EQ(fixtures::compareWithGolden(*picture, "movie-over-board",
                                        "tests/media/golden/movie-over-board.png"),
            "");
}

}  // namespace
