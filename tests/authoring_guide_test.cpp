// docs/authoring.md, the authors' guide, against the engine: every command of the table is
// described with its operands and runners, every fixed file is named, every anchor that lint
// points to exists, and every example still reads as the guide shows it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "services/services.h"
#include "services/tune_file.h"
#include "state/game_definition.h"
#include "state/state.h"
#include "support/run_program.h"
#include "world/game.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = fs::path(ZODO_FIXTURES).parent_path().parent_path();
const fs::path kGuide = kRoot / "docs" / "authoring.md";

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

const std::vector<std::string>& Guide() {
  static const std::vector<std::string> lines = Lines(Bytes(kGuide));
  return lines;
}

// The lines of the section that starts with `heading`, up to the next heading of its level.
std::vector<std::string> Section(const std::string& heading) {
  std::vector<std::string> lines;
  bool in = false;
  for (const std::string& line : Guide()) {
    if (line == heading) {
      in = true;
      continue;
    }
    if (in && line.rfind("## ", 0) == 0) break;
    if (in) lines.push_back(line);
  }
  return lines;
}

// A marked example: the comment above a fenced block, and the block's lines.
struct Example {
  std::string mark;  // "example: game/...", "items", "numbers"
  std::vector<std::string> lines, result;
  std::size_t line = 0;
};

std::vector<Example> Examples() {
  std::vector<Example> examples;
  const auto& g = Guide();
  auto block = [&](std::size_t& i) {
    std::vector<std::string> lines;
    while (i < g.size() && g[i].rfind("```", 0) != 0) ++i;
    for (++i; i < g.size() && g[i] != "```"; ++i) lines.push_back(g[i]);
    ++i;
    return lines;
  };
  for (std::size_t i = 0; i < g.size(); ++i) {
    static const std::regex mark("<!-- (.*) -->");
    std::smatch m;
    if (!std::regex_match(g[i], m, mark)) continue;
    Example example;
    example.mark = m[1];
    example.line = i + 1;
    ++i;
    example.lines = block(i);
    if (example.mark == "items" || example.mark == "numbers") example.result = block(i);
    --i;
    examples.push_back(example);
  }
  return examples;
}

// GitHub's anchor for a heading: lower case, blanks to hyphens, other signs dropped.
std::string Anchor(const std::string& heading) {
  std::string anchor;
  for (char c : heading) {
    if (c >= 'A' && c <= 'Z') {
      anchor += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
      anchor += c;
    } else if (c == ' ') {
      anchor += '-';
    }
  }
  return anchor;
}

std::set<std::string> Anchors() {
  std::set<std::string> anchors;
  for (const std::string& line : Guide()) {
    if (line.rfind("#", 0) != 0) continue;
    const std::size_t text = line.find(' ');
    if (text != std::string::npos) anchors.insert(Anchor(line.substr(text + 1)));
  }
  return anchors;
}

struct TempDir {
  fs::path dir = fs::temp_directory_path() / ("zodo_guide_" + std::to_string(::getpid()));
  TempDir() { fs::create_directories(dir); }
  ~TempDir() { fs::remove_all(dir); }
};

std::string RunnerName(int runners) {
  return runners == kBothRunners ? "both" : runners == kStartRunner ? "start" : "person";
}

TEST(AuthoringGuide, DescribesEveryCommandOfTheTable) {
  const std::vector<std::string> section = Section("## Commands");
  ASSERT_FALSE(section.empty());
  std::set<std::string> described;
  std::map<std::string, std::string> rows;  // word -> "operands | runner"
  static const std::regex row(R"(\| `(@[A-Z-]+)` \| (.*) \| (both|start|person) \|)");
  for (const std::string& line : section) {
    if (line.rfind("### @", 0) == 0) described.insert(line.substr(4));
    std::smatch m;
    if (std::regex_match(line, m, row)) rows[m[1]] = std::string(m[2]) + " | " + std::string(m[3]);
  }
  const CommandTable table = MakeCommandTable();
  std::set<std::string> known;
  for (const Command& command : table.commands) {
    known.insert(command.word);
    EXPECT_TRUE(described.count(command.word)) << command.word << " has no section in the guide";
    ASSERT_TRUE(rows.count(command.word)) << command.word << " is missing from the guide's table";
    const std::string& entry = rows[command.word];
    EXPECT_EQ(entry.substr(entry.rfind("| ") + 2), RunnerName(command.runners)) << command.word;
    // The operands by the table's names, or "—" for none.
    std::string names;
    for (const Operand operand : command.operands)
      names += (names.empty() ? "" : ", ") + std::string(KindOf(operand).name);
    EXPECT_EQ(entry.substr(0, entry.rfind(" | ")), names.empty() ? "—" : names) << command.word;
  }
  for (const std::string& word : described) EXPECT_TRUE(known.count(word)) << word << " is no command";
}

