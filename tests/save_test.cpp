// The saved game: the 29-line file byte for byte, restoring by tags, and saves that cannot be
// written.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "flow/flow.h"
#include "game.h"
#include "host/headless/headless_host.h"
#include "support/fixture.h"

namespace {

const char* const kSave = "DATA\\SAVE.DAT";

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string FixtureSave() { return ReadFile(std::filesystem::path(ZODO_FIXTURES) / "save" / "full.dat"); }

// The state that tests/fixtures/save/full.dat holds: a negative number, a facing with its
// trailing blank, gaps among the skills and the items.
GameState FixtureState() {
  GameState s;
  s.hero = {42, 42, 17, 17, 9, -3, 6, 12};
  s.heroX = 0;
  s.heroY = 11;
  s.facing = "WEST ";
  s.mapFile = "DATA\\MAPS\\WORLD.MAP";
  s.mapSection = "!TOWN";
  s.skills = {"NIGHT REQUIEM", "", "SHADOW REQUIEM", "", ""};
  s.items = {"COKE", "", "", "DIET SPRITE", "", "", "VANILLA COKE", "", "", "COKE"};
  return s;
}

// A game run in this process, so that operations can be called directly.
struct Session {
  Session(const FixtureGame& fixture, const std::string& input)
      : host(ParseInputScript(input), HeadlessOptions{}), game(std::make_unique<Game>()) {
    game->services.host = &host;
    game->services.gameDir = fixture.dir;
    WireGame(*game);
  }
  HeadlessHost host;
  std::unique_ptr<Game> game;
};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// A blank line after each tagged record and before "!ITEMS". The slot lines are read in a row,
// so a blank line among them would be a slot of its own.
std::string BlankLinesBetweenRecords(const std::string& file) {
  std::string out;
  std::size_t line = 0;
  for (std::size_t start = 0; start < file.size(); ++line) {
    const std::size_t end = file.find("\r\n", start) + 2;
    out += file.substr(start, end - start);
    if (line < 12 || line == 17) out += "\r\n";
    start = end;
  }
  return out;
}

TEST(SaveFile, WritesTheTwentyNineLinesByteForByte) {
  EXPECT_EQ(SaveFileText(FixtureState()), FixtureSave());
  // hp and sp are not in the file.
  GameState hurt = FixtureState();
  hurt.hero.hp = 1;
  hurt.hero.sp = -5;
  EXPECT_EQ(SaveFileText(hurt), FixtureSave());
}

TEST(SaveFile, RestoresEveryFieldByItsTag) {
  const std::string file = FixtureSave();
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"as written", file},
      {"blank lines between records", BlankLinesBetweenRecords(file)},
      {"an extra line between !ATK and !DEF",
       Replace(file, "\"!ATK\",9\r\n", "\"!ATK\",9\r\nnotes, 77, \"!X\"\r\n")},
      {"extra items after a value", Replace(file, "\"!HP\",42\r\n", "\"!HP\",42,\"junk\",-1\r\n")},
      {"all records on one line", ReplaceAll(file, "\r\n", ",")},
      {"facing without its blank, unquoted", Replace(file, "\"WEST \"", "WEST")},
  };
  for (const auto& c : cases) {
    FixtureGame fixture;
    fixture.WriteBytes(kSave, c.text);
    Session session(fixture, "");
    GameState& state = session.game->state;
    state.hero.hp = 3;
    state.hero.sp = 99;
    state.items[4] = "left over";
    ASSERT_TRUE(RestoreGame(*session.game)) << c.name;
    EXPECT_EQ(GameStateJson(state), GameStateJson(FixtureState())) << c.name;
  }
}

TEST(SaveFile, WithoutASavedGameNothingChanges) {
  const struct {
    const char* name;
    std::string text;  // "-" for no file at all
  } cases[] = {
      {"no file", "-"},
      {"empty file", ""},
      {"blanks only", "   "},
      {"no marker", "\"!HP\",42\r\n\"!SP\",17\r\n\r\n"},
      {"flag 0", Replace(FixtureSave(), "\"!SAVE\",1", "\"!SAVE\",0")},
      {"flag 2", Replace(FixtureSave(), "\"!SAVE\",1", "\"!SAVE\",2")},
      // Nothing after a flag other than 1 is read, not even what would be a failure.
      {"flag 0 then an overflow", "\"!SAVE\",0\r\n\"!HP\",40000\r\n"},
  };
  for (const auto& c : cases) {
    FixtureGame fixture;
    if (c.text != "-") fixture.WriteBytes(kSave, c.text);
    Session session(fixture, "");
    session.game->state = FixtureState();
    session.game->state.hero.hp = 5;
    const std::string before = GameStateJson(session.game->state);
    EXPECT_FALSE(RestoreGame(*session.game)) << c.name;
    EXPECT_EQ(GameStateJson(session.game->state), before) << c.name;
    EXPECT_EQ(session.game->services.openFiles, 0) << c.name;
  }
}

