#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// Files compiled into the program, found by name and type the way the game names them
// ("LOGO1" of type "XYZ", "EXFONT" of type "BITMAP"). Names and types compare without regard to
// letter case. resources/CMakeLists.txt lists them, one qm_resource line each.

namespace resources {

struct Resource {
  const char* name;
  const char* type;
  const uint8_t* data;
  size_t size;
};

class EResNotFound : public std::runtime_error {
 public:
  explicit EResNotFound(const std::string& name)
      : std::runtime_error("Resource " + name + " not found") {}
};

// nullptr when the program carries no such resource.
const Resource* FindResource(std::string_view name, std::string_view type);

// The resource, or EResNotFound.
const Resource& RequireResource(std::string_view name, std::string_view type);

}  // namespace resources
