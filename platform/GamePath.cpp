#include "platform/GamePath.h"

#include <algorithm>

namespace platform {

std::string nativePath(const std::string& gamePath, bool) {
  std::string native = gamePath;
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

}  // namespace platform
