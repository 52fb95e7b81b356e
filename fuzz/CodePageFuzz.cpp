// Game text and file names are outside input: every byte string converts and resolves safely.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/CodePage.h"
#include "platform/GamePath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string utf8 = platform::cp932ToUtf8(text);
  platform::utf8ToCp932(utf8);
  platform::utf8ToCp932(text);
  if (!platform::sameText(text, text)) std::abort();
  const std::string folder = platform::addTrailingBackslash(text);
  if (folder.back() != '\\' || folder.compare(0, text.size(), text) != 0) std::abort();
  // Resolve under a folder that does not exist, so the look-up never walks the real disk.
  platform::nativePath("\\nonexistent-qm-fuzz\\" + text);
  return 0;
}
