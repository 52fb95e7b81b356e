// Movie files come from the game folder: any bytes handed to the decoder must play some pictures
// or raise the movie error, never crash, hang or run away with memory. The bytes go in as the
// player hands them over, a file opened by its game path and read to its last picture. Seeds
// are small movies of both kinds the builder writes.
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/CorpusSeeds.h"
#include "platform/GamePath.h"
#include "platform/Movie.h"
#include "platform/Platform.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/TestMovie.h"

namespace {

SeedFiles smallMovies() {
  using platform::MovieFormat;
  const fixtures::TempDir dir;
  SeedFiles movies;
  for (const platform::MovieSpec& spec :
       {platform::MovieSpec{MovieFormat::Avi, 32, 24, 15, 3, 440},
        platform::MovieSpec{MovieFormat::Avi, 16, 16, 15, 2, 0},
        platform::MovieSpec{MovieFormat::Mpeg, 32, 32, 25, 3, 440}}) {
    const std::filesystem::path file = dir.path() / "seed";
    fixtures::writeTestMovie(file, spec);
    std::ifstream in(file, std::ios::binary);
    movies.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return movies;
}

std::string writeInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/qm-movie-fuzz-" + std::to_string(getpid()) + ".avi";
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return platform::toGamePath(path);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  seedEmptyCorpus(*argc, *argv, smallMovies);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = writeInput(data, size);
  try {
    const auto movie = platform::Movie::openFile(file);
    std::vector<int16_t> sound;
    platform::MoviePicture picture;
    while (movie->nextPicture(sound)) {
      movie->pictureTime();
      movie->scalePicture(platform::kBoardWidth, platform::kBoardHeight, picture);
      sound.clear();
    }
  } catch (const platform::EDirectShowError&) {
  }
  return 0;
}
