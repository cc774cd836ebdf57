// The game definition: a fixture game that renames its hero, replaces every item and skill and
// rewrites the battle's texts, played through a battle, a drink, a learned skill, a save and a
// continue on screen dumps; the printed built-in definition read back as the engine's own
// values; one failure per kind of malformed file; the refusal of a saved game with unknown names.
#include "state/game_definition.h"

#include <gtest/gtest.h>

#include "support/explore_fixture.h"
#include "world/game.h"

namespace {

// True when each letter of `text` has its colour at the top left of its cell from (column, row):
// for texts drawn over a panel, where TextAt cannot see the cells' black.
bool LettersAt(const Frame& f, int column, int row, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t want = text[i] == ' ' ? 0 : FixtureGame::FontColour(text[i]);
    if (text[i] != ' ' && At(f, 6 * (column + static_cast<int>(i)), 9 * row) != want) return false;
  }
  return true;
}

const char* const kDefinition = "DATA\\STARTUP\\GAMEDEF.DAT";

// KIRA's game: two drinks and two skills of its own, its own battle texts, hero sprite, cursor,
// strike picture and first wait. Everything else keeps the engine's value.
const std::string kKirasDefinition =
    "REM, \"KIRA'S TALE\"\n"
    "!HERO\nNAME, \"KIRA\"\n"
    "SPRITE, NORTH, \"DATA\\PICS\\KIRAN.SPR\", \"DATA\\PICS\\KIRAN.MSK\"\n"
    "STRIKE PICTURE, \"CUT\"\n"
    "!ITEMS\n"
    "ITEM, \"APPLE JUICE\", HP, 7, \"GIVES 7 LIFE\", \"DATA\\PICS\\APPLE.BAN\", 0\n"
    "ITEM, \"PEAR CIDER\", SP, 3, \"GIVES 3 SP\", \"DATA\\PICS\\PEAR.BAN\", 2\n"
    "!SKILLS\n"
    "SKILL, \"MEND\", 1, HEAL, 9, \"\", 0, \"DATA\\PICS\\MEND.BAN\", \"MENDS 9 LIFE\", \"\", \"\"\n"
    "SKILL, \"FIRE WAVE\", 2, HIT, 3, \"FIRE\", 2, \"DATA\\PICS\\FIRE.BAN\", \"COSTS 2 SP\", \"BURNS THE "
    "FOE\", \"\"\n"
    "!TEXTS\n"
    "ENEMY APPEARS, \"A {ENEMY} BLOCKS THE WAY\"\n"
    "HERO DRINKS, \"{HERO} GULPS {NAME}\"\n"
    "HEALS HP, \"LIFE UP BY {N}\"\n"
    "HERO STRIKES, \"{HERO} CUTS FOR{N}\"\n"
    "ENEMY HITS, \"{ENEMY} BITES FOR{N}\"\n"
    "VICTORY, \"THE {ENEMY} IS BEATEN\"\n"
    "LEARNED, \"{HERO} MASTERS {NAME}\"\n"
    "DROP 2 1, \"FOUND PEAR CIDER\"\n"
    "DROP 2 2, \"FOUND PEAR CIDER\"\n"
    "GAME SAVED, \"KIRA'S TALE IS KEPT\"\n"
    "BATTLE ENTRY 1, \"CUT\"\n"
    "!SCREEN\n"
    "CURSOR, \"DATA\\PICS\\ARROW.SPR\"\n"
    "WINDOW TITLE, \"KIRA'S TALE\"\n"
    "FIRST WAIT, \"READY?\", 5\n";

// hp 12 of 30, sp 3 of 10, atk 5, def 4, agl 3, skl 2 (FIRE WAVE's level), at (5, 5) looking north.
const std::string kKirasNewGame =
    "30, 12\n10, 3\n5, 4\n3, 2, 5, 5\nNORTH\n\"APPLE JUICE\", \"\"\nMEND\n\"\"\n\"\"\n\"\"\n\"\"\n";

