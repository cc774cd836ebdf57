// zodotool: the story author's tool. The command line: each subcommand's words and options, read
// as zododuri reads its own (CLI11), with --help on every subcommand and a usage error of one
// line naming the program (status 2).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/game_sources.h"
#include "platform/program_start.h"
#include "play.h"
#include "services/texts.h"
#include "zodotool.h"

namespace {

// One line of the tool's usage: the subcommand's synopsis and what it does. A description of
// several lines is broken where it holds "\n".
struct Usage {
  // Matched exactly against the first word of the command line, and used to look up the
  // description; it must be the same word that main hands to AddSubcommand.
  const char* name;
  const char* synopsis;
  // UsageLine indents the text after each "\n" here, while Description turns the break into a
  // blank.
  const char* does;
};

// ToolUsage lists this table in its order, and IsSubcommand accepts only its names. A subcommand
// added in main without a row here is refused before CLI11 sees it.
constexpr Usage kSubcommands[] = {
    {"items", "items FILE [--int]", "every item of a data file, one JSON string a line"},
    {"png2img", "png2img IN.png OUT [--mask OUT2] [--nearest]",
     "a PNG to an image file (a masked pair with --mask;\n--nearest moves other colours to the palette's "
     "nearest)"},
    {"img2png", "img2png IN OUT.png [--over IN2]", "an image file (or a masked pair) to a PNG"},
    {"map2png", "map2png MAPFILE NAME OUT.png [--game DIR] [--no-people]",
     "one map drawn as the game draws it"},
    {"lint", "lint [DIR]", "checks everything the game can reach"},
    {"build-game", "build-game SRC OUT", "builds a game's playable tree from its sources"},
    {"new", "new DIR [--title \"NAME\"]", "a small playable game to start from, in DIR"},
    {"palette", "palette OUT.gpl|OUT.pal|OUT.png", "the default palette for paint programs"},
    {"map2tmx", "map2tmx MAPFILE OUTDIR [--game DIR]", "a map file as a folder of Tiled maps and a world"},
    {"tmx2map", "tmx2map WORLDFILE OUT.MAP [--game DIR]", "a Tiled world back to a map file"},
    {"play", "play DIR [--trace] [--start PLACE]",
     "builds and plays a game's sources, again at every saved change"},
};

// Descriptions start in this column of the usage; a longer synopsis puts its description below.
constexpr std::size_t kDescriptionColumn = 43;

// Pads "  " and the synopsis to the description column. "items FILE [--int]" makes a line of 20
// characters and gets 23 blanks; the png2img synopsis makes one of 46, so its description starts
// on the next line.
std::string UsageLine(const std::string& synopsis, const std::string& does) {
  std::string line = "  " + synopsis;
  // The strict comparison keeps at least one blank between the two texts and the unsigned
  // subtraction above zero: a line of exactly 43 characters is broken too.
  line += line.size() < kDescriptionColumn ? std::string(kDescriptionColumn - line.size(), ' ')
                                           : "\n" + std::string(kDescriptionColumn, ' ');
  for (char c : does) line += c == '\n' ? "\n" + std::string(kDescriptionColumn, ' ') : std::string(1, c);
  return line + "\n";
}

// Built afresh from the table for the tool's own --help; --version has no row there, since it is
// no subcommand, and is added by hand.
std::string ToolUsage() {
  std::string text = "usage: zodotool SUBCOMMAND ...\n";
  for (const Usage& usage : kSubcommands) text += UsageLine(usage.synopsis, usage.does);
  text += UsageLine("--version", "the tool's version");
  return text + "The guide to every file and command: docs/authoring.md\n";
}

// The subcommand's description in its --help: the usage's words on one line.
std::string Description(const char* name) {
  for (const Usage& usage : kSubcommands) {
    if (std::strcmp(usage.name, name) != 0) continue;
    std::string text = std::string("zodotool ") + usage.synopsis + ": ";
    for (const char* c = usage.does; *c; ++c) text += *c == '\n' ? ' ' : *c;
    return text;
  }
  // A name without a row in the table describes itself.
  return name;
}

// The comparison is exact, so case matters and a shortened name is not taken.
bool IsSubcommand(const std::string& word) {
  for (const Usage& usage : kSubcommands) {
    if (word == usage.name) return true;
  }
  return false;
}

// The app owns the subcommand it returns. The help flag is set on each one because main takes the
// app's own flag away first, which leaves none to inherit.
CLI::App* AddSubcommand(CLI::App& app, const char* name) {
  CLI::App* sub = app.add_subcommand(name, Description(name));
  sub->set_help_flag("-h,--help", "print this subcommand's usage and exit");
  return sub;
}

// The two words of a subcommand that reads one thing and writes another.
void AddTwoWords(CLI::App* sub, std::string& first, const char* firstName, const char* firstHelp,
                 std::string& second, const char* secondName, const char* secondHelp) {
  // CLI11 fills positional words in the order they are added, so `first` must be added before
  // `second`. Both strings are bound by reference and must outlive the parse.
  sub->add_option(firstName, first, firstHelp)->required();
  sub->add_option(secondName, second, secondHelp)->required();
}

// When --game is given twice the last one counts, instead of being a usage error. Without it,
// gameDir keeps the value the caller gave it.
void AddGameOption(CLI::App* sub, std::string& gameDir) {
  sub->add_option("--game", gameDir,
                  "the game directory that DOS paths are relative to (default: the current one)")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

// The subcommand whose words were being read when the command line failed, or none.
const CLI::App* ChosenSubcommand(const CLI::App& app) {
  // CLI11 lists the subcommands it met while parsing, even when the parse failed later; main
  // allows one, so the front is the one meant.
  const std::vector<CLI::App*> chosen = app.get_subcommands();
  return chosen.empty() ? nullptr : chosen.front();
}

}  // namespace

int main(int systemArgc, char** systemArgv) {
  PrepareStandardStreams();
  ProgramArguments arguments(systemArgc, systemArgv);
  const int argc = arguments.Count();
  char** argv = arguments.Values();
  // Tested before CLI11 reads anything, so that a mistyped subcommand gets its own message. A word
  // starting with '-' is left to the app's options; an empty word is refused here.
  if (argc >= 2 && argv[1][0] != '-' && !IsSubcommand(argv[1])) {
    std::fprintf(stderr, "zodotool: unknown subcommand %s (zodotool --help lists them)\n",
                 OneLineText(argv[1]).c_str());
    return 2;
  }
  CLI::App app{"zodotool: the story author's tool", "zodotool"};
  // The same command line on every system: CLI11 on Windows would take "/word" for an option.
  app.allow_windows_style_options(false);
  app.set_help_flag();  // the tool's own usage instead, below
  app.add_flag_callback(
      "-h,--help",
      [] {
        // Success is a ParseError with exit code 0: throwing it ends the parse, so no missing
        // subcommand is reported, and the catch at the end of main returns 0.
        std::fputs(ToolUsage().c_str(), stdout);
        throw CLI::Success();
      },
      "print the subcommands and exit");
  app.set_version_flag("--version", kToolVersion);
  // Exactly one subcommand must be given; none at all is the RequiredError that the failure
  // message words anew.
  app.require_subcommand(1);

  // The callbacks below run inside app.parse and leave their command's result here. They capture
  // main's variables by reference, so they read the values parsed, not those of the time they were
  // registered.
  int status = 0;
  // These variables are shared by several subcommands, which works because only one of them runs
  // in a call.
  std::string file, second;
  bool flag = false;
  CLI::App* items = AddSubcommand(app, "items");
  items->add_option("FILE", file, "a text data file of the game")->required();
  items->add_flag("--int", flag, "the items as the numbers the game makes of them");
  items->callback([&] { status = ItemsCommand(file, flag); });

  Png2ImgArgs png2img;
  CLI::App* toImage = AddSubcommand(app, "png2img");
  AddTwoWords(toImage, png2img.in, "IN.png", "the PNG picture", png2img.out, "OUT",
              "the image file to write");
  toImage->add_option("--mask", png2img.mask,
                      "make a masked pair from the PNG's transparency; OUT2 is its second");
  toImage->add_flag("--nearest", png2img.nearest, "move colours outside the default palette to its nearest");
  toImage->callback([&] { status = Png2ImgCommand(png2img); });

  std::string over;
  CLI::App* toPng = AddSubcommand(app, "img2png");
  AddTwoWords(toPng, file, "IN", "the image file", second, "OUT.png", "the PNG to write");
  toPng->add_option("--over", over, "draw the masked pair IN, IN2 over black, as the game draws a sprite");
  toPng->callback([&] { status = Img2PngCommand(file, second, over); });

  Map2PngArgs map2png;
  CLI::App* drawMap = AddSubcommand(app, "map2png");
  drawMap->add_option("MAPFILE", map2png.mapFile, "the map file, a DOS path in the game directory")
      ->required();
  drawMap->add_option("NAME", map2png.name, "the map's name, as its heading gives it")->required();
  drawMap->add_option("OUT.png", map2png.out, "the PNG to write")->required();
  AddGameOption(drawMap, map2png.gameDir);
  drawMap->add_flag("--no-people", flag, "the map as the player sees it, without the people's outlines");
  drawMap->callback([&] {
    // The count tells a --game that was given from the default directory; Map2PngCommand adds its
    // hint about --game to an error only when none was given.
    map2png.gameNamed = drawMap->count("--game") > 0;
    // The shared flag means --no-people here, so it is turned round.
    map2png.people = !flag;
    status = Map2PngCommand(map2png);
  });

  // Shared by lint and new. The default serves lint alone, since new requires its DIR.
  std::string dir = ".";
  CLI::App* lint = AddSubcommand(app, "lint");
  lint->add_option("DIR", dir, "the game directory (default: the current one)");
  lint->callback([&] {
    // Lint checks a playable tree; of the sources it would report every file as missing.
    if (IsGameSources(dir)) {
      std::fprintf(
          stderr, "zodotool lint: %s\n",
          BuildItFirst(dir, "zodotool lint OUT (zodotool play " + dir + " lints every build)").c_str());
      // The words were well formed, so this is status 1 and not the 2 of a usage error.
      status = 1;
      return;
    }
    status = LintCommand(dir);
  });

  CLI::App* build = AddSubcommand(app, "build-game");
  AddTwoWords(build, file, "SRC", "the game's sources (data/ and art/)", second, "OUT",
              "the playable tree to build");
  build->callback([&] { status = BuildGameCommand(file, second); });

  std::string title;
  CLI::App* made = AddSubcommand(app, "new");
  made->add_option("DIR", dir, "a new or empty directory")->required();
  made->add_option("--title", title, "the game's name, shown on its title screen")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  made->callback([&] {
    // An absent title and an empty one differ: without --title NewCommand uses the scaffold's own
    // name, while --title "" reaches its check and is refused as too short.
    status = NewCommand(dir, made->count("--title") ? std::optional<std::string>(title) : std::nullopt);
  });

  CLI::App* palette = AddSubcommand(app, "palette");
  palette->add_option("OUT", file, "OUT.gpl (GIMP), OUT.pal (JASC) or OUT.png (a swatch)")->required();
  palette->callback([&] { status = PaletteCommand(file); });

  // The default for map2tmx and tmx2map; map2png keeps its directory in its own arguments.
  std::string gameDir = ".";
  CLI::App* toTiled = AddSubcommand(app, "map2tmx");
  AddTwoWords(toTiled, file, "MAPFILE", "the map file, its path or its DOS path in the game directory",
              second, "OUTDIR", "the folder of Tiled files to write");
  AddGameOption(toTiled, gameDir);
  toTiled->callback([&] { status = Map2TmxCommand(file, second, gameDir); });

  CLI::App* fromTiled = AddSubcommand(app, "tmx2map");
  AddTwoWords(fromTiled, file, "WORLDFILE", "the world file that map2tmx wrote", second, "OUT.MAP",
              "the map file to write");
  AddGameOption(fromTiled, gameDir);
  fromTiled->callback([&] { status = Tmx2MapCommand(file, second, gameDir); });

  PlayArgs play;
  CLI::App* playing = AddSubcommand(app, "play");
  playing->add_option("DIR", play.sources, "the game's sources (data/ and art/), as zodotool new writes them")
      ->required();
  playing->add_flag("--trace", play.trace, "the game's trace (zododuri --trace) on standard error");
  playing->add_option(
      "--start", play.start,
      "\"MAPFILE\",SECTION,X,Y: the first game a new one on that map, at that cell (zododuri --start)");
  // PlayCommand returns only when the test play is over, so app.parse lasts as long as the loop.
  playing->callback([&] { status = PlayCommand(play); });

  // A usage error is one line, naming the program and the subcommand. A word that fits nowhere
  // is named before a word that is missing.
  app.failure_message([](const CLI::App* failed, const CLI::Error& error) {
    // `failed` is the app whose exit is called below, so the subcommand has to be looked up from
    // it.
    const CLI::App* sub = ChosenSubcommand(*failed);
    const std::string name = sub ? "zodotool " + sub->get_name() : "zodotool";
    // The words CLI11 could not place, taken from the subcommand when there is one, else from the
    // app.
    const std::vector<std::string> extra = (sub ? sub : failed)->remaining();
    std::string problem = OneLineText(error.what());
    // "zodotool items A B" leaves B over and gives "zodotool items: one word too many: B (zodotool
    // items --help tells its usage)". With "zodotool items --foo" the missing FILE is the error
    // raised, but the unknown option is named.
    if (!extra.empty()) {
      problem =
          (extra.front().rfind('-', 0) == 0 ? "unknown option " : "one word too many: ") + extra.front();
    } else if (!sub && error.get_name() == "RequiredError") {
      problem = "give a subcommand";
    }
    return name + ": " + OneLineText(problem) + " (" + name + " --help tells " +
           (sub ? "its usage" : "the subcommands") + ")\n";
  });
  try {
    // Parsing also runs the chosen subcommand, through its callback.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // app.exit prints the help, the version or the failure message. CLI11's various error codes
    // all become 2; help and version stay 0.
    return app.exit(error) == 0 ? 0 : 2;
  }
  return status;
}
