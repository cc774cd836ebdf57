// The port's menu as the player steps through it (platform/port_menu.h): what each choice does to
// the settings and asks of the window, the keys page's rebinding, the quit question, and the
// settings file it writes; and how it is drawn over the dimmed game.
#include "platform/port_menu.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/host_letters.h"
#include "support/fixture.h"

namespace {

using In = MenuInput;

// The host's letters of a line of text from (x, y), read back by their figures; blanks cut.
std::string TextIn(const Frame& frame, int x, int y) {
  std::string text;
  for (int left = x; left + 8 <= kScreenWidth; left += 8) {
    char found = ' ';
    for (int c = 33; c < 127 && found == ' '; ++c) {
      Frame drawn{};
      DrawHostText(drawn, left, y, std::string(1, static_cast<char>(c)), 15);
      bool same = true;
      for (int j = 0; j < 8 && same; ++j) {
        for (int i = 0; i < 8 && same; ++i) {
          same = (At(drawn, left + i, y + j) == 15) == (At(frame, left + i, y + j) == 15);
        }
      }
      if (same) found = static_cast<char>(c);
    }
    text += found;
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(PortMenu, EachChoiceChangesItsSettingAndTellsTheWindow) {
  const struct {
    const char* name;
    std::vector<MenuInput> steps;  // from the menu just opened
    MenuEffect last;               // what the last step asks of the window
  } cases[] = {
      {"resume", {In::Choose}, MenuEffect::Resume},
      {"back resumes", {In::Back}, MenuEffect::Resume},
      {"volume down", {In::Down, In::Left}, MenuEffect::Volume},
      {"fullscreen", {In::Down, In::Down, In::Choose}, MenuEffect::Fullscreen},
      {"scaling", {In::Down, In::Down, In::Down, In::Right}, MenuEffect::Shape},
      {"aspect", {In::Up, In::Up, In::Up, In::Up, In::Up, In::Choose}, MenuEffect::Shape},
      {"speech", {In::Up, In::Up, In::Up, In::Choose}, MenuEffect::Speech},
      {"speech, a step", {In::Up, In::Up, In::Up, In::Left}, MenuEffect::Speech},
      {"slot", {In::Up, In::Up, In::Right}, MenuEffect::Slot},
      {"quit asks", {In::Up, In::Choose}, MenuEffect::None},
      {"quit, no", {In::Up, In::Choose, In::Choose}, MenuEffect::Resume},
      {"quit, yes", {In::Up, In::Choose, In::Down, In::Choose}, MenuEffect::Quit},
  };
  for (const auto& c : cases) {
    PortMenu menu = OpenPortMenu(Settings{}, 1, false, false);
    MenuEffect effect = MenuEffect::None;
    for (MenuInput step : c.steps) effect = MenuStep(menu, step);
    EXPECT_EQ(effect, c.last) << c.name;
  }
  PortMenu menu = OpenPortMenu(Settings{}, 1, false, false);
  MenuStep(menu, In::Down);
  for (int i = 0; i < 12; ++i) MenuStep(menu, In::Left);
  EXPECT_EQ(menu.settings.volume, 0) << "the volume stops at 0";
  MenuStep(menu, In::Right);
  EXPECT_EQ(menu.settings.volume, 10);
  // Speech is turned on and off again.
  for (int i = 0; i < 5; ++i) MenuStep(menu, In::Down);
  MenuStep(menu, In::Right);
  EXPECT_TRUE(menu.settings.speech);
  MenuStep(menu, In::Choose);
  EXPECT_FALSE(menu.settings.speech);
  // The close button opens it at the question; No goes back to the game.
  PortMenu closing = OpenPortMenu(Settings{}, 1, false, true);
  EXPECT_EQ(closing.page, PortMenu::Page::Quit);
  EXPECT_EQ(MenuStep(closing, In::Choose), MenuEffect::Resume);
}

// The browser page offers fewer entries: each step lands on the entry it shows, and a menu
// without Quit never asks the quit question.
TEST(PortMenu, AHostOffersTheEntriesThatApplyToIt) {
  const std::vector<MenuEntry> page = {MenuEntry::Resume, MenuEntry::Volume, MenuEntry::Fullscreen,
                                       MenuEntry::Scaling, MenuEntry::Aspect};
  const struct {
    std::vector<MenuInput> steps;
    MenuEffect last;
    std::string said;  // the entry under the cursor afterwards, as it is told
  } cases[] = {
      {{}, MenuEffect::None, "RESUME, 1 of 5"},
      {{In::Down, In::Right}, MenuEffect::Volume, "VOLUME 100, 2 of 5"},
      {{In::Down, In::Left}, MenuEffect::Volume, "VOLUME 90, 2 of 5"},
      {{In::Down, In::Down, In::Choose}, MenuEffect::Fullscreen, "FULLSCREEN ON, 3 of 5"},
      {{In::Up, In::Up, In::Right}, MenuEffect::Shape, "SCALING SHARP, 4 of 5"},
      {{In::Up, In::Choose}, MenuEffect::Shape, "ASPECT 1:1, 5 of 5"},
      {{In::Up, In::Down, In::Choose}, MenuEffect::Resume, "RESUME, 1 of 5"},
  };
  for (const auto& c : cases) {
    PortMenu menu = OpenPortMenu(Settings{}, 1, false, false, page);
    MenuEffect effect = MenuEffect::None;
    for (MenuInput step : c.steps) effect = MenuStep(menu, step);
    EXPECT_EQ(effect, c.last) << c.said;
    EXPECT_EQ(ChosenMenuLine(menu), c.said);
  }
  const PortMenu atQuit = OpenPortMenu(Settings{}, 1, false, true, page);
  EXPECT_EQ(atQuit.page, PortMenu::Page::Main);
  EXPECT_EQ(MenuHeading(atQuit), "ZODODURI - THE PORT'S MENU");
  // The window's menu keeps every entry, the keys page going back to KEYS... where it is.
  PortMenu window = OpenPortMenu(Settings{}, 1, false, false);
  for (int i = 0; i < 5; ++i) MenuStep(window, In::Down);
  MenuStep(window, In::Choose);
  EXPECT_EQ(ChosenMenuLine(window), "UP -, 1 of 8");
  MenuStep(window, In::Back);
  EXPECT_EQ(ChosenMenuLine(window), "KEYS..., 6 of 9");
  EXPECT_EQ(MenuStep(window, In::Back), MenuEffect::Resume);
}

TEST(PortMenu, AGameKeyIsReboundByPressingTheNewKeyAndTheFileKeepsItsOtherLines) {
  Settings settings;
  settings.bindings = {{26, GameKey::Up}, {7, GameKey::Right}};  // W, D
  PortMenu menu = OpenPortMenu(settings, 1, false, false);
  for (int i = 0; i < 5; ++i) MenuStep(menu, In::Down);  // KEYS...
  MenuStep(menu, In::Choose);
  MenuStep(menu, In::Choose);  // UP: press the new key
  EXPECT_EQ(menu.awaiting, GameKey::Up);
  EXPECT_EQ(BindAwaitedKey(menu, 7, "D"), MenuEffect::Binding);  // D, taken from RIGHT
  EXPECT_EQ(menu.settings.bindings, (std::vector<KeyBinding>{{7, GameKey::Up}}));
  EXPECT_EQ(BindingLine(menu.settings.bindings, GameKey::Up), "bind.up = D");
  EXPECT_EQ(BindingLine(menu.settings.bindings, GameKey::Right), "bind.right = ");

  FixtureGame folder;
  const auto file = folder.dir / "config" / "zododuri.conf";
  EXPECT_EQ(WriteSettingLine(file, "volume = 40"), "");
  { std::ofstream(file, std::ios::app) << "# mine\nbind.up = W\nscale = 2\n"; }
  EXPECT_EQ(WriteSettingLine(file, "bind.up = D"), "");
  EXPECT_EQ(WriteSettingLine(file, "volume = 30"), "");
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "volume = 30\n# mine\nbind.up = D\nscale = 2\n");
  std::ostringstream warnings;
  const Settings read = ParseSettings(text.str(), "zododuri.conf", warnings);
  EXPECT_EQ(read.bindings, (std::vector<KeyBinding>{{7, GameKey::Up}}));
  EXPECT_EQ(read.volume, 30);
  EXPECT_EQ(warnings.str(), "");

  // A settings file the writer may not read (here: larger than any settings file) is left as it
  // is, and the change is refused in one line, rather than the file replaced by the one line.
  std::string large(1u << 20, 'x');
  large += "\nvolume = 70\n";
  { std::ofstream(file, std::ios::binary | std::ios::trunc) << large; }
  EXPECT_NE(WriteSettingLine(file, "volume = 20"), "");
  EXPECT_EQ(ReadFile(file), large);
}

// What speech says of the menu: the entry under the cursor and its place, the heading when asked.
TEST(PortMenu, SaysTheEntryUnderTheCursor) {
  PortMenu menu = OpenPortMenu(Settings{}, 1, false, false);
  EXPECT_EQ(PortMenuSpoken(menu, true), "ZODODURI - THE PORT'S MENU. RESUME, 1 of 9");
  MenuStep(menu, In::Down);
  EXPECT_EQ(PortMenuSpoken(menu, false), "VOLUME 100, 2 of 9");
  for (int i = 0; i < 5; ++i) MenuStep(menu, In::Down);
  MenuStep(menu, In::Right);
  EXPECT_EQ(PortMenuSpoken(menu, false), "SPEECH ON, 7 of 9");
  MenuStep(menu, In::Up);
  MenuStep(menu, In::Choose);  // KEYS...
  MenuStep(menu, In::Choose);  // UP: its new key is awaited
  EXPECT_EQ(PortMenuSpoken(menu, false), "PRESS A KEY");
  PortMenu closing = OpenPortMenu(Settings{}, 1, false, true);
  EXPECT_EQ(PortMenuSpoken(closing, true), "QUIT? UNSAVED PLAY IS LOST. NO, PLAY ON, 1 of 2");
}

TEST(PortMenu, IsDrawnOverTheDimmedGameInTheHostsLetters) {
  Frame game;
  game.fill(15);  // white
  const Frame shown = DrawPortMenu(OpenPortMenu(Settings{}, 1, false, false), game);
  EXPECT_NE(At(shown, 2, 2), 15) << "the game around the menu is dimmed";
  EXPECT_EQ(At(shown, 2, 2), DimmedFrame(game)[2 * kScreenWidth + 2]);
  int lit = 0;
  for (int y = 40; y < 52; ++y) {
    for (int x = 64; x < 112; ++x) lit += At(shown, x, y) == 14;  // RESUME, chosen
  }
  EXPECT_GT(lit, 20);
  EXPECT_EQ(game[0], 15) << "the game's frame is not changed";
  // On the save slot's row, what the slot holds is written under the menu.
  PortMenu slot = OpenPortMenu(Settings{}, 3, false, false);
  MenuStep(slot, In::Up);
  MenuStep(slot, In::Up);
  slot.slotName = "DEEP, 12-25 14:02";
  EXPECT_EQ(TextIn(DrawPortMenu(slot, game), 32, 162), "SLOT 3: DEEP, 12-25 14:02");
  slot.row = 0;
  EXPECT_EQ(TextIn(DrawPortMenu(slot, game), 32, 162), "");
}

}  // namespace
