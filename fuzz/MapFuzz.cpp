// Map files come from the game folder: any bytes must read as a map or raise the reader's error;
// a map that reads must write and read back to the same bytes, and its layers answer every
// look-up, looping or not.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "data/QD_Map.h"
#include "platform/Stream.h"

namespace {

std::vector<uint8_t> saved(TQelMap& map) {
  TMemoryStream stream;
  map.SaveToStream(stream);
  return stream.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TQelMap map(1);
  TMemoryStream stream(std::vector<uint8_t>(data, data + size));
  try {
    map.LoadFromStream(stream);
  } catch (const std::runtime_error&) {
    return 0;
  }
  if (map.FLowerLayer.FWidth != map.FWidth || map.FUpperLayer.FHeight != map.FHeight) abort();
  map.SetScrollType(size > 0 ? data[0] % 4 : 0);
  for (int32_t probe : {-70000, -1, 0, 1, 19, 4999, 70000})
    if (map.FLowerLayer.GetTile(probe, -probe) < -1) abort();
  const std::vector<uint8_t> first = saved(map);
  TQelMap copy(1);
  TMemoryStream again(first);
  copy.LoadFromStream(again);
  if (saved(copy) != first) abort();
  return 0;
}
