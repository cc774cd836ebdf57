// A 64-bit generator (splitmix64) giving 53-bit uniform reals, reseeded from a real's bits.
#include "services/random.h"

#include <cstdint>
#include <cstring>

namespace {

std::uint64_t Next(RandomState& r) {
  std::uint64_t z = (r.state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

double RandomNumber(RandomState& random) { return static_cast<double>(Next(random) >> 11) * 0x1.0p-53; }

void SeedRandom(RandomState& random, double seed) {
  // The seed's bits (memcpy rather than std::bit_cast, which the web build's library lacks).
  const double value = seed + 0.0;
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  random.state = bits ^ 0x6a09e667f3bcc909ULL;
  Next(random);
}
