// Movie files come from the game folder: any bytes handed to the decoder must play some pictures
// or raise the movie error, never crash, hang or run away with memory.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Movie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const auto movie =
        platform::Movie::openMemory(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<int16_t> sound;
    platform::MoviePicture picture;
    for (int n = 0; n < 64 && movie->nextPicture(sound); ++n) {
      movie->scalePicture(64, 48, picture);
      movie->pictureTime();
      sound.clear();
    }
  } catch (const platform::EDirectShowError&) {
  }
  return 0;
}
