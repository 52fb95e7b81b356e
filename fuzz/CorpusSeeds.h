#pragma once

// Seeds for a target whose inputs random bytes seldom reach: the first corpus folder among the
// fuzzer's arguments, when it is empty, gets the files the target makes with our own writers.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using SeedFiles = std::vector<std::vector<uint8_t>>;

inline void seedEmptyCorpus(int argc, char** argv, const std::function<SeedFiles()>& make) {
  for (int n = 1; n < argc; ++n) {
    const std::filesystem::path folder = argv[n];
    if (argv[n][0] == '-' || !std::filesystem::is_directory(folder)) continue;
    if (!std::filesystem::is_empty(folder)) return;
    int count = 0;
    for (const std::vector<uint8_t>& seed : make()) {
      std::ofstream out(folder / ("seed-" + std::to_string(++count)), std::ios::binary);
      out.write(reinterpret_cast<const char*>(seed.data()),
                static_cast<std::streamsize>(seed.size()));
    }
    return;
  }
}