TEST(SaveFile, AMissingTagAfterTheFlagIsAFailure) {
  const struct {
    const char* name;
    std::string text;
    std::string message;
  } cases[] = {
      {"missing", Replace(FixtureSave(), "\"!FACING\",\"WEST \"\r\n", ""), "past end of file"},
      {"misspelt", Replace(FixtureSave(), "\"!X\",0", "\"!x\",0"), "past end of file"},
      // "!Y" before "!X": the scan for "!Y" starts after "!X" and reads past the end.
      {"out of order", Replace(FixtureSave(), "\"!X\",0\r\n\"!Y\",11\r\n", "\"!Y\",11\r\n\"!X\",0\r\n"),
       "past end of file"},
      {"overflow", Replace(FixtureSave(), "\"!SKL\",12", "\"!SKL\",40000"), "number overflow"},
  };
  for (const auto& c : cases) {
    FixtureGame fixture;
    fixture.WriteBytes(kSave, c.text);
    Session session(fixture, "");
    try {
      RestoreGame(*session.game);
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const FatalError& error) {
      EXPECT_NE(error.message.find(c.message), std::string::npos) << c.name << ": " << error.message;
      EXPECT_NE(error.message.find("SAVE.DAT"), std::string::npos) << c.name << ": " << error.message;
    }
  }
}

}  // namespace

namespace {

const char* const kMapFile = "DATA\\MAPS\\WORLD.MAP";

// A map whose one person, north of (4, 4), moves the hero to the saved place and saves.
void WriteSavePoint(const FixtureGame& fixture, const std::string& afterSave) {
  std::string grid;
  for (int i = 0; i < 240; ++i) grid += "-1\n";
  fixture.WriteText(kMapFile,
                    "!TILESET\n-1, DATA\\TILES\\GRASS.TIL\n!TOWN\n" + grid +
                        "!FIGHTING, 0\n!NPC\n!NPSCRIPT, 4, 3\n@MODLOCATION, 0, 11, WEST\n@SAVEDISK\n" +
                        afterSave + "!ENDSCRIPT\n#NPC\n");
}

void PutInFrontOfTheSavePoint(GameState& state) {
  state = FixtureState();
  state.hero.hp = 1;
  state.hero.sp = 0;
  state.heroX = 4;
  state.heroY = 4;
  state.facing = kNorth;
}

// The dialog box's text row, column 2 on: one letter colour per character, 0 for a blank.
std::string BoxText(const Frame& frame, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint8_t colour = At(frame, 12 + 6 * static_cast<int>(i), 153);
    char found = ' ';
    for (char c = 'A'; c <= 'Z'; ++c) {
      if (FixtureGame::FontColour(c) == colour) found = c;
    }
    text += found;
  }
  return text;
}

}  // namespace

namespace {

TEST(SaveDisk, RefillsAndWritesTheFileByteForByte) {
  FixtureGame fixture;
  fixture.AddFont();
  WriteSavePoint(fixture, "");
  const auto box = fixture.dir / "box.raw";
  Session session(fixture, "SHOT " + box.string() + "\nENTER\n");
  Game& game = *session.game;
  PutInFrontOfTheSavePoint(game.state);
  FillBox(game, 0, 100, 319, 199, 7);
  const Frame before = game.services.screen;
  RunNpcScript(game, kNorth);
  EXPECT_EQ(fixture.ReadBytes(kSave), FixtureSave());
  EXPECT_FALSE(std::filesystem::exists(fixture.PathOf("DATA\\SAVE.DAT.NEW")));
  EXPECT_EQ(game.state.hero.hp, 42);
  EXPECT_EQ(game.state.hero.sp, 17);
  EXPECT_EQ(BoxText(ReadRaw(box), 11), "GAME SAVED ");
  EXPECT_EQ(game.services.screen, before);  // the box put back what it covered
}

TEST(SaveDisk, ASaveThatCannotBeWrittenKeepsTheOldOneAndTheGameGoesOn) {
  const std::string old = "\"!SAVE\",1\r\n\"!HP\",7\r\n";
  const struct {
    const char* name;
    void (*refuse)(const FixtureGame&);
  } cases[] = {
      {"read-only save file",
       [](const FixtureGame& f) {
         std::filesystem::permissions(f.PathOf(kSave), std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::group_read |
                                                           std::filesystem::perms::others_read);
       }},
      // Root may write anywhere, so the refusal is a directory where the new file would go.
      {"a directory in the new file's place",
       [](const FixtureGame& f) { std::filesystem::create_directories(f.PathOf("DATA\\SAVE.DAT.NEW")); }},
  };
  for (const auto& c : cases) {
    FixtureGame fixture;
    fixture.AddFont();
    WriteSavePoint(fixture, "@MODLOCATION, 8, 9, EAST\n");
    fixture.WriteBytes(kSave, old);
    c.refuse(fixture);
    const auto box = fixture.dir / "box.raw";
    Session session(fixture, "SHOT " + box.string() + "\nENTER\n");
    Game& game = *session.game;
    PutInFrontOfTheSavePoint(game.state);
    RunNpcScript(game, kNorth);
    EXPECT_EQ(fixture.ReadBytes(kSave), old) << c.name;
    EXPECT_EQ(BoxText(ReadRaw(box), 11), "SAVE FAILED") << c.name;
    // The person's list went on, and nothing in memory was lost.
    EXPECT_EQ(game.state.heroX, 8) << c.name;
    EXPECT_EQ(game.state.hero.hp, 42) << c.name;
    EXPECT_EQ(game.state.skills[2], "SHADOW REQUIEM") << c.name;
  }
}

}  // namespace
