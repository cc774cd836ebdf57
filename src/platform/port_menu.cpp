/*
 * Keeps a small paged menu as one PortMenu value, which the host steps, draws and has spoken.
 * MenuStep moves the cursor, turns pages or changes the menu's own copy of the settings, and
 * returns an effect that tells the host what to apply. Rebinding takes two calls: MenuStep marks a
 * game key as awaited, then BindAwaitedKey receives the scan code. Drawing and speech both take
 * their text from Lines, so what is said follows what is shown.
 */
#include "platform/port_menu.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/host_letters.h"
#include "services/speech.h"

namespace {

constexpr int kTop = 40, kRowHeight = 12, kLeft = 64;
constexpr std::uint8_t kBox = 0, kEdge = 40, kText = 15, kChosen = 14;
constexpr int kVolumeStep = 10;
// kKeys and kKeyLabels run in the same order and kKeyCount is their length: a row of the keys page
// indexes both, so a new key must be added to all three.
constexpr GameKey kKeys[] = {GameKey::Up,    GameKey::Down,  GameKey::Left,  GameKey::Right,
                             GameKey::Enter, GameKey::Space, GameKey::Escape};
constexpr const char* kKeyLabels[] = {"UP", "DOWN", "LEFT", "RIGHT", "ENTER", "SPACE", "ESCAPE"};
constexpr int kKeyCount = 7;

// The entry under the cursor on the first page.
MenuEntry Entry(const PortMenu& m) { return m.entries.at(static_cast<std::size_t>(m.row)); }

// The row of an entry on the first page (the first row when it is not offered).
int RowOf(const PortMenu& m, MenuEntry entry) {
  const auto at = std::find(m.entries.begin(), m.entries.end(), entry);
  return at == m.entries.end() ? 0 : static_cast<int>(at - m.entries.begin());
}

// RowOf cannot answer this, since it gives 0 both for the first entry and for one that is missing.
bool Offers(const PortMenu& m, MenuEntry entry) {
  return std::find(m.entries.begin(), m.entries.end(), entry) != m.entries.end();
}

// Must agree with the number of lines that Lines gives for the same page: the cursor wraps by this
// count, and ChosenMenuLine looks up its line by the cursor's row.
int Rows(const PortMenu& m) {
  switch (m.page) {
    case PortMenu::Page::Main:
      return static_cast<int>(m.entries.size());
    case PortMenu::Page::Keys:
      return kKeyCount + 1;  // and BACK
    case PortMenu::Page::Quit:
      return 2;  // NO, YES
  }
  return 1;
}

// A game key may have several bindings, which are joined with commas; "-" stands for none.
std::string BoundNames(const Settings& s, GameKey key) {
  std::string names;
  for (const KeyBinding& b : s.bindings) {
    if (b.key != key) continue;
    names += (names.empty() ? "" : ", ") + KeyNameOfScanCode(b.scanCode);
  }
  return names.empty() ? "-" : names;
}

// The < and > mark values that Left and Right change; ChosenMenuLine strips them before the line
// is spoken.
std::string EntryLine(const PortMenu& m, MenuEntry entry) {
  const Settings& s = m.settings;
  switch (entry) {
    case MenuEntry::Resume:
      return "RESUME";
    case MenuEntry::Volume:
      return "VOLUME      < " + std::to_string(s.volume) + " >";
    case MenuEntry::Fullscreen:
      return std::string("FULLSCREEN  ") + (m.fullscreen ? "ON" : "OFF");
    case MenuEntry::Scaling:
      return std::string("SCALING     < ") + (s.sharpScaling ? "SHARP" : "SMOOTH") + " >";
    case MenuEntry::Aspect:
      return std::string("ASPECT      < ") + (s.squarePixels ? "1:1" : "4:3") + " >";
    case MenuEntry::Keys:
      return "KEYS...";
    case MenuEntry::Speech:
      return std::string("SPEECH      < ") + (s.speech ? "ON" : "OFF") + " >";
    case MenuEntry::Slot:
      return "SAVE SLOT   < " + std::to_string(m.slot) + " >";
    case MenuEntry::Quit:
      return "QUIT";
  }
  return "";
}

std::vector<std::string> Lines(const PortMenu& m) {
  const Settings& s = m.settings;
  switch (m.page) {
    case PortMenu::Page::Main: {
      std::vector<std::string> lines;
      for (const MenuEntry entry : m.entries) lines.push_back(EntryLine(m, entry));
      return lines;
    }
    case PortMenu::Page::Keys: {
      std::vector<std::string> lines;
      for (int i = 0; i < kKeyCount; ++i) {
        std::string label = kKeyLabels[i];
        // Padded to 8 letters so that the key names line up in a column; the longest label,
        // ESCAPE, has 6.
        label.resize(8, ' ');
        lines.push_back(label + (m.awaiting == kKeys[i] ? "PRESS A KEY" : BoundNames(s, kKeys[i])));
      }
      lines.push_back("BACK");
      return lines;
    }
    case PortMenu::Page::Quit:
      return {"NO, PLAY ON", "YES, QUIT"};
  }
  return {};
}

const char* HeadingOf(const PortMenu& m) {
  switch (m.page) {
    case PortMenu::Page::Main:
      return "ZODODURI - THE PORT'S MENU";
    case PortMenu::Page::Keys:
      return "KEYS: ENTER, THEN THE NEW KEY";
    case PortMenu::Page::Quit:
      return "QUIT? UNSAVED PLAY IS LOST";
  }
  return "";
}

// Every page change goes through here, so no page is entered with a key still awaited, which would
// make MenuStep ignore all input but Back.
void Go(PortMenu& m, PortMenu::Page page, int row) {
  m.page = page;
  m.row = row;
  m.awaiting = GameKey::None;
}

// Changes the entry under the cursor, so it is for the first page only. Entries with two values
// ignore the step: Left and Right both flip them.
MenuEffect Adjust(PortMenu& m, int step) {
  Settings& s = m.settings;
  switch (Entry(m)) {
    case MenuEntry::Volume:
      // The ends hold instead of wrapping: 95 with a step up gives 105, clamped to 100.
      s.volume = std::clamp(s.volume + step * kVolumeStep, 0, 100);
      return MenuEffect::Volume;
    case MenuEntry::Scaling:
      s.sharpScaling = !s.sharpScaling;
      return MenuEffect::Shape;
    case MenuEntry::Aspect:
      s.squarePixels = !s.squarePixels;
      return MenuEffect::Shape;
    case MenuEntry::Speech:
      s.speech = !s.speech;
      return MenuEffect::Speech;
    case MenuEntry::Slot:
      // Slots run from 1 to 9 and wrap. From 9 a step up gives 18 % 9 + 1 = 1; from 1 a step down
      // gives 8 % 9 + 1 = 9. The 8 keeps the sum from going negative.
      m.slot = (m.slot + step + 8) % 9 + 1;
      return MenuEffect::Slot;
    case MenuEntry::Fullscreen:
      m.fullscreen = !m.fullscreen;
      return MenuEffect::Fullscreen;
    default:
      return MenuEffect::None;
  }
}

MenuEffect ChooseMain(PortMenu& m) {
  switch (Entry(m)) {
    case MenuEntry::Resume:
      return MenuEffect::Resume;
    case MenuEntry::Keys:
      Go(m, PortMenu::Page::Keys, 0);
      return MenuEffect::None;
    case MenuEntry::Quit:
      Go(m, PortMenu::Page::Quit, 0);
      return MenuEffect::None;
    default:
      // Choosing an entry that holds a value acts like Right: a switch flips, the volume goes up a
      // step and stays at 100 once there.
      return Adjust(m, +1);
  }
}

}  // namespace

