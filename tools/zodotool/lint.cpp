// lint: the walk from the start scripts, reporting, files and the command lists of scripts.
#include "lint.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "services/text_path.h"
#include "zodotool.h"

namespace fs = std::filesystem;

namespace {

const std::string kIntro = "DATA\\STARTUP\\INTRO.SPT";
const std::string kTitle = "DATA\\STARTUP\\TITLE.SPT";
const std::string kBegin = "DATA\\STARTUP\\DIBEGIN.SPT";
// The title menu's cursor: its column and the tops of its three rows, 16 pixels apart.
constexpr int kTitleCursorX = 85;
constexpr int kTitleRows[] = {108, 124, 140};

// Whether a picture at (x, y) covers part of a title menu row right of the cursor's column, where
// the entries' labels stand.
bool OnTitleMenu(int x, int y, const ImageInfo& info) {
  return x + info.width > kTitleCursorX && y < kTitleRows[2] + 16 && y + info.height > kTitleRows[0];
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string At(int x, int y) {
  char text[32];
  std::snprintf(text, sizeof text, "(%d, %d)", x, y);
  return text;
}

bool OnMap(int x, int y) { return x >= 0 && x < kMapColumns && y >= 0 && y < kMapRows; }

bool KnownFacing(const std::string& facing) {
  return facing == kNorth || facing == kSouth || facing == kEast || facing == kWest;
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Tile units are 16 pixels; anything else is pixels already.
std::optional<int> Pixels(int value, int units) {
  const long long pixels = units == 1 ? 16LL * value : value;
  if (pixels < -32768 || pixels > 32767) return std::nullopt;
  return static_cast<int>(pixels);
}

bool PatchOnScreen(int x, int y) {
  return x >= 0 && y >= 0 && x + 16 <= kScreenWidth && y + 17 <= kScreenHeight;
}

// Bare LF characters: the reader takes only CR (with its LF) for a line end.
void CheckLineEnds(Linter& lint, const std::string& name, const std::vector<std::uint8_t>& data) {
  int line = 1, bare = 0, first = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] != '\n') continue;
    if (i == 0 || data[i - 1] != '\r') {
      if (bare++ == 0) first = line;
    }
    ++line;
  }
  if (bare == 0) return;
  lint.Report(name, "line " + std::to_string(first) +
                        " ends with a bare LF, which the game does not take for a "
                        "line end (" +
                        std::to_string(bare) + (bare == 1 ? " such line" : " such lines") +
                        "; save it with CR LF line ends, or let build-game convert it; see "
                        "docs/authoring.md#line-ends)");
}

}  // namespace

const char* const kEdges[4] = {"!NORTH", "!EAST", "!SOUTH", "!WEST"};

std::vector<std::string> LintGame(const fs::path& gameDir) {
  Linter lint(gameDir);
  try {
    return lint.Run();
  } catch (const FatalError& failure) {
    // Every read is guarded; should one slip through, it is still a report and not a crash.
    lint.lines.push_back(failure.message);
  } catch (const std::exception& failure) {
    lint.lines.push_back(std::string("lint stopped: ") + failure.what());
  }
  return lint.lines;
}

// Paths are judged by their names, as the game follows them: a symlinked folder inside the game
// directory is inside it.
Linter::Linter(const fs::path& gameDir) {
  std::error_code ec;
  root = fs::absolute(gameDir, ec).lexically_normal();
  if (!root.has_filename()) root = root.parent_path();  // "game/" and "game" alike
  game.services.files.gameDir = root;
}

void Linter::Report(const std::string& file, const std::string& problem) {
  std::string line = file + ": " + problem;
  if (seen.insert(line).second) lines.push_back(std::move(line));
}

std::string Linter::DisplayName(const std::string& dosPath) const {
  const fs::path relative =
      ResolvePath(game.services.files, dosPath).lexically_normal().lexically_relative(root);
  if (!relative.empty() && *relative.begin() != ".." && relative != ".") return relative.generic_string();
  std::string name = dosPath;
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return name;
}

std::optional<fs::path> Linter::Resolve(const std::string& referrer, const std::string& dosPath) {
  const fs::path resolved = ResolvePath(game.services.files, dosPath).lexically_normal();
  const fs::path relative = resolved.lexically_relative(root);
  if (relative.empty() || *relative.begin() == "..") {
    Report(referrer.empty() ? DisplayName(dosPath) : referrer,
           "the path " + Quoted(dosPath) + " leaves the game directory");
    return std::nullopt;
  }
  return resolved;
}

