// Arbitrary bytes through the XYZ reader.
#include "fuzz/ImageFuzz.h"
#include "media/CaldraXyz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzImageReader(ReadXyzImage, data, size);
}
