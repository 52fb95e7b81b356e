#include "platform/Movie.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/GamePath.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/TestMovie.h"

namespace {

using platform::Movie;
using platform::MovieFormat;
using platform::MovieSpec;
using testing::HasSubstr;
using testing::StartsWith;

std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Channel distance between an RGB565 pixel and a 0xRRGGBB colour, in 8-bit steps.
int colourDistance(uint16_t pixel, uint32_t rgb) {
  const int r = (pixel >> 11) << 3;
  const int g = ((pixel >> 5) & 63) << 2;
  const int b = (pixel & 31) << 3;
  return std::max({std::abs(r - int(rgb >> 16)), std::abs(g - int((rgb >> 8) & 255)),
                   std::abs(b - int(rgb & 255))});
}

struct Played {
  std::vector<uint32_t> times;
  std::vector<uint16_t> middles;  // the middle pixel of each picture
  size_t soundFrames = 0;
  int soundPeak = 0;
};

Played playAll(Movie& movie, int width, int height) {
  Played played;
  std::vector<int16_t> sound;
  platform::MoviePicture picture;
  while (movie.nextPicture(sound)) {
    played.times.push_back(movie.pictureTime());
    movie.scalePicture(width, height, picture);
    EXPECT_EQ(picture.pixels.size(), size_t(width) * height);
    played.middles.push_back(picture.pixels[size_t(height / 2) * width + width / 2]);
  }
  played.soundFrames = sound.size() / 2;
  for (const int16_t sample : sound)
    played.soundPeak = std::max(played.soundPeak, std::abs(int(sample)));
  return played;
}

TEST(Movie, EveryPictureAndTheWholeSoundOfAWrittenMovieAreDecodedInOrder) {
  const struct {
    MovieFormat format;
    int framesPerSecond;
  } cases[] = {{MovieFormat::Avi, 15}, {MovieFormat::Mpeg, 25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format == MovieFormat::Avi ? "avi" : "mpeg");
    fixtures::TempDir dir;
    const MovieSpec spec{c.format, 160, 120, c.framesPerSecond, 12, 440};
    fixtures::writeTestMovie(dir.path() / "clip", spec);
    const auto movie = Movie::openFile(platform::toGamePath(dir.path() / "clip"));
    // Scaled up to the doubled picture, as a zoomed window shows it.
    const Played played = playAll(*movie, 320, 240);
    ASSERT_EQ(played.times.size(), 12u);
    for (size_t n = 0; n < played.times.size(); ++n) {
      EXPECT_NEAR(played.times[n], n * 1000.0 / c.framesPerSecond, 1) << "picture " << n;
      EXPECT_LE(colourDistance(played.middles[n], fixtures::testMovieColour(int(n))), 24)
          << "picture " << n;
    }
    // The sound decoded with the pictures covers them, give or take one coded sound frame; a
    // mono tone comes out on both sides a little softer, a lossy one a little off.
    EXPECT_NEAR(double(played.soundFrames), 12.0 / c.framesPerSecond * platform::kMovieSoundRate,
                2400);
    EXPECT_GT(played.soundPeak, 5000);
    EXPECT_LT(played.soundPeak, 9000);
  }
}

TEST(Movie, FilesThatCannotBePlayedRaiseTheDecodersOwnReason) {
  fixtures::TempDir dir;
  std::ofstream(dir.path() / "garbage.avi", std::ios::binary) << std::string(4096, '\x5a');
  std::ofstream(dir.path() / "empty.mpg", std::ios::binary);
  fixtures::makeNonFile(fixtures::NonFile::Pipe, dir.path() / "pipe.avi");
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {{"missing.avi", "No such file or directory"},
               {"garbage.avi", "Invalid data found when processing input"},
               {"empty.mpg", "Invalid data found when processing input"},
               {"pipe.avi", "DirectShow Error("}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Movie::openFile(platform::toGamePath(dir.path() / c.name));
      ADD_FAILURE() << "opened";
    } catch (const platform::EDirectShowError& error) {
      EXPECT_THAT(error.what(), StartsWith("DirectShow Error("));
      EXPECT_THAT(error.what(), HasSubstr(c.reason));
    }
  }
}