std::optional<ItemStream> Linter::OpenText(const std::string& referrer, const std::string& dosPath) {
  const auto path = Resolve(referrer, dosPath);
  if (!path) return std::nullopt;
  std::error_code ec;
  if (dosPath.empty() || !fs::is_regular_file(*path, ec)) {
    if (referrer.empty()) {
      Report(DisplayName(dosPath), "missing: the game opens it");
    } else {
      Report(referrer, "cannot open " + Quoted(dosPath));
    }
    return std::nullopt;
  }
  std::ifstream in(*path, std::ios::binary);
  ItemStream stream;
  stream.file.path = DisplayName(dosPath);
  stream.file.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (bareLfDone.insert(stream.file.path).second) CheckLineEnds(*this, stream.file.path, stream.file.data);
  return stream;
}

RunState JoinBranches(const RunState& first, const RunState& second) {
  RunState joined = second;
  if (first.box != second.box) joined.box = BoxState::Unknown;
  joined.mapLoaded = first.mapLoaded || second.mapLoaded;
  const bool secondPlaced = OnMap(second.heroX, second.heroY) && KnownFacing(second.facing);
  if (!secondPlaced) {
    joined.heroX = first.heroX;
    joined.heroY = first.heroY;
    joined.facing = first.facing;
  }
  return joined;
}

std::vector<std::string> Linter::Run() {
  RunState state;
  state.box = BoxState::Closed;
  state.mapLoaded = false;
  state.newGame = true;
  Definition();
  StartScript("", kIntro, state);
  if (!state.terminated) StartScript("", kTitle, state);
  TitleMenuNames();
  if (!state.terminated) {
    // The title menu's cursor, on its three rows; the status menu's uses the same file.
    std::vector<ImagePlace> cursor;
    for (int y : kTitleRows) cursor.push_back({kTitleCursorX, y});
    for (int y : {72, 87, 102, 117}) cursor.push_back({165, y});
    Image("", game.definition.cursorFile, ImageKind::Sprite, cursor);
    const bool begun = StartScript("", kBegin, state);
    const std::string begin = DisplayName(kBegin);
    if (!state.terminated) explore = true;
    if (begun && !state.terminated) {
      if (!state.mapLoaded) Report(begin, "the new game enters the map with no map loaded (no \"@INITMAP\")");
      if (!OnMap(state.heroX, state.heroY)) {
        Report(begin, "the new game puts the hero at " + At(state.heroX, state.heroY) + ", off the map");
      }
      if (!KnownFacing(state.facing)) {
        Report(begin, "the new game's facing " + Quoted(state.facing) +
                          " is none of NORTH, EAST, SOUTH, WEST, so the hero is not drawn");
      }
    }
    SavedGame();
  }
  if (explore) {
    const std::vector<ImagePlace> anyTile = {{0, 0}, {16 * (kMapColumns - 1), 16 * (kMapRows - 1)}};
    for (const HeroSpriteFiles& sprite : game.definition.heroSprites) {
      MaskedPair("", sprite.sprite, sprite.mask, ImageKind::Sprite, anyTile);
    }
    FixedTexts();
  }
  if (game.commands.story) StoryEnd();
  Letters();
  AllLineEnds();
  return lines;
}

// A picture that the title script shows beside the menu's cursor carries the entries' words, which
// a player who cannot see never hears unless the game definition names them.
void Linter::TitleMenuNames() {
  const auto& names = game.definition.titleEntries;
  if (titleMenuPictures.empty() ||
      std::all_of(names.begin(), names.end(), [](auto& n) { return !n.empty(); }))
    return;
  Report(DisplayName(kTitle), "the picture " + Quoted(titleMenuPictures.front()) +
                                  " shows the title menu's entries, whose words the narration cannot say: "
                                  "name them in " +
                                  DisplayName(kGameDefinitionFile) +
                                  " (!SCREEN, TITLE MENU,\"NEW GAME\",\"CONTINUE\",\"QUIT\")");
}

