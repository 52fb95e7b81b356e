#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

// Movie files, read and decoded while they play: no more than the packets up to the next
// picture is held at any time, however long the movie.
namespace platform {

// A movie that cannot be played. The reason is the decoder's own text.
class EDirectShowError : public std::runtime_error {
 public:
  explicit EDirectShowError(std::string_view reason);
};

class Movie {
 public:
  // Raises EDirectShowError when the file is missing, no regular file, or holds no picture
  // stream that a decoder handles. The path is a game path (code page 932, backslashes).
  static std::unique_ptr<Movie> openFile(const std::string& gamePath);
  // The same for a movie held in memory; bytes must outlive the movie.
  static std::unique_ptr<Movie> openMemory(std::string_view bytes);
  ~Movie();
  Movie(const Movie&) = delete;
  Movie& operator=(const Movie&) = delete;

  // Decodes on to the next picture. The sound met on the way is appended to sound as 16-bit
  // stereo frames at kMovieSoundRate. False at the end of the file and when the file turns out
  // damaged: either way the movie is over.
  bool nextPicture(std::vector<int16_t>& sound);
  // When the picture decoded last is due, in milliseconds after the first one.
  uint32_t pictureTime() const;
  // The picture decoded last, smoothly scaled to width x height.
  void scalePicture(int width, int height, MoviePicture& picture);

  struct Impl;

 private:
  explicit Movie(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
