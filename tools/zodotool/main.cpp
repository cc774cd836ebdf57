// zodotool: the story author's tool.
#include <cstdio>
#include <cstring>

#include "zodotool.h"

namespace {

constexpr const char* kUsage =
    "usage: zodotool SUBCOMMAND ...\n"
    "  items FILE [--int]                       every item of a data file, one JSON string a line\n"
    "  png2img IN.png OUT [--mask OUT2] [--nearest]\n"
    "                                           a PNG to an image file (a masked pair with --mask;\n"
    "                                           --nearest moves other colours to the palette's nearest)\n"
    "  img2png IN OUT.png [--over IN2]          an image file (or a masked pair) to a PNG\n"
    "  map2png MAPFILE NAME OUT.png [--game DIR] [--no-people]\n"
    "                                           one map drawn as the game draws it\n"
    "  lint [DIR]                               checks everything the game can reach\n"
    "  build-game SRC OUT                       builds a game's playable tree from its sources\n"
    "  new DIR [--title \"NAME\"]                a small playable game to start from, in DIR\n"
    "  palette OUT.gpl|OUT.pal|OUT.png          the default palette for paint programs\n"
    "  map2tmx MAPFILE OUTDIR [--game DIR]      a map file as a folder of Tiled maps and a world\n"
    "  tmx2map WORLDFILE OUT.MAP [--game DIR]   a Tiled world back to a map file\n"
    "  --version                                the tool's version\n"
    "The guide to every file and command: docs/authoring.md\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s\n", kToolVersion);
    return 0;
  }
  const ToolArgs args(argv + 2, argv + argc);
  const std::string command = argv[1];
  if (command == "items") return ItemsCommand(args);
  if (command == "png2img") return Png2ImgCommand(args);
  if (command == "img2png") return Img2PngCommand(args);
  if (command == "map2png") return Map2PngCommand(args);
  if (command == "lint") return LintCommand(args);
  if (command == "build-game") return BuildGameCommand(args);
  if (command == "palette") return PaletteCommand(args);
  if (command == "new") return NewCommand(args);
  if (command == "map2tmx") return Map2TmxCommand(args);
  if (command == "tmx2map") return Tmx2MapCommand(args);
  std::fprintf(stderr, "zodotool: unknown subcommand %s\n%s", command.c_str(), kUsage);
  return 2;
}
