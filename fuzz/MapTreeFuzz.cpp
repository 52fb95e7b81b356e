// The map tree comes from the game folder: any bytes must read as a tree or raise the reader's
// error ("Invalid Map" included); a tree that reads must write and read back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "data/QD_MapTree.h"
#include "platform/Stream.h"

namespace {

std::vector<uint8_t> saved(TQelMapTree& tree) {
  TMemoryStream stream;
  tree.SaveToStream(stream);
  return stream.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TQelMapTree tree;
  TMemoryStream stream(std::vector<uint8_t>(data, data + size));
  try {
    tree.LoadFromStream(stream);
  } catch (const std::runtime_error&) {
    return 0;
  }
  for (const TQelMapTreeItem* item : tree.FOrder)
    if (&tree.Find(item->FID) != item) abort();
  const std::vector<uint8_t> first = saved(tree);
  TQelMapTree copy;
  TMemoryStream again(first);
  copy.LoadFromStream(again);
  if (saved(copy) != first) abort();
  return 0;
}
