// Draws the three pictures shown before the title and writes them as the program carries them,
// and the program's icon for the desktop: MakeLogos [FOLDER] writes logo1.xyz, logo2.xyz,
// logo3.xyz and quillmark.png (default: resources/).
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

constexpr int kIconSize = 128;

// The quill's ground, feather, the feather's barbs and the shaft.
const std::vector<BitmapColor> kQuillColours{
    {12, 14, 40}, {200, 190, 150}, {240, 235, 210}, {90, 60, 30}};

// The quill on a round ground; the corners are transparent (colour 0).
Bitmap icon() {
  const double scale = 1.7;
  const double radius = kIconSize / 2.0 - 2;
  std::vector<BitmapColor> colours{{0, 0, 0}};
  colours.insert(colours.end(), kQuillColours.begin(), kQuillColours.end());
  return builder::makeIndexed(kIconSize, kIconSize, colours, [&](int x, int y) {
    const double cx = x - kIconSize / 2.0 + 0.5;
    const double cy = y - kIconSize / 2.0 + 0.5;
    if (std::hypot(cx, cy) > radius) return 0;
    return 1 + quill(cx * scale, cy * scale);
  });
}

// A palette PNG whose colour 0 is fully transparent.
builder::Bytes encodeTransparentPng(const Bitmap& picture) {
  return builder::pngFile({builder::pngHeaderChunk(picture.width(), picture.height(), 8, 3),
                           builder::pngPaletteChunk(picture),
                           {"tRNS", {0}},
                           {"IDAT", builder::zlibCompress(builder::pngFilteredRows(picture))},
                           {"IEND", {}}});
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::filesystem::path folder = argc > 1 ? argv[1] : "resources";
    const std::vector<std::pair<const char*, Bitmap>> logos{
        {"logo1.xyz", paint(kQuillColours, quill)},
        {"logo2.xyz", paint({{0, 0, 0}, {150, 110, 40}, {250, 170, 40}, {255, 250, 200}}, rings)},
        {"logo3.xyz", paint({{8, 24, 16}, {40, 90, 60}, {90, 170, 110}, {200, 240, 200}}, tiles)},
    };
    for (const auto& [name, picture] : logos) {
      builder::writeFile(folder / name, builder::encodeXyz(picture));
      std::cout << "wrote " << (folder / name) << "\n";
    }
    builder::writeFile(folder / "quillmark.png", encodeTransparentPng(icon()));
    std::cout << "wrote " << (folder / "quillmark.png") << "\n";
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
  return 0;
}