constexpr std::uint8_t kKiraColour = 60, kCursorColour = 61;

// The person north of the hero keeps the game.
struct KirasGame : ExploreGame {
  KirasGame() : ExploreGame("!NPC\n!NPSCRIPT, 5, 4\n@SAVEDISK\n!ENDSCRIPT\n#NPC\n", kKirasNewGame) {
    WriteText(kDefinition, kKirasDefinition);
    // The engine's own files are gone: the definition's stand in for them.
    for (const char* file :
         {"DATA\\STARTUP\\CURSOR.SPR", "DATA\\SPRITES\\JONNORTH.SPR", "DATA\\SPRITES\\JONNORTH.MSK"}) {
      std::filesystem::remove(PathOf(file));
    }
    WriteMaskedPair("DATA\\PICS\\KIRAN.SPR", "DATA\\PICS\\KIRAN.MSK", 16, 16,
                    std::vector<std::uint8_t>(256, kKiraColour));
    WriteSolidImage("DATA\\PICS\\ARROW.SPR", 10, 9, kCursorColour);
    for (const char* banner : {"APPLE", "PEAR", "MEND", "FIRE"}) {
      WriteSolidImage(std::string("DATA\\PICS\\") + banner + ".BAN", 20, 20, 9);
    }
    for (const char* effect : {"CUT", "FIRE"}) {
      WriteMaskedPair(std::string("DATA\\BATTLE\\") + effect + ".ATG",
                      std::string("DATA\\BATTLE\\") + effect + ".AGS", 20, 20,
                      std::vector<std::uint8_t>(400, 200));
    }
    WriteSolidImage("DATA\\ENEMY\\NEWT.PIC", 40, 40, 100);
    WriteText(
        "DATA\\ENEMY\\NEWT.ENM",
        "!GRAPHIC\nDATA\\ENEMY\\NEWT.PIC\n!NAME\nNEWT\n!HP\n1, 1\n!SP\n0, 0\n!ATK\n1\n!DEF\n0\n!AGL\n1\n"
        "!SKL\n1\n!ITMLV\n2\n");
    WriteText("DATA\\STARTUP\\DIBEGIN.SPT",
              "!STARTSCRIPT\n@INIT\n@FIGHT, DATA\\ENEMY\\NEWT.ENM\n@INITMAP, DATA\\MAPS\\TOWN.MAP, TOWN\n"
              "@DRAWMAP\n!ENDSCRIPT\n");
  }
};

