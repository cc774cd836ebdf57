// Random numbers: a 64-bit generator (splitmix64) giving 53-bit uniform reals.
#pragma once

#include <cstdint>

struct RandomState {
  std::uint64_t state = 0x853c49e6748fea9bULL;
};

double RandomNumber(RandomState& random);  // uniform in [0, 1), 53 bits
void SeedRandom(RandomState& random, double seed);
