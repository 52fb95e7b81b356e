#pragma once

#include <memory>
#include <string>

namespace platform {

// A shared library loaded at run time, unloaded with the object.
class DynamicLibrary {
 public:
  // A name without a slash is looked for beside the running program first, then by the
  // system's search; a path is taken as it stands. Empty when neither finds it.
  static std::unique_ptr<DynamicLibrary> open(const std::string& name);

  ~DynamicLibrary();
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // The address of an exported entry; null when the library has none of that name.
  void* symbol(const char* name) const;

  // Where the library was found.
  const std::string& path() const { return path_; }

 private:
  DynamicLibrary(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}

  void* handle_;
  std::string path_;
};

// The folder of the running program, with a trailing slash; empty when it cannot be told.
std::string programFolder();

}  // namespace platform