TEST(AuthoringGuide, NamesEveryFileTheEngineOpensByName) {
  const std::string guide = Bytes(kGuide);
  std::vector<std::string> names = {
      "INTRO.SPT", "TITLE.SPT", "DIBEGIN.SPT", "DATINIT.DAT", "CURSOR.SPR", "SAVE.DAT", "JONNORTH", "JONEAST",
      "JONSOUTH",  "JONWEST",   "SLASH",       "TWINSTR",     "HOLYSAV",    "GUNSHOT",  ".LTR",     ".LSH",
      "APS",       "QCM",       "ECM",         "CLN",         "PER",        "CMA"};
  for (const ItemEntry& item : BuiltInDefinition().items) {
    names.push_back(item.banner.substr(item.banner.rfind('\\') + 1));
    names.push_back("`" + item.name + "`");
  }
  for (const SkillEntry& skill : BuiltInDefinition().skills) {
    names.push_back(skill.banner.substr(skill.banner.rfind('\\') + 1));
    names.push_back("`" + skill.name + "`");
  }
  for (const std::string& name : names) EXPECT_NE(guide.find(name), std::string::npos) << name;
  // Each kind of file has its section.
  const std::set<std::string> anchors = Anchors();
  for (const char* kind : {"scripts",    "new-game-file", "map-files", "tile-list",      "grids",
                           "encounters", "edges",         "people",    "enemies",        "images",
                           "tiles",      "letters",       "pictures",  "the-saved-game", "keys",
                           "screen",     "the-palette",   "limits",    "fatal-messages", "maps-in-tiled"}) {
    EXPECT_TRUE(anchors.count(kind)) << kind;
  }
}

// Lint's messages and the guide's own links lead to sections that exist.
TEST(AuthoringGuide, EveryLinkIntoTheGuideFindsItsSection) {
  const std::set<std::string> anchors = Anchors();
  static const std::regex toolLink(R"(docs/authoring\.md#([a-z0-9-]+))");
  int links = 0;
  for (const auto& entry : fs::directory_iterator(kRoot / "tools" / "zodotool")) {
    if (!entry.is_regular_file()) continue;
    const std::string source = Bytes(entry.path());
    for (std::sregex_iterator it(source.begin(), source.end(), toolLink), end; it != end; ++it, ++links) {
      EXPECT_TRUE(anchors.count((*it)[1])) << entry.path().filename() << ": #" << (*it)[1];
    }
  }
  EXPECT_GE(links, 10);
  static const std::regex guideLink(R"(\]\(#([a-z0-9-]+)\))");
  const std::string guide = Bytes(kGuide);
  for (std::sregex_iterator it(guide.begin(), guide.end(), guideLink), end; it != end; ++it) {
    EXPECT_TRUE(anchors.count((*it)[1])) << "#" << (*it)[1];
  }
}

// A fragment of the story's chapter, in the sample game (which asks for the story): a record of a
// people's block as it is, or commands as a person's script in an open box, put into the
// village's people block, where lint passes it.
void ExpectLintPassesInTheSampleStory(const fs::path& dir, const std::vector<std::string>& fragment) {
  const fs::path copy = dir / "story";
  fs::remove_all(copy);
  fs::copy(ZODO_SAMPLE_GAME, copy, fs::copy_options::recursive);
  std::vector<std::string> record = fragment;
  if (fragment.empty() || fragment.front().rfind("!", 0) != 0) {
    record = {"!NPSCRIPT, 10, 2", "@DIALOGBOX"};  // the tree north of the well
    record.insert(record.end(), fragment.begin(), fragment.end());
    record.insert(record.end(), {"@KEY", "@KILLBOX", "!ENDSCRIPT"});
  }
  const fs::path map = copy / "DATA" / "MAPS" / "WORLD.MAP";
  std::string text = Bytes(map);
  const std::size_t end = text.find("#NPC\r\n");
  ASSERT_NE(end, std::string::npos);
  text.insert(end, CrLf(record));
  std::ofstream(map, std::ios::binary) << text;
  const ProgramOutput lint = RunProgram({ZodotoolPath(), "lint", copy.string()});
  EXPECT_EQ(lint.out, "");
  EXPECT_EQ(lint.status, 0);
}