TEST(GameDefinition, AGameOfItsOwnPlaysWithItsOwnNamesAndTexts) {
  KirasGame g;
  // The first wait; the intro's wait; the title's new game; the battle: the opening, a drink
  // (the hero acts first), the enemy's bite, the healing skill of slot 1 and a bite, back to the
  // main menu and the strike, then the victory's four lines; on the map, the talk that saves;
  // the status and skills menus.
  const std::string play = g.Shot("first") + "ENTER\nENTER\nENTER\n" + g.Shot("appears") + "ENTER\n" +
                           "DOWN\nENTER\n" + g.Shot("items") + "ENTER\n" + g.Shot("drink") + "ENTER\n" +
                           g.Shot("bite") + "ENTER\nESC\nDOWN\nDOWN\nENTER\nENTER\n" + g.Shot("mend") +
                           "ENTER\nENTER\nESC\n" + g.Shot("menu") + "ENTER\n" + g.Shot("strike") + "ENTER\n" +
                           g.Shot("victory") + "ENTER\nENTER\n" + g.Shot("learned") + "ENTER\n" +
                           g.Shot("drop") + "ENTER\n" + g.Shot("map") + "ENTER\n" + g.Shot("saved") +
                           "ENTER\n" + "ESC\n" + g.Shot("status") + "DOWN\nENTER\nDOWN\n" + g.Shot("skill") +
                           g.State("played") + "ESC\nDOWN\nDOWN\nENTER\n";
  const RunResult run = g.Run(play);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(TextAt(g.ShotFrame("first"), 0, 5), std::string(23, ' ') + "READY?");
  EXPECT_EQ(TextAt(g.ShotFrame("appears"), 2, 17), "A NEWT BLOCKS THE WAY");
  EXPECT_EQ(TextAt(g.ShotFrame("items"), 3, 17), "1. APPLE JUICE");
  EXPECT_EQ(TextAt(g.ShotFrame("drink"), 2, 17), "KIRA GULPS APPLE JUICE");
  EXPECT_EQ(TextAt(g.ShotFrame("drink"), 2, 18), "LIFE UP BY 7");
  EXPECT_EQ(TextAt(g.ShotFrame("bite"), 2, 17), "NEWT BITES FOR 0");
  EXPECT_EQ(TextAt(g.ShotFrame("mend"), 2, 17), "KIRA USES MEND");
  EXPECT_EQ(TextAt(g.ShotFrame("mend"), 2, 18), "LIFE UP BY 9");
  EXPECT_EQ(TextAt(g.ShotFrame("menu"), 2, 17), "CUT");
  EXPECT_EQ(TextAt(g.ShotFrame("strike"), 2, 17).substr(0, 13), "KIRA CUTS FOR");
  EXPECT_EQ(TextAt(g.ShotFrame("victory"), 2, 17), "THE NEWT IS BEATEN");
  EXPECT_EQ(TextAt(g.ShotFrame("learned"), 2, 17), "KIRA MASTERS FIRE WAVE");
  EXPECT_EQ(TextAt(g.ShotFrame("drop"), 2, 17), "FOUND PEAR CIDER");
  EXPECT_EQ(TileColour(g.ShotFrame("map"), 5, 5), kKiraColour);
  EXPECT_EQ(TextAt(g.ShotFrame("saved"), 2, 17), "KIRA'S TALE IS KEPT");
  EXPECT_TRUE(LettersAt(g.ShotFrame("status"), 2, 2, "KIRA"));
  EXPECT_EQ(At(g.ShotFrame("status"), 165, 72), kCursorColour);
  EXPECT_EQ(TextAt(g.ShotFrame("skill"), 2, 2).substr(0, 12), "2. FIRE WAVE");
  EXPECT_EQ(TextAt(g.ShotFrame("skill"), 2, 17), "COSTS 2 SP");
  EXPECT_EQ(TextAt(g.ShotFrame("skill"), 2, 18), "BURNS THE FOE");
  EXPECT_NE(g.StateJson("played").find("\"skills\":[\"MEND\",\"FIRE WAVE\",\"\""), std::string::npos)
      << g.StateJson("played");
  // The saved game keeps its format, the names its own.
  const std::string save = g.ReadBytes("DATA\\SAVE.DAT");
  EXPECT_NE(save.find("\"!SKILLS\"\r\n\"MEND\"\r\n\"FIRE WAVE\"\r\n"), std::string::npos) << save;
  EXPECT_NE(save.find("\"!ITEMS\"\r\n\"PEAR CIDER\"\r\n"), std::string::npos) << save;

  const RunResult continued = g.Run("ENTER\nENTER\nDOWN\nENTER\nESC\n" + g.Shot("continued") + "ENTER\n" +
                                    g.Shot("bag") + "ESC\nDOWN\nDOWN\nDOWN\nENTER\n");
  ASSERT_EQ(continued.status, 0) << continued.err;
  EXPECT_TRUE(LettersAt(g.ShotFrame("continued"), 2, 2, "KIRA"));
  EXPECT_EQ(TextAt(g.ShotFrame("bag"), 2, 2).substr(0, 13), "1. PEAR CIDER");
  EXPECT_EQ(TextAt(g.ShotFrame("bag"), 2, 17), "GIVES 3 SP");
}

