// items: every item of a text data file as the game reads it, one a line.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "item_stream.h"
#include "services/text_path.h"
#include "zodotool.h"

int ItemsCommand(const std::string& path, bool asIntegers) {
  std::ifstream in(PathOfText(path), std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "zodotool: cannot open %s\n", path.c_str());
    return 1;
  }
  ItemStream items;
  items.file.path = path;
  items.file.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Item and Integer are empty only when AtEnd holds, so this test is what allows both results to
  // be dereferenced below.
  while (!items.AtEnd()) {
    if (!asIntegers) {
      std::printf("%s\n", JsonString(*items.Item()).c_str());
      continue;
    }
    const NumberItem number = *items.Integer();
    if (!number.error.empty()) {
      // Numbers already printed may still be buffered; flushing puts them out before the error,
      // which ends the listing at the first overflow.
      std::fflush(stdout);
      std::fprintf(stderr, "zodotool: %s\n", number.error.c_str());
      return 1;
    }
    std::printf("%d\n", number.value);
  }
  return 0;
}