std::vector<MenuEntry> AllMenuEntries() {
  return {MenuEntry::Resume, MenuEntry::Volume, MenuEntry::Fullscreen, MenuEntry::Scaling, MenuEntry::Aspect,
          MenuEntry::Keys,   MenuEntry::Speech, MenuEntry::Slot,       MenuEntry::Quit};
}

PortMenu OpenPortMenu(const Settings& settings, int slot, bool fullscreen, bool atQuit,
                      std::vector<MenuEntry> entries) {
  PortMenu m;
  m.settings = settings;
  m.slot = slot;
  m.fullscreen = fullscreen;
  m.entries = std::move(entries);
  // An empty list would leave no rows, and MenuStep would then divide by zero when it wraps the
  // cursor.
  if (m.entries.empty()) m.entries = {MenuEntry::Resume};
  // Row 0 is the NO answer, so choosing at once does not quit. Without a Quit entry the request is
  // ignored and the first page opens.
  if (atQuit && Offers(m, MenuEntry::Quit)) Go(m, PortMenu::Page::Quit, 0);
  return m;
}

MenuEffect MenuStep(PortMenu& m, MenuInput input) {
  // While a key is awaited the cursor stays put and Back gives up the wait; the key itself comes
  // in through BindAwaitedKey.
  if (m.awaiting != GameKey::None) {
    if (input == MenuInput::Back) m.awaiting = GameKey::None;
    return MenuEffect::None;
  }
  const int rows = Rows(m);
  switch (input) {
    case MenuInput::Up:
      // Adding rows first keeps the value from going negative: from row 0 of 9, (0 + 9 - 1) % 9 =
      // 8, the last row.
      m.row = (m.row + rows - 1) % rows;
      return MenuEffect::None;
    case MenuInput::Down:
      m.row = (m.row + 1) % rows;
      return MenuEffect::None;
    case MenuInput::Left:
    case MenuInput::Right:
      return m.page == PortMenu::Page::Main ? Adjust(m, input == MenuInput::Left ? -1 : +1)
                                            : MenuEffect::None;
    case MenuInput::Back:
      if (m.page == PortMenu::Page::Main) return MenuEffect::Resume;
      // Puts the cursor back on the entry that leads to the page being left. The row is worked out
      // before Go changes the page.
      Go(m, PortMenu::Page::Main,
         RowOf(m, m.page == PortMenu::Page::Keys ? MenuEntry::Keys : MenuEntry::Quit));
      return MenuEffect::None;
    case MenuInput::Choose:
      break;
  }
  switch (m.page) {
    case PortMenu::Page::Main:
      return ChooseMain(m);
    case PortMenu::Page::Keys:
      // The row after the last game key is BACK.
      if (m.row == kKeyCount) {
        Go(m, PortMenu::Page::Main, RowOf(m, MenuEntry::Keys));
      } else {
        m.awaiting = kKeys[m.row];
      }
      return MenuEffect::None;
    case PortMenu::Page::Quit:
      if (m.row == 1) return MenuEffect::Quit;
      // NO closes the menu and returns to play, whereas Back from this page leads to the first
      // page.
      return MenuEffect::Resume;
  }
  return MenuEffect::None;
}

