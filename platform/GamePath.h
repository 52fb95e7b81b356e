#pragma once

#include <string>

namespace platform {

// Turns a file name as the game writes it (code page 932, backslash separators, made on a
// case-insensitive file system) into the on-disk path that names the same file. forWriting
// lets the last component be a file that does not exist yet.
std::string nativePath(const std::string& gamePath, bool forWriting = false);

}  // namespace platform