TEST(Movie, ADamagedOrCutMovieEndsEarlyWithoutError) {
  fixtures::TempDir dir;
  const MovieSpec spec{MovieFormat::Mpeg, 160, 120, 25, 25, 440};
  fixtures::writeTestMovie(dir.path() / "whole.mpg", spec);
  const std::string whole = readAll(dir.path() / "whole.mpg");
  std::string scrambled = whole;
  for (size_t i = scrambled.size() / 3; i < scrambled.size(); i += 7) scrambled[i] ^= 0x55;
  // Cut in the middle: the first half plays.
  const auto cut = Movie::openMemory(std::string_view(whole).substr(0, whole.size() / 2));
  const size_t shown = playAll(*cut, 160, 120).times.size();
  EXPECT_GT(shown, 0u);
  EXPECT_LT(shown, 25u);
  // Damaged past its first third: whatever the decoder makes of it, the movie comes to an end.
  const auto damaged = Movie::openMemory(scrambled);
  EXPECT_LE(playAll(*damaged, 160, 120).times.size(), 25u);
}

TEST(Movie, SoundAtARateFarOutsideAnyRecordingIsLeftOutAndThePicturesPlay) {
  fixtures::TempDir dir;
  fixtures::writeTestMovie(dir.path() / "clip.avi", {MovieFormat::Avi, 160, 120, 15, 6, 440});
  std::string bytes = readAll(dir.path() / "clip.avi");
  // The sound stream's format: tag 1 (PCM), one channel, then the rate, 22050.
  const size_t format = bytes.find(std::string("strf\x10\0\0\0\x01\0\x01\0", 12));
  ASSERT_NE(format, std::string::npos);
  for (const uint32_t rate : {1u, 3'000'000u}) {
    SCOPED_TRACE(rate);
    for (int i = 0; i < 4; ++i) bytes[format + 12 + i] = char(rate >> (8 * i));
    const auto movie = Movie::openMemory(bytes);
    const Played played = playAll(*movie, 160, 120);
    EXPECT_EQ(played.times.size(), 6u);
    EXPECT_EQ(played.soundFrames, 0u);
  }
}

// A stream's sound may change form on the way: the first frame of MPEG audio in stereo, every
// later one marked mono.
TEST(Movie, SoundThatTurnsFromStereoToMonoOnTheWayGoesOnPlaying) {
  fixtures::TempDir dir;
  fixtures::writeTestMovie(dir.path() / "clip.mpg", {MovieFormat::Mpeg, 32, 32, 25, 10, 440});
  std::string bytes = readAll(dir.path() / "clip.mpg");
  const size_t stereoSound = playAll(*Movie::openMemory(bytes), 32, 32).soundFrames;
  // A frame header: the sync word for MPEG-1 layer II, rate and padding, then the channel mode
  // in the top two bits of the fourth byte (3: one channel).
  const std::string sync = "\xff\xfd";
  const size_t first = bytes.find(sync);
  ASSERT_NE(first, std::string::npos);
  const char mode = bytes[first + 3];
  ASSERT_EQ(uint8_t(mode) >> 6, 0) << "the writer's sound is stereo";
  int marked = 0;
  for (size_t at = bytes.find(sync, first + 4); at != std::string::npos;
       at = bytes.find(sync, at + 4)) {
    if (bytes[at + 3] != mode) continue;
    bytes[at + 3] = char(mode | 0xC0);
    ++marked;
  }
  ASSERT_GT(marked, 2);
  const auto movie = Movie::openMemory(bytes);
  const Played played = playAll(*movie, 32, 32);
  EXPECT_EQ(played.times.size(), 10u);
  EXPECT_GT(played.soundFrames, stereoSound / 2);
}

}  // namespace
