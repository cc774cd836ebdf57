// items, map2png and lint.
#include <cstdio>

#include "zodotool.h"

int ItemsCommand(const ToolArgs&) {
  std::fprintf(stderr, "zodotool: items is not built yet\n");
  return 1;
}

int Map2PngCommand(const ToolArgs&) {
  std::fprintf(stderr, "zodotool: map2png is not built yet\n");
  return 1;
}

int LintCommand(const ToolArgs&) {
  std::fprintf(stderr, "zodotool: lint is not built yet\n");
  return 1;
}