TEST(GameDefinition, ThePrintedDefinitionIsTheBuiltInOne) {
  FixtureGame g;
  g.WriteBytes(kDefinition, GameDefinitionText(BuiltInDefinition(), EngineTexts{}));
  Game game;
  game.services.files.gameDir = g.dir;
  GameDefinition defined = BuiltInDefinition();
  defined.items.clear();
  defined.skills.clear();
  defined.strikePicture = defined.windowTitle = "";
  EngineTexts texts;
  for (const auto& [name, text] : NamedTexts(texts)) *text = "";
  texts.heroName = "";
  LoadGameDefinition(game.services.files, defined, texts);
  EXPECT_EQ(AllTexts(texts), AllTexts(EngineTexts{}));
  EXPECT_TRUE(defined.fromFile);
  EXPECT_EQ(GameDefinitionText(defined, texts), GameDefinitionText(BuiltInDefinition(), EngineTexts{}));
  ASSERT_EQ(defined.skills.size(), 5u);
  EXPECT_EQ(defined.skills[1].factor, 0.5);
  EXPECT_EQ(defined.skills[4].learnedAt, 19);
}

// A definition that leaves everything out but one text changes that text alone.
TEST(GameDefinition, WhatItLeavesOutKeepsTheBuiltInValue) {
  FixtureGame g;
  g.WriteText(kDefinition, "!TEXTS\nGAME OVER, \"THE END\"\n");
  Game game;
  game.services.files.gameDir = g.dir;
  LoadGameDefinition(game.services.files, game.definition, game.texts);
  EngineTexts expected;
  expected.gameOver = "THE END";
  EXPECT_EQ(AllTexts(game.texts), AllTexts(expected));
  EXPECT_EQ(GameDefinitionText(game.definition, EngineTexts{}),
            GameDefinitionText(BuiltInDefinition(), EngineTexts{}));
}

struct Malformed {
  const char* name;
  std::string text;
  std::string message;  // after "zododuri: DATA\STARTUP\GAMEDEF.DAT: "
};

class MalformedDefinition : public testing::TestWithParam<Malformed> {};

