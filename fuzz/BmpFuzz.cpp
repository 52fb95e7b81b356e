// Arbitrary bytes through the BMP reader.
#include "fuzz/ImageFuzz.h"
#include "media/CaldraBmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzImageReader(ReadBmpImage, data, size);
}
