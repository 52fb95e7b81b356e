#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

// Files opened with care: only regular files are read, and the save slots are never left half
// written.
namespace platform {

// A descriptor of the file opened with these open(2) flags when it is a regular file, else -1.
// A pipe or a device in its place is never waited on: the game reads only what a file holds.
int openRegularFile(const std::filesystem::path& native, int flags);

// The whole of a regular file; nothing when it is missing, unreadable or no regular file.
std::optional<std::string> readRegularFile(const std::filesystem::path& native);

// Replaces the file of that game path as a whole: the bytes go to a new file in the same folder,
// which is flushed to disk and then renamed over the old one, so a crash, a kill or a full disk
// at any point leaves either the old file or the new one, never a mixture. On failure the old
// file is untouched, the new one removed, and EFOpenError or EWriteError (platform/Stream.h)
// raised.
void replaceFile(const std::string& gamePath, const void* data, size_t size);

}  // namespace platform
