/*
 * Opens shared libraries with dlopen, trying the running program's own folder first for a bare
 * name.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

#include <filesystem>

namespace platform {

std::unique_ptr<DynamicLibrary> DynamicLibrary::open(const std::string& name) {
  const bool bare = name.find('/') == std::string::npos;
  const std::string folder = bare ? programFolder() : std::string();
  if (!folder.empty() && std::filesystem::exists(folder + name)) {
    // The joined name holds a slash, so the inner call goes straight to dlopen. If that fails, the
    // system's search still follows.
    if (auto beside = open(folder + name)) return beside;
  }
  // RTLD_NOW makes unresolved symbols fail here rather than at a later call.
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(handle, name));
}

DynamicLibrary::~DynamicLibrary() {
  dlclose(handle_);
}

void* DynamicLibrary::symbol(const char* name) const {
  return dlsym(handle_, name);
}

std::string programFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return program.parent_path().string() + "/";
}

}  // namespace platform
