/*
 * Finds embedded resources by walking a null-terminated table from its start, so the first of two
 * matching entries wins; RequireResource builds on FindResource and turns its nullptr into an
 * exception.
 */
#include "resources/Resources.h"

#include <algorithm>
#include <cctype>

namespace resources {

// Written by the build from resources/CMakeLists.txt; ends with nullptr.
extern const Resource* const kResourceTable[];

namespace {

bool sameText(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads b for the whole length of a.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

const Resource* FindResource(std::string_view name, std::string_view type) {
  for (const Resource* const* entry = kResourceTable; *entry; ++entry) {
    if (sameText((*entry)->name, name) && sameText((*entry)->type, type)) return *entry;
  }
  return nullptr;
}

const Resource& RequireResource(std::string_view name, std::string_view type) {
  const Resource* found = FindResource(name, type);
  if (!found) throw EResNotFound(std::string(name));
  return *found;
}

}  // namespace resources