int MenuRowAt(const PortMenu& m, int y) {
  const int row = (y - kTop) / kRowHeight;
  // The test of y is needed because division rounds toward zero: y = 35 gives -5 / 12 = 0, which
  // would pass for the first row. A y of 64 gives 24 / 12 = 2, the third row.
  return y >= kTop && row < Rows(m) ? row : -1;
}

MenuEffect BindAwaitedKey(PortMenu& m, int scanCode, const std::string&) {
  // A scan code of 0 is not bound, and the menu goes on waiting.
  if (m.awaiting == GameKey::None || scanCode == 0) return MenuEffect::None;
  // Drops the game key's former bindings and any other use of this scan code, so one physical key
  // never serves two game keys. A game key that loses its last binding this way shows "-". The
  // test reads m.awaiting, so that is cleared only afterwards.
  std::erase_if(m.settings.bindings,
                [&](const KeyBinding& b) { return b.key == m.awaiting || b.scanCode == scanCode; });
  m.settings.bindings.push_back({scanCode, m.awaiting});
  m.awaiting = GameKey::None;
  return MenuEffect::Binding;
}

std::string MenuHeading(const PortMenu& m) { return HeadingOf(m); }

std::string ChosenMenuLine(const PortMenu& m) {
  const std::vector<std::string> lines = Lines(m);
  std::string entry = lines.at(static_cast<std::size_t>(m.row));
  std::erase_if(entry, [](char c) { return c == '<' || c == '>'; });  // the arrows are drawn, not said
  // The place is counted from 1 for the listener, while row counts from 0.
  return SpokenEntry(entry, m.row + 1, static_cast<int>(lines.size()));
}

std::string PortMenuSpoken(const PortMenu& m, bool withHeading) {
  // An awaited key comes before all else, even when the heading is asked for.
  if (m.awaiting != GameKey::None) return "PRESS A KEY";
  return withHeading ? MenuHeading(m) + ". " + ChosenMenuLine(m) : ChosenMenuLine(m);
}

Frame DrawPortMenu(const PortMenu& m, const Frame& game) {
  Frame shown = DimmedFrame(game);
  const std::vector<std::string> lines = Lines(m);
  const int bottom = kTop + kRowHeight * static_cast<int>(lines.size()) + 6;
  // The second box is 2 pixels smaller on each side, so the first one remains as an edge around
  // it.
  FillBox(shown, 24, kTop - 24, kScreenWidth - 25, bottom, kEdge);
  FillBox(shown, 26, kTop - 22, kScreenWidth - 27, bottom - 2, kBox);
  DrawHostText(shown, 32, kTop - 16, HeadingOf(m), kText);
  // The page is tested first because Entry is valid only on the first page: a row of the keys page
  // may lie beyond the entries, and at() would throw.
  if (m.page == PortMenu::Page::Main && Entry(m) == MenuEntry::Slot && !m.slotName.empty()) {
    DrawHostText(shown, 32, bottom + 8, "SLOT " + std::to_string(m.slot) + ": " + m.slotName, kText);
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Rows start at kTop and are kRowHeight apart, as MenuRowAt assumes; a change here must be
    // made there too, or a pointer picks the wrong entry.
    const int y = kTop + kRowHeight * static_cast<int>(i) + 2;
    const bool chosen = static_cast<int>(i) == m.row;
    if (chosen) DrawHostText(shown, kLeft - 16, y, ">", kChosen);
    DrawHostText(shown, kLeft, y, lines[i], chosen ? kChosen : kText);
  }
  return shown;
}
