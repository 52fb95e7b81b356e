#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

// Small movies made by the game builder and by tests: pictures drawn by the caller, a steady
// tone as their sound.
namespace platform {

enum class MovieFormat {
  Avi,   // Microsoft Video 1 pictures, 16-bit PCM sound at 22050 Hz mono
  Mpeg,  // MPEG-1 pictures and MPEG audio layer II sound at 44100 Hz stereo, in a program stream
};

struct MovieSpec {
  MovieFormat format = MovieFormat::Avi;
  int width = 320;
  int height = 240;
  int framesPerSecond = 15;  // MPEG-1 takes only its standard rates, such as 24, 25 and 30
  int frames = 15;
  int toneHz = 440;  // 0: no sound stream
};

// Fills picture number frame: width x height 0xRRGGBB values, row by row.
using MoviePainter = std::function<void(int frame, std::vector<uint32_t>& rgb)>;

// Raises std::runtime_error with the encoder's own text when the file cannot be written.
void writeMovie(const std::filesystem::path& path, const MovieSpec& spec,
                const MoviePainter& paint);

}  // namespace platform
