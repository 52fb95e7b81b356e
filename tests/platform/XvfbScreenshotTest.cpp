// The display demo on a virtual X display with the default renderer and no window manager, as
// on a bare X server: what the display itself shows is read from the server's own frame
// buffer, so a window that SDL believes full screen but that kept its old size is caught.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/Bitmap.h"
#include "media/ImageFile.h"
#include "platform/GamePath.h"
#include "tests/fixtures/Shell.h"
#include "tests/fixtures/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct Colour {
  int red;
  int green;
  int blue;
};

constexpr int kDisplayWidth = 1024;
constexpr int kDisplayHeight = 768;

fs::path demo() {
  return fs::path(QM_BINARY_DIR) / "bin" / "DisplayDemo";
}

using fixtures::quoted;
using fixtures::textOf;

uint32_t bigEndian32(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
         bytes[at + 3];
}

// The server's frame buffer as X writes it: a window dump header of 32-bit words, the colour
// map, then rows of 32-bit pixels with red, green and blue in the low three bytes.
Bitmap readWindowDump(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
  Bitmap bitmap;
  if (bytes.size() < 100) {
    ADD_FAILURE() << "no frame buffer in " << file;
    return bitmap;
  }
  const auto field = [&](int index) { return bigEndian32(bytes, size_t(index) * 4); };
  const uint32_t width = field(4);
  const uint32_t height = field(5);
  const uint32_t bitsPerPixel = field(11);
  const uint32_t rowBytes = field(12);
  const size_t start = size_t(field(0)) + size_t(field(19)) * 12;
  if (field(7) != 0 || bitsPerPixel != 32 || field(14) != 0xFF0000 || field(16) != 0xFF ||
      start + size_t(rowBytes) * height > bytes.size()) {
    ADD_FAILURE() << "a frame buffer layout the test does not read";
    return bitmap;
  }
  bitmap.assign(24, width, height, "frame buffer");
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* from = bytes.data() + start + size_t(y) * rowBytes;
    uint8_t* to = bitmap.row(int(y));
    for (uint32_t x = 0; x < width; ++x) {
      to[3 * x] = from[4 * x];          // blue
      to[3 * x + 1] = from[4 * x + 1];  // green
      to[3 * x + 2] = from[4 * x + 2];  // red
    }
  }
  return bitmap;
}

// What the demo showed: the display's own frame buffer a second into the run, and its window
// as the renderer read it back at the last frame.
struct Shots {
  Bitmap display;
  Bitmap window;
};

// Runs the display demo on a virtual display. Tests that may run at the same time start their
// search for a free display number apart, so that two of them never take the same one.
Shots screenshots(const std::string& options, int display, const fs::path& dir) {
  const fs::path shot = dir / "shot.bmp";
  const fs::path log = dir / "log.txt";
  const fs::path dump = dir / "display.xwd";
  // The dump is taken while the demo runs, a second after its first frame.
  const fs::path script = dir / "run.sh";
  std::ofstream(script) << "SDL_VIDEODRIVER=x11 " << quoted(demo()) << " " << options
                        << " --frames 150 --screenshot " << quoted(shot) << " > " << quoted(log)
                        << " 2>&1 &\n"
                        << "until grep -q started " << quoted(log)
                        << " || ! kill -0 $! 2>/dev/null; do sleep 0.1; done\n"
                        << "sleep 1\n"
                        << "cp " << quoted(dir / "Xvfb_screen0") << " " << quoted(dump) << "\n"
                        << "wait $!\n";
  // X libraries keep memory to the end, which is no fault of ours.
  const std::string command = "ASAN_OPTIONS=detect_leaks=0 timeout 120 xvfb-run -a -n " +
                              std::to_string(display) + " -s '-screen 0 " +
                              std::to_string(kDisplayWidth) + "x" + std::to_string(kDisplayHeight) +
                              "x24 -fbdir " + dir.string() + "' sh " + quoted(script);
  const int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << textOf(log);
  Shots shots;
  if (status != 0) return shots;
  shots.display = readWindowDump(dump);
  LoadImageFile(shots.window, platform::toGamePath(shot));
  return shots;
}

Colour pixel(const Bitmap& bitmap, int x, int y) {
  const uint8_t* p = bitmap.row(y) + 3 * x;  // blue, green, red
  return {p[2], p[1], p[0]};
}

// Board points of the test picture and the colour the screen must show there, with the picture
// scaled by scale and its top left corner at (left, top).
void expectPicture(const Bitmap& bitmap, double scale, int left = 0, int top = 0) {
  struct Spot {
    int x;
    int y;
    Colour colour;
  };
  const Spot spots[] = {
      {20, 34, {0, 0, 0}},      {60, 34, {0, 0, 255}},       {100, 34, {255, 0, 0}},
      {140, 34, {255, 0, 255}}, {180, 34, {0, 255, 0}},      {220, 34, {0, 255, 255}},
      {260, 34, {255, 255, 0}}, {300, 34, {255, 255, 255}},  {160, 239, {255, 255, 255}},
      {5, 66, {0, 0, 64}},      {319, 120, {255, 255, 255}}, {5, 236, {0, 0, 64}},
  };
  for (const Spot& spot : spots) {
    const int x = left + int(std::floor((spot.x + 0.5) * scale));
    const int y = top + int(std::floor((spot.y + 0.5) * scale));
    const Colour got = pixel(bitmap, x, y);
    EXPECT_NEAR(got.red, spot.colour.red, 8) << spot.x << "," << spot.y;
    EXPECT_NEAR(got.green, spot.colour.green, 8) << spot.x << "," << spot.y;
    EXPECT_NEAR(got.blue, spot.colour.blue, 8) << spot.x << "," << spot.y;
  }
}

TEST(XvfbScreenshot, TheWindowShowsThePictureDoubled) {
  fixtures::TempDir dir;
  const Shots shots = screenshots("", 140, dir.path());
  ASSERT_EQ(shots.window.width(), 640);
  ASSERT_EQ(shots.window.height(), 480);
  expectPicture(shots.window, 2);
  ASSERT_EQ(shots.display.width(), kDisplayWidth);
  expectPicture(shots.display, 2, (kDisplayWidth - 640) / 2, (kDisplayHeight - 480) / 2);
}

TEST(XvfbScreenshot, FullScreenFillsTheDisplay) {
  fixtures::TempDir dir;
  const Shots shots = screenshots("--fullscreen", 170, dir.path());
  ASSERT_EQ(shots.window.width(), kDisplayWidth);
  ASSERT_EQ(shots.window.height(), kDisplayHeight);
  expectPicture(shots.window, 3.2);
  ASSERT_EQ(shots.display.width(), kDisplayWidth);
  expectPicture(shots.display, 3.2);
}

TEST(DisplayDemo, EndsSayingSoWhenThereIsNoDisplay) {
  fixtures::TempDir dir;
  const fs::path log = dir.path() / "log.txt";
  // An empty runtime folder, so that no Wayland compositor is found by its default name either.
  const std::string command =
      "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "
      "XDG_RUNTIME_DIR=" +
      quoted(dir.path()) + " timeout 60 " + quoted(demo()) + " > " + quoted(log) + " 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << "124 is the timeout: the demo ran on unseen";
  EXPECT_NE(textOf(log).find("No display was found"), std::string::npos) << textOf(log);
}

}  // namespace
