#pragma once

#include <cstddef>
#include <string>

// Files that must never be left half written (the save slots).
namespace platform {

// Replaces the file of that game path as a whole: the bytes go to a new file in the same folder,
// which is flushed to disk and then renamed over the old one, so a crash, a kill or a full disk
// at any point leaves either the old file or the new one, never a mixture. On failure the old
// file is untouched, the new one removed, and EFOpenError or EWriteError (platform/Stream.h)
// raised.
void replaceFile(const std::string& gamePath, const void* data, size_t size);

}  // namespace platform
