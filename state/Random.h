#pragma once

#include <cstdint>

// The game's one random source. Every random choice of the running game and the scenes draws
// from it, so a run with a fixed seed and fixed input repeats exactly.

// A whole number from 0 to n - 1, uniformly; 0 when n is below 1.
int32_t Random(int32_t n);
// Restarts the sequence from this seed (the tests, the headless runner).
void RandomSeed(uint64_t seed);
// Seeds from the clock, once at start-up.
void Randomize();