TEST_P(MalformedDefinition, EndsTheGameWithOneLineNamingSectionAndEntry) {
  FixtureGame g;
  g.WriteText(kDefinition, GetParam().text);
  const RunResult run = g.Run("ENTER\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "zododuri: DATA\\STARTUP\\GAMEDEF.DAT: " + GetParam().message + "\n");
}

const std::string kItem = "ITEM, \"TEA\", HP, 5, \"WARMS\", \"DATA\\TEA.BAN\", ";
std::string Skills(int count) {
  std::string skills;
  for (int i = 1; i <= count; ++i) {
    skills +=
        "SKILL, Z" + std::to_string(i) + ", 1, HIT, 2, \"ZAP\", 0, \"DATA\\ZAP.BAN\", \"\", \"\", \"\"\n";
  }
  return skills;
}

INSTANTIATE_TEST_SUITE_P(
    GameDefinition, MalformedDefinition,
    testing::Values(
        Malformed{"UnknownSection", "!WEAPONS\n",
                  "unknown section \"!WEAPONS\": the sections are !HERO, !ITEMS, !SKILLS, !TEXTS, !SCREEN, "
                  "!COMFORTS and !STORY"},
        Malformed{"EntryBeforeTheFirstSection", "NAME, \"KIRA\"\n",
                  "the entry \"NAME\" stands before the first section (!HERO, !ITEMS, !SKILLS, !TEXTS, "
                  "!SCREEN, !COMFORTS or !STORY)"},
        Malformed{"SectionTwice", "!HERO\n!TEXTS\n!HERO\n", "section !HERO appears twice"},
        Malformed{
            "UnknownComfort", "!COMFORTS\nESCAPE SKIPS EVERYTHING\n",
            "section !COMFORTS, entry 1 (ESCAPE SKIPS EVERYTHING): unknown entry: the comforts are ESCAPE "
            "SKIPS INTRODUCTION, TITLE AFTER DEFEAT, ESCAPE CLOSES STATUS and CONTINUE SAYS NO SAVE"},
        Malformed{
            "UnknownEntry", "!HERO\nNAME, \"KIRA\"\nHEIGHT, 3\n",
            "section !HERO, entry 2 (HEIGHT): unknown entry: the hero's entries are NAME, SPRITE and STRIKE "
            "PICTURE"},
        Malformed{"UnknownText", "!TEXTS\nGAME WON, \"YAY\"\n",
                  "section !TEXTS, entry 1 (GAME WON): no text of the engine has this name (zododuri "
                  "--print-gamedef lists them)"},
        Malformed{"UnknownFacing", "!HERO\nSPRITE, UP, \"A.SPR\", \"A.MSK\"\n",
                  "section !HERO, entry 1 (SPRITE \"UP\"): the facing is none of NORTH, EAST, SOUTH, WEST"},
        Malformed{"DrinkOfNeitherHpNorSp", "!ITEMS\nITEM, \"TEA\", XP, 5, \"WARMS\", \"DATA\\TEA.BAN\", 0\n",
                  "section !ITEMS, entry 1 (ITEM \"TEA\"): it restores \"XP\", neither HP nor SP"},
        Malformed{"NumberThatIsNoNumber",
                  "!ITEMS\nITEM, \"TEA\", HP, LOTS, \"WARMS\", \"DATA\\TEA.BAN\", 0\n",
                  "section !ITEMS, entry 1 (ITEM \"TEA\"): its amount \"LOTS\" is not a whole number from 0 "
                  "to 32767"},
        Malformed{
            "DropLevelOutOfRange", "!ITEMS\n" + kItem + "4\n",
            "section !ITEMS, entry 1 (ITEM \"TEA\"): its drop level \"4\" is not a whole number from 0 to 3"},
        Malformed{"EntryCutShort", "!ITEMS\nITEM, \"TEA\", HP, 5\n!SKILLS\n",
                  "section !ITEMS, entry 1 (ITEM \"TEA\"): the entry ends before its description"},
        Malformed{"EmptyCatalogue", "!ITEMS\n!TEXTS\n",
                  "section !ITEMS is empty: leave it out to keep the built-in catalogue"},
        Malformed{"SecondItemOfOneName", "!ITEMS\n" + kItem + "0\n" + kItem + "0\n",
                  "section !ITEMS, entry 2 (ITEM \"TEA\"): a second item of this name"},
        Malformed{
            "ThirdItemOfOneDropLevel",
            "!ITEMS\n" + kItem + "1\nITEM,A,HP,1,\"\",\"\",1\nITEM,B,HP,1,\"\",\"\",1\n",
            "section !ITEMS, entry 3 (ITEM \"B\"): a third item of drop level 1: a level drops at most two"},
        Malformed{
            "UnknownSkillEffect", "!SKILLS\nSKILL, \"ZAP\", 1, FREEZE, 2\n",
            "section !SKILLS, entry 1 (SKILL \"ZAP\"): unknown skill effect \"FREEZE\": the effects are HEAL "
            "and HIT"},
        Malformed{"SpreadFactorOfNothing",
                  "!SKILLS\nSKILL, \"ZAP\", 1, HIT, 0, \"ZAP\", 0, \"DATA\\ZAP.BAN\", \"\", \"\", \"\"\n",
                  "section !SKILLS, entry 1 (SKILL \"ZAP\"): its spread factor \"0\" is not a number above 0 "
                  "and up "
                  "to 100"},
        Malformed{"SixthSkill", "!SKILLS\n" + Skills(6),
                  "section !SKILLS, entry 6 (SKILL): a sixth skill: the hero has five skill slots"},
        // Texts that could not be shown end the game when the file is read, not when drawn.
        Malformed{
            "UnknownField", "!TEXTS\nGAME SAVED, \"SAVED {FOO}\"\n",
            "line 2: section !TEXTS, entry 1 (GAME SAVED): {FOO} is no field of this text (it has none)"},
        Malformed{
            "FieldOfAnotherText", "!TEXTS\nREM, \"the hero runs\"\nFLED, \"{ENEMY} FLED\"\n",
            "line 3: section !TEXTS, entry 1 (FLED): {ENEMY} is no field of this text (its fields: {HERO})"},
        Malformed{"UnclosedBrace", "!TEXTS\nGAME SAVED, \"SAVED\"\nBATTLE HP, \"HP {N\"\n",
                  "line 3: section !TEXTS, entry 2 (BATTLE HP): the \"{\" at letter 4 has no \"}\""},
        Malformed{
            "TextLongerThanItsPlace", "!TEXTS\nSAVE FAILED, \"" + std::string(53, 'X') + "  \"\n",
            "line 2: section !TEXTS, entry 1 (SAVE FAILED): the text holds 53 letters; from column 2 the "
            "screen has room for 52"},
        Malformed{
            "HerosNameCountsInItsPlace",
            "!TEXTS\nFLED, \"{HERO} RAN\"\n!HERO\nNAME, \"" + std::string(49, 'K') + "\"\n",
            "line 2: section !TEXTS, entry 1 (FLED): the text holds 53 letters; from column 2 the screen "
            "has room for 52"},
        // Blanks after the last letter are not drawn: 52 letters and blanks fit, and the file is
        // read on.
        Malformed{"LongestTextFits", "!TEXTS\nSAVE FAILED, \"" + std::string(52, 'X') + "     \"\n!WEAPONS\n",
                  "unknown section \"!WEAPONS\": the sections are !HERO, !ITEMS, !SKILLS, !TEXTS, !SCREEN, "
                  "!COMFORTS and !STORY"},
        Malformed{
            "FirstWaitOffTheScreen", "!SCREEN\nFIRST WAIT, \"HELLO\", 30\n",
            "section !SCREEN, entry 1 (FIRST WAIT): its row \"30\" is not a whole number from 0 to 21"}),
    [](const testing::TestParamInfo<Malformed>& param) { return std::string(param.param.name); });

// Continue refuses a saved game naming what the definition does not know, and the title goes on:
// the state is untouched and new game still starts (its battle opens).
TEST(GameDefinition, ContinueRefusesASaveWithNamesTheDefinitionDoesNotKnow) {
  KirasGame g;
  g.WriteText(
      "DATA\\SAVE.DAT",
      "\"!SAVE\",1\n\"!HP\",30\n\"!SP\",10\n\"!ATK\",5\n\"!DEF\",4\n\"!AGL\",3\n\"!SKL\",2\n\"!X\",5\n"
      "\"!Y\",5\n\"!MAPDIR\",\"DATA\\MAPS\\TOWN.MAP\"\n\"!MAP\",\"!TOWN\"\n\"!FACING\",\"NORTH\"\n"
      "\"!SKILLS\"\n\"MEND\"\n\"\"\n\"\"\n\"\"\n\"\"\n\"!ITEMS\"\n\"COKE\"\n\"\"\n\"\"\n\"\"\n\"\"\n\"\"\n"
      "\"\"\n\"\"\n\"\"\n\"\"\n");
  const RunResult run = g.Run("ENTER\nENTER\nDOWN\nENTER\n" + g.Shot("refused") + "ENTER\n" +
                              g.State("title") + "UP\nENTER\nENTER\n" + g.State("begun"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(TextAt(g.ShotFrame("refused"), 2, 17), "SAVE NAMES UNKNOWN COKE");
  EXPECT_NE(g.StateJson("title").find("\"mapFile\":\"\""), std::string::npos) << g.StateJson("title");
  EXPECT_NE(g.StateJson("begun").find("\"items\":[\"APPLE JUICE\""), std::string::npos)
      << g.StateJson("begun");
}

}  // namespace