bool Linter::StartScript(const std::string& referrer, const std::string& dosPath, RunState& state) {
  const auto resolved = Resolve(referrer, dosPath);
  if (!resolved) return false;
  const bool first = scriptsDone.insert(resolved->string()).second;
  if (!first && !state.newGame) {
    state.box = BoxState::Unknown;
    return true;
  }
  auto in = OpenText(referrer, dosPath);
  if (!in) return false;
  if (!in->SeekItem("!STARTSCRIPT")) {
    Report(in->file.path,
           "no \"!STARTSCRIPT\": the game reads past the end of the file (see docs/authoring.md#scripts)");
    return false;
  }
  return CommandList(*in, ListPlace{in->file.path, "", kStartRunner, false}, state);
}

void Linter::Report(const ListPlace& place, const std::string& problem) {
  Report(place.file, place.where.empty() ? problem : problem + " (" + place.where + ")");
}

bool Linter::CommandList(ItemStream& in, const ListPlace& place, RunState& state) {
  const RunnerSet other = place.runner == kStartRunner ? kPersonRunner : kStartRunner;
  auto report = [&](const std::string& problem) { Report(place, problem); };
  // The game skips a word that is no command, and then each of its operands as another word: one
  // report for the run.
  bool skipping = false;
  std::vector<OpenBlock> blocks;
  int choiceEnd = 0;  // the line where the last command, a choice, ended
  // The lines of places in the list, counted on from the place asked for before (LineAt's count,
  // which reads from the file's start, for every command would make a long script's lint slow).
  std::size_t countedTo = 0;
  int countedLine = 1;
  const auto lineAt = [&](std::size_t pos) {
    const std::size_t end = std::min(pos == 0 ? 0 : pos - 1, in.file.data.size());
    if (end < countedTo) {
      countedTo = 0;
      countedLine = 1;
    }
    countedLine +=
        static_cast<int>(std::count(in.file.data.begin() + static_cast<std::ptrdiff_t>(countedTo),
                                    in.file.data.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
    countedTo = end;
    return countedLine;
  };
  while (true) {
    const std::size_t wordStart = in.file.pos;
    const auto word = in.Item();
    if (!word) {
      report("no \"!ENDSCRIPT\": the game reads past the end of the file (see docs/authoring.md#scripts)");
      return false;
    }
    if (*word == "!ENDSCRIPT") {
      for (const OpenBlock& block : blocks)
        Report(block.at, "the block opened here has no @END before !ENDSCRIPT");
      return true;
    }
    // A record that meets the block's markers where a command word stands has lost its end: the
    // scan of a skipped record takes them as markers, so the block goes on from there.
    if (place.record && (*word == "#NPC" || *word == "!NPSCRIPT")) {
      report(*word == "#NPC" ? "no \"!ENDSCRIPT\" before \"#NPC\""
                             : "no \"!ENDSCRIPT\" before the next \"!NPSCRIPT\"");
      in.file.pos = wordStart;
      return true;
    }
    // What the command reports, draws and opens is blamed on its line, as the trace tells it.
    ListPlace at = place;
    at.file += ':';
    at.file += std::to_string(lineAt(in.file.pos));
    const Command* command = FindCommand(game.commands, *word, place.runner);
    if (!command && choiceEnd == lineAt(in.file.pos)) {
      Report(at, "\"@CHOICE\" has more than four answers: " + Quoted(*word) +
                     " is read as the next command word (see docs/authoring.md#choice)");
      skipping = true;
    }
    choiceEnd = 0;
    if (!command) {
      if (skipping || word->empty()) continue;
      skipping = true;
      if (FindCommand(game.commands, *word, other)) {
        Report(at, Quoted(*word) + (place.runner == kStartRunner
                                        ? " is known only to people's scripts; a start script skips it"
                                        : " is known only to start scripts; a person's script skips it"));
      } else {
        Report(at, "unknown command word " + Quoted(*word) + " (see docs/authoring.md#commands)");
      }
      continue;
    }
    skipping = false;
    CommandOperands operands;
    if (!ReadOperands(in, *command, at, operands)) return false;
    if (operands.Has(Operand::FourthAnswer)) choiceEnd = lineAt(in.file.pos);
    if (command->block != Block::None) {
      StoryBlock(*command, at, blocks, state);
      Story(operands, at, *command);
      continue;
    }
    // A command that ends the game inside a block ends it only when the block runs: its branch
    // reaches no further, and lint reads on.
    if (!Follow(*command, operands, at, state)) {
      if (blocks.empty()) return true;
      state.terminated = false;
      blocks.back().branchEnds = true;
    }
  }
}

bool Linter::ReadOperands(ItemStream& in, const Command& command, const ListPlace& place,
                          CommandOperands& operands) {
  auto report = [&](const std::string& problem) { Report(place, problem); };
  // In a record that the scan passes over, these two items are markers wherever they stand.
  auto marker = [&](const std::string& item) {
    if (!place.record) return;
    if (item == "#NPC") report("\"#NPC\" in the list ends the people's block whenever the record is skipped");
    if (item == "!NPSCRIPT")
      report("\"!NPSCRIPT\" in the list starts another record whenever the record is skipped");
  };
  const std::string word = Quoted(command.word);
  for (std::size_t i = 0; i < command.operands.size(); ++i) {
    const Operand role = command.operands[i];
    const OperandType type = KindOf(role).type;
    const std::string operand = "operand " + std::to_string(i + 1) + " of " + word;
    if (type == OperandType::Number) {
      const auto number = in.Integer();
      if (!number) {
        report("the operands of " + word + " run into the end of the file");
        return false;
      }
      if (!number->error.empty()) {
        report(operand + ": number overflow: " + number->raw);
      } else if (!number->raw.empty() && !HasLeadingNumber(number->raw)) {
        report(operand + " is not a number: " + Quoted(number->raw) + " (read as 0)");
      }
      marker(number->raw);
      operands.numbers[role] = number->value;
    } else {
      auto text = in.Item();
      if (!text) {
        report("the operands of " + word + " run into the end of the file");
        return false;
      }
      marker(*text);
      operands.texts[role] = type == OperandType::Facing ? FacingText(*text) : *text;
    }
  }
  return true;
}

// What a command draws, opens and leaves behind, by its operands and its description; false when
// it ends the game.
bool Linter::Follow(const Command& command, const CommandOperands& o, const ListPlace& place,
                    RunState& state) {
  const std::string suffix = place.where.empty() ? "" : " (" + place.where + ")";
  auto report = [&](const std::string& problem) { Report(place, problem); };
  const std::string word = Quoted(command.word);
  if (command.story) Story(o, place, command);
  if (o.Has(Operand::Text)) {
    Text(place.file, o.N(Operand::Column), o.N(Operand::Row), o.T(Operand::Text));
    texts.back().inBox = state.box == BoxState::Open;
  }
  if (o.Has(Operand::Picture)) {
    const int x = o.N(Operand::X), y = o.N(Operand::Y);
    const auto info = Image(place.file, o.T(Operand::Picture), ImageKind::Picture, {{x, y}});
    const bool title = place.file.rfind(DisplayName(kTitle) + ":", 0) == 0;  // "FILE:LINE"
    if (info && info->loaded && title && OnTitleMenu(x, y, *info)) {
      titleMenuPictures.push_back(o.T(Operand::Picture));
    }
  }
  if (o.Has(Operand::Slot)) SpriteSlot(command, o, place);
  if (o.Has(Operand::FadeMode)) {
    const std::string& mode = o.T(Operand::FadeMode);
    const int column = o.N(Operand::FadeColumn), row = o.N(Operand::FadeRow);
    if (Upper(mode) != "WHITE" && Upper(mode) != "BLACK" && Upper(mode) != "BOTH") {
      report(word + " mode " + Quoted(mode) + " is none of WHITE, BLACK, BOTH, so nothing is shown");
    } else if (row < 1 || row > 25 || column < 1 || column > 40) {
      report(word + " at column " + std::to_string(column) + ", row " + std::to_string(row) +
             " is outside the 40 x 25 text cells");
    } else if (const std::string& text = o.T(Operand::FadeText); column - 1 + text.size() > 40) {
      report(word + " text " + Quoted(text) + " at column " + std::to_string(column) +
             " runs past column 40 " + "and wraps onto row " + std::to_string(row + 1) + " (at most " +
             std::to_string(41 - column) + " characters from there)");
    }
  }
  if (o.Has(Operand::MapFile)) {
    const std::string heading = "!" + o.T(Operand::MapName);
    Map(place.file, o.T(Operand::MapFile), heading,
        "no map " + Quoted(heading) + " (named by " + place.file + suffix + "; " + word +
            " takes the name without its \"!\"; see docs/authoring.md#maps)");
    state.mapLoaded = true;
  }
  if (command.needs == Needs::LoadedMap && !state.mapLoaded) report(word + " with no map loaded");
  if (o.Has(Operand::HeroX)) {
    const int x = o.N(Operand::HeroX), y = o.N(Operand::HeroY);
    state.heroX = x;
    state.heroY = y;
    state.facing = o.T(Operand::Facing);
    if (!state.newGame && !OnMap(x, y)) report(word + " puts the hero at " + At(x, y) + ", off the map");
  }
  if (command.opens == Opens::NewGameFile) NewGame(state);
  if (o.Has(Operand::EnemyFile)) Enemy(place.file, o.T(Operand::EnemyFile));
  if (o.Has(Operand::ScriptFile)) {
    RunState nested;
    StartScript(place.file, o.T(Operand::ScriptFile), nested);
  }
  if (command.opens == Opens::SavedGame) saveDisk = true;
  if (command.needs == Needs::OpenBox && state.box == BoxState::Closed)
    report(word + " with no dialog box open");
  switch (command.box) {
    case BoxAfter::Kept:
      break;
    case BoxAfter::Open:
      state.box = BoxState::Open;
      break;
    case BoxAfter::Closed:
      state.box = BoxState::Closed;
      break;
    case BoxAfter::Unknown:
      state.box = BoxState::Unknown;
      break;
  }
  if (command.endsGame) state.terminated = true;
  return !command.endsGame;
}

// A sprite slot's command: its place in pixels (or tiles), the patch it saves under the sprite,
// and the images it puts there.
void Linter::SpriteSlot(const Command& command, const CommandOperands& o, const ListPlace& place) {
  auto report = [&](const std::string& problem) { Report(place, problem); };
  const std::string word = Quoted(command.word);
  const int slot = o.N(Operand::Slot), units = o.Has(Operand::Units) ? o.N(Operand::Units) : 0;
  const auto x = Pixels(o.N(Operand::X), units), y = Pixels(o.N(Operand::Y), units);
  if (!x || !y) {
    report(word + " at " + At(o.N(Operand::X), o.N(Operand::Y)) + " in tiles: number overflow");
    return;
  }
  if (slot < 0 || slot > 2) return;
  if (!PatchOnScreen(*x, *y)) {
    report(word + " at " + At(*x, *y) + ": the 16 x 17 patch under the sprite falls off the screen");
  }
  if (!o.Has(Operand::FirstFile)) return;
  if (o.Has(Operand::Masked) && o.N(Operand::Masked) == 1) {
    MaskedPair(place.file, o.T(Operand::FirstFile), o.T(Operand::SecondFile), ImageKind::Sprite, {{*x, *y}});
  } else {
    Image(place.file, o.T(Operand::FirstFile), ImageKind::Sprite, {{*x, *y}});
  }
}

// Lines that end in LF alone in any text file under DATA, reached by the game or not: a file
// broken this way hides the files that only it leads to. Image files begin with their tag 0xFD;
// a file with other control bytes is not text.
void Linter::AllLineEnds() {
  std::error_code ec;
  std::vector<fs::path> files;
  for (const auto& top : fs::directory_iterator(root, ec)) {
    if (Upper(top.path().filename().string()) != "DATA" || !top.is_directory(ec)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(top.path(), ec)) {
      if (entry.is_regular_file(ec)) files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const std::string name = file.lexically_relative(root).generic_string();
    if (bareLfDone.count(name)) continue;
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    if (!data.empty() && data[0] == 0xFD) continue;
    const bool text = std::none_of(data.begin(), data.end(), [](std::uint8_t c) {
      return c < 32 && c != '\t' && c != '\n' && c != '\r' && c != 26;
    });
    if (!text) continue;
    bareLfDone.insert(name);
    CheckLineEnds(*this, name, data);
  }
}

int LintCommand(const std::string& dirName) {
  const fs::path dir = PathOfText(dirName);
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    std::fprintf(stderr, "zodotool: no game directory %s\n", dir.string().c_str());
    return 2;
  }
  const std::vector<std::string> problems = LintGame(dir);
  for (const std::string& line : problems) std::printf("%s\n", line.c_str());
  return problems.empty() ? 0 : 1;
}
