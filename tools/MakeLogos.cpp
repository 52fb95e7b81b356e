// Draws the three pictures shown before the title and writes them as the program carries them:
// MakeLogos [FOLDER] writes logo1.xyz, logo2.xyz and logo3.xyz (default: resources/).
#include <cmath>
#include <exception>
#include <functional>
#include <iostream>

#include "builder/ImageWriter.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

using Painter = std::function<int(double x, double y)>;

// x and y from the picture's centre, in pixels.
Bitmap paint(std::vector<BitmapColor> palette, const Painter& painter) {
  return builder::makeIndexed(kWidth, kHeight, std::move(palette), [&](int x, int y) {
    return painter(x - kWidth / 2.0 + 0.5, y - kHeight / 2.0 + 0.5);
  });
}

// A quill: a curved feather leaning right, its shaft running to a point.
int quill(double x, double y) {
  const double u = (x + y) / std::sqrt(2.0);  // along the feather
  const double v = (y - x) / std::sqrt(2.0);  // across it
  const double bend = 0.002 * u * u;
  const double across = v - bend;
  if (u > -90 && u < 70) {
    const double half = 22 * std::sin((u + 90) / 160 * 3.14159);
    if (std::abs(across) < 1.2) return 3;
    if (std::abs(across) < half) return std::fmod(std::abs(u) + across * 0.6, 12) < 2 ? 2 : 1;
  }
  if (u >= 70 && u < 105 && std::abs(across) < 1.5) return 3;
  return 0;
}

// Rings around a lantern flame.
int rings(double x, double y) {
  const double r = std::hypot(x, y * 1.1);
  const double flame = std::hypot(x * 1.8, (y + 8) * (y < -8 ? 0.7 : 1.3));
  if (flame < 26) return flame < 12 ? 3 : 2;
  if (r > 50 && r < 96 && std::fmod(r, 14) < 4) return 1;
  return 0;
}

// Diamonds of a tiled floor fading out to the edges.
int tiles(double x, double y) {
  const double d =
      std::abs(std::fmod(x + 1024, 32) - 16) + std::abs(std::fmod(y + 1024 + 16, 32) - 16);
  const double edge = std::hypot(x / 160, y / 120);
  if (edge > 0.95) return 0;
  if (d < 6) return 3;
  if (d < 10) return edge < 0.6 ? 2 : 1;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::filesystem::path folder = argc > 1 ? argv[1] : "resources";
    const std::vector<std::pair<const char*, Bitmap>> logos{
        {"logo1.xyz", paint({{12, 14, 40}, {200, 190, 150}, {240, 235, 210}, {90, 60, 30}}, quill)},
        {"logo2.xyz", paint({{0, 0, 0}, {150, 110, 40}, {250, 170, 40}, {255, 250, 200}}, rings)},
        {"logo3.xyz", paint({{8, 24, 16}, {40, 90, 60}, {90, 170, 110}, {200, 240, 200}}, tiles)},
    };
    for (const auto& [name, picture] : logos) {
      builder::writeFile(folder / name, builder::encodeXyz(picture));
      std::cout << "wrote " << (folder / name) << "\n";
    }
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
  return 0;
}
