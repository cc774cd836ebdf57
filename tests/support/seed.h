// Test support: the seed of a test that draws random numbers. ZODO_TEST_SEED in the environment
// gives it (to run a failure again, with the seed that its message names); else a test with a
// fixed seed keeps its own, and one that wants a fresh draw each run gets one. The caller puts
// the seed into a SCOPED_TRACE, so that every failure names it.
#pragma once

#include <cstdlib>
#include <optional>
#include <random>
#include <string>

inline unsigned TestSeed(std::optional<unsigned> fixed = std::nullopt) {
  if (const char* given = std::getenv("ZODO_TEST_SEED"); given && *given) {
    return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
  }
  return fixed ? *fixed : std::random_device{}();
}

inline std::string SeedTrace(unsigned seed) {
  return "seed " + std::to_string(seed) + " (ZODO_TEST_SEED=" + std::to_string(seed) + " runs it again)";
}
