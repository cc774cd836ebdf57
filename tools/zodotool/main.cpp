// zodotool: the story author's tool.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "build-game") == 0) return 0;
  std::fprintf(stderr, "usage: zodotool items|png2img|img2png|map2png|lint|build-game ...\n");
  return 2;
}
