#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "media/Bitmap.h"
#include "media/ImageFile.h"
#include "platform/GamePath.h"
#include "tests/fixtures/TempDir.h"

namespace {

struct Colour {
  int red;
  int green;
  int blue;
};

// Runs the display demo on a virtual X display for a few frames and reads back what its
// window showed at the last one. Tests that may run at the same time start their search for a
// free display number apart, so that two of them never take the same one.
Bitmap screenshot(const std::string& options, int display, const std::filesystem::path& dir) {
  const std::filesystem::path demo = std::filesystem::path(QM_BINARY_DIR) / "bin" / "DisplayDemo";
  const std::filesystem::path shot = dir / "shot.bmp";
  const std::filesystem::path log = dir / "log.txt";
  // X libraries keep memory to the end, which is no fault of ours. The software renderer,
  // because Mesa's GL on a virtual display without a window manager goes on drawing at the old
  // size after the switch to full screen.
  const std::string command =
      "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software xvfb-run -a -n " +
      std::to_string(display) +
      " -s "
      "'-screen 0 1024x768x24' '" +
      demo.string() + "' " + options + " --frames 30 --screenshot '" + shot.string() + "' > '" +
      log.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  std::ostringstream output;
  output << std::ifstream(log).rdbuf();
  EXPECT_EQ(status, 0) << output.str();
  Bitmap bitmap;
  if (status == 0) LoadImageFile(bitmap, platform::toGamePath(shot));
  return bitmap;
}

Colour pixel(const Bitmap& bitmap, int x, int y) {
  const uint8_t* p = bitmap.row(y) + 3 * x;  // blue, green, red as the file holds them
  return {p[2], p[1], p[0]};
}

// Board points of the test picture and the colour the screen must show there.
void expectPicture(const Bitmap& bitmap, double scale) {
  struct Spot {
    int x;
    int y;
    Colour colour;
  };
  const Spot spots[] = {
      {20, 34, {0, 0, 0}},      {60, 34, {0, 0, 255}},      {100, 34, {255, 0, 0}},
      {140, 34, {255, 0, 255}}, {180, 34, {0, 255, 0}},     {220, 34, {0, 255, 255}},
      {260, 34, {255, 255, 0}}, {300, 34, {255, 255, 255}}, {160, 239, {255, 255, 255}},
      {5, 66, {0, 0, 64}},
  };
  for (const Spot& spot : spots) {
    const int x = int(std::floor((spot.x + 0.5) * scale));
    const int y = int(std::floor((spot.y + 0.5) * scale));
    const Colour got = pixel(bitmap, x, y);
    EXPECT_NEAR(got.red, spot.colour.red, 8) << spot.x << "," << spot.y;
    EXPECT_NEAR(got.green, spot.colour.green, 8) << spot.x << "," << spot.y;
    EXPECT_NEAR(got.blue, spot.colour.blue, 8) << spot.x << "," << spot.y;
  }
}

TEST(XvfbScreenshot, TheWindowShowsThePictureDoubled) {
  fixtures::TempDir dir;
  const Bitmap bitmap = screenshot("", 140, dir.path());
  ASSERT_EQ(bitmap.width(), 640);
  ASSERT_EQ(bitmap.height(), 480);
  expectPicture(bitmap, 2);
}

TEST(XvfbScreenshot, FullScreenFillsTheDisplay) {
  fixtures::TempDir dir;
  const Bitmap bitmap = screenshot("--fullscreen", 170, dir.path());
  ASSERT_EQ(bitmap.width(), 1024);
  ASSERT_EQ(bitmap.height(), 768);
  expectPicture(bitmap, 3.2);
}

}  // namespace