// Each example is the text of its file (whole, or a run of its lines), and reads as shown: the
// whole data files pass lint in the sample game, the art builds, the saved game restores, the
// story's fragments pass lint in a story game, and the item examples split as the engine's reader
// splits them.
TEST(AuthoringGuide, EveryExampleIsTakenFromItsFileAndStillReads) {
  const std::vector<Example> examples = Examples();
  ASSERT_GE(examples.size(), 10u);
  TempDir t;
  for (const Example& example : examples) {
    SCOPED_TRACE("docs/authoring.md:" + std::to_string(example.line) + " " + example.mark);
    if (example.mark == "items" || example.mark == "numbers") {
      TextFile file;
      file.path = "example";
      const std::string text = CrLf(example.lines);
      file.data.assign(text.begin(), text.end());
      std::vector<std::string> read;
      while (file.pos < file.data.size()) {
        read.push_back(example.mark == "items" ? JsonString(ReadItem(file))
                                               : std::to_string(ReadInteger(file)));
      }
      EXPECT_EQ(read, example.result);
      continue;
    }
    if (example.mark == "example: story") {
      ExpectLintPassesInTheSampleStory(t.dir, example.lines);
      continue;
    }
    static const std::regex mark(R"(example: ([^,]+)(, whole)?)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(example.mark, m, mark)) << example.mark;
    const std::string source = m[1];
    const bool whole = m[2].matched;
    const std::vector<std::string> file = Lines(Bytes(kRoot / source));
    ASSERT_FALSE(file.empty()) << source;
    if (whole) {
      EXPECT_EQ(example.lines, file);
    } else {
      const auto at = std::search(file.begin(), file.end(), example.lines.begin(), example.lines.end());
      EXPECT_NE(at, file.end()) << "not a run of lines of " << source;
    }
    if (!whole) continue;
    const std::string text = CrLf(example.lines);
    if (source.rfind("game/data/", 0) == 0) {
      const fs::path copy = t.dir / "game";
      fs::remove_all(copy);
      fs::copy(ZODO_SAMPLE_GAME, copy, fs::copy_options::recursive);
      std::ofstream(copy / "DATA" / source.substr(std::string("game/data/").size()), std::ios::binary)
          << text;
      const ProgramOutput lint = RunProgram({ZodotoolPath(), "lint", copy.string()});
      EXPECT_EQ(lint.out, "");
      EXPECT_EQ(lint.status, 0);
    } else if (source.rfind("game/art/", 0) == 0) {
      const fs::path src = t.dir / "src", built = t.dir / "built";
      fs::remove_all(src);
      fs::create_directories(src / "data");
      fs::create_directories(src / "art");
      std::ofstream(src / "art" / fs::path(source).filename(), std::ios::binary) << text;
      EXPECT_EQ(RunProgram({ZodotoolPath(), "build-game", src.string(), built.string()}).status, 0);
    } else if (source.rfind("tests/fixtures/save/", 0) == 0) {
      const fs::path dir = t.dir / "save";
      fs::create_directories(dir / "DATA");
      std::ofstream(dir / "DATA" / "SAVE.DAT", std::ios::binary) << text;
      auto game = std::make_unique<Game>();
      game->services.files.gameDir = dir;
      EXPECT_TRUE(RestoreGame(*game));
      EXPECT_EQ(game->state.mapSection.rfind('!', 0), 0u);
    } else if (source.rfind("tests/fixtures/tunes/", 0) == 0) {
      const TuneFile tune = ParseTuneFile(std::vector<std::uint8_t>(text.begin(), text.end()));
      EXPECT_EQ(tune.problem, "") << "line " << tune.line;
      EXPECT_FALSE(tune.notes.empty());
    } else {
      ADD_FAILURE() << "no check for a whole file from " << source;
    }
  }
}

}  // namespace

// The drinks and skills the engine has built in are defaults that a game definition changes: the
// sections on the new-game file, enemies and the limits, and any other that names one of them,
// say so and lead to the game definition.
TEST(AuthoringGuide, TheBuiltInDrinksAndSkillsAreDefaultsAGameDefinitionChanges) {
  std::vector<std::string> names;
  for (const ItemEntry& item : BuiltInDefinition().items) names.push_back(item.name);
  for (const SkillEntry& skill : BuiltInDefinition().skills) names.push_back(skill.name);
  std::set<std::string> headings = {"## New-game file", "## Enemies", "## Limits"};
  for (const std::string& line : Guide()) {
    if (line.rfind("## ", 0) != 0 || line == "## The game definition") continue;
    std::string text;
    for (const std::string& sectionLine : Section(line)) text += sectionLine + "\n";
    for (const std::string& name : names) {
      if (text.find("`" + name + "`") != std::string::npos ||
          text.find(" " + name + " ") != std::string::npos)
        headings.insert(line);
    }
  }
  for (const std::string& heading : headings) {
    std::string text;
    for (const std::string& line : Section(heading)) text += line + "\n";
    EXPECT_NE(text.find("built-in"), std::string::npos) << heading;
    EXPECT_NE(text.find("](#the-game-definition)"), std::string::npos) << heading;
  }
}
