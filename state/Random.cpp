#include "state/Random.h"

#include <chrono>
#include <random>

namespace {

// The standard engine is specified bit for bit; the standard distributions are not, so the
// scaling to 0..n-1 is our own.
std::mt19937& engine() {
  static std::mt19937 generator(5489u);
  return generator;
}

}  // namespace

int32_t Random(int32_t n) {
  if (n < 1) return 0;
  const uint64_t draw = engine()();
  return static_cast<int32_t>((draw * static_cast<uint64_t>(n)) >> 32);
}

void RandomSeed(uint64_t seed) {
  engine().seed(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32)));
}

void Randomize() {
  RandomSeed(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
}
