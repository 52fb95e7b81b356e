// Arbitrary bytes through the PNG reader.
#include "fuzz/ImageFuzz.h"
#include "media/CaldraPng.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzImageReader(ReadPngImage, data, size);
}
