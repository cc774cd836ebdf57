#include "platform/port_menu.h"

#include <algorithm>
#include <vector>

#include "platform/host_letters.h"

namespace {

constexpr int kTop = 40, kRowHeight = 12, kLeft = 64;
constexpr std::uint8_t kBox = 0, kEdge = 40, kText = 15, kChosen = 14;
constexpr int kVolumeStep = 10;
constexpr GameKey kKeys[] = {GameKey::Up,    GameKey::Down,  GameKey::Left,  GameKey::Right,
                             GameKey::Enter, GameKey::Space, GameKey::Escape};
constexpr const char* kKeyLabels[] = {"UP", "DOWN", "LEFT", "RIGHT", "ENTER", "SPACE", "ESCAPE"};
constexpr int kKeyCount = 7;

enum MainRow { kResume, kVolume, kFullscreen, kScaling, kAspect, kKeysRow, kSpeech, kSlot, kQuit, kMainRows };

int Rows(const PortMenu& m) {
  switch (m.page) {
    case PortMenu::Page::Main:
      return kMainRows;
    case PortMenu::Page::Keys:
      return kKeyCount + 1;  // and BACK
    case PortMenu::Page::Quit:
      return 2;  // NO, YES
  }
  return 1;
}

std::string BoundNames(const Settings& s, GameKey key) {
  std::string names;
  for (const KeyBinding& b : s.bindings) {
    if (b.key != key) continue;
    names += (names.empty() ? "" : ", ") + KeyNameOfScanCode(b.scanCode);
  }
  return names.empty() ? "-" : names;
}

std::vector<std::string> Lines(const PortMenu& m) {
  const Settings& s = m.settings;
  switch (m.page) {
    case PortMenu::Page::Main:
      return {"RESUME",
              "VOLUME      < " + std::to_string(s.volume) + " >",
              std::string("FULLSCREEN  ") + (m.fullscreen ? "ON" : "OFF"),
              std::string("SCALING     < ") + (s.sharpScaling ? "SHARP" : "SMOOTH") + " >",
              std::string("ASPECT      < ") + (s.squarePixels ? "1:1" : "4:3") + " >",
              "KEYS...",
              std::string("SPEECH      < ") + (s.speech ? "ON" : "OFF") + " >",
              "SAVE SLOT   < " + std::to_string(m.slot) + " >",
              "QUIT"};
    case PortMenu::Page::Keys: {
      std::vector<std::string> lines;
      for (int i = 0; i < kKeyCount; ++i) {
        std::string label = kKeyLabels[i];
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

const char* Heading(const PortMenu& m) {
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

void Go(PortMenu& m, PortMenu::Page page, int row) {
  m.page = page;
  m.row = row;
  m.awaiting = GameKey::None;
}

MenuEffect Adjust(PortMenu& m, int step) {
  Settings& s = m.settings;
  switch (m.row) {
    case kVolume:
      s.volume = std::clamp(s.volume + step * kVolumeStep, 0, 100);
      return MenuEffect::Volume;
    case kScaling:
      s.sharpScaling = !s.sharpScaling;
      return MenuEffect::Shape;
    case kAspect:
      s.squarePixels = !s.squarePixels;
      return MenuEffect::Shape;
    case kSpeech:
      s.speech = !s.speech;
      return MenuEffect::Speech;
    case kSlot:
      m.slot = (m.slot + step + 8) % 9 + 1;
      return MenuEffect::Slot;
    case kFullscreen:
      m.fullscreen = !m.fullscreen;
      return MenuEffect::Fullscreen;
    default:
      return MenuEffect::None;
  }
}

MenuEffect ChooseMain(PortMenu& m) {
  switch (m.row) {
    case kResume:
      return MenuEffect::Resume;
    case kKeysRow:
      Go(m, PortMenu::Page::Keys, 0);
      return MenuEffect::None;
    case kQuit:
      Go(m, PortMenu::Page::Quit, 0);
      return MenuEffect::None;
    default:
      return Adjust(m, +1);
  }
}

}  // namespace

PortMenu OpenPortMenu(const Settings& settings, int slot, bool fullscreen, bool atQuit) {
  PortMenu m;
  m.settings = settings;
  m.slot = slot;
  m.fullscreen = fullscreen;
  if (atQuit) Go(m, PortMenu::Page::Quit, 0);
  return m;
}

MenuEffect MenuStep(PortMenu& m, MenuInput input) {
  if (m.awaiting != GameKey::None) {
    if (input == MenuInput::Back) m.awaiting = GameKey::None;
    return MenuEffect::None;
  }
  const int rows = Rows(m);
  switch (input) {
    case MenuInput::Up:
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
      Go(m, PortMenu::Page::Main, m.page == PortMenu::Page::Keys ? kKeysRow : kQuit);
      return MenuEffect::None;
    case MenuInput::Choose:
      break;
  }
  switch (m.page) {
    case PortMenu::Page::Main:
      return ChooseMain(m);
    case PortMenu::Page::Keys:
      if (m.row == kKeyCount) {
        Go(m, PortMenu::Page::Main, kKeysRow);
      } else {
        m.awaiting = kKeys[m.row];
      }
      return MenuEffect::None;
    case PortMenu::Page::Quit:
      if (m.row == 1) return MenuEffect::Quit;
      return MenuEffect::Resume;
  }
  return MenuEffect::None;
}

int MenuRowAt(const PortMenu& m, int y) {
  const int row = (y - kTop) / kRowHeight;
  return y >= kTop && row < Rows(m) ? row : -1;
}

MenuEffect BindAwaitedKey(PortMenu& m, int scanCode, const std::string&) {
  if (m.awaiting == GameKey::None || scanCode == 0) return MenuEffect::None;
  std::erase_if(m.settings.bindings,
                [&](const KeyBinding& b) { return b.key == m.awaiting || b.scanCode == scanCode; });
  m.settings.bindings.push_back({scanCode, m.awaiting});
  m.awaiting = GameKey::None;
  return MenuEffect::Binding;
}

std::string PortMenuSpoken(const PortMenu& m, bool withHeading) {
  if (m.awaiting != GameKey::None) return "PRESS A KEY";
  std::string entry;
  // The arrows around a value are drawn for the eye; the padding between is one pause.
  const std::vector<std::string> lines = Lines(m);
  for (const char c : lines[m.row]) {
    if (c == '<' || c == '>' || c == ' ') {
      if (!entry.empty() && entry.back() != ' ') entry += ' ';
    } else {
      entry += c;
    }
  }
  while (!entry.empty() && entry.back() == ' ') entry.pop_back();
  entry += ", " + std::to_string(m.row + 1) + " OF " + std::to_string(Rows(m));
  return withHeading ? std::string(Heading(m)) + ". " + entry : entry;
}

Frame DrawPortMenu(const PortMenu& m, const Frame& game) {
  Frame shown = DimmedFrame(game);
  const std::vector<std::string> lines = Lines(m);
  const int bottom = kTop + kRowHeight * static_cast<int>(lines.size()) + 6;
  FillBox(shown, 24, kTop - 24, kScreenWidth - 25, bottom, kEdge);
  FillBox(shown, 26, kTop - 22, kScreenWidth - 27, bottom - 2, kBox);
  DrawHostText(shown, 32, kTop - 16, Heading(m), kText);
  if (m.page == PortMenu::Page::Main && m.row == kSlot && !m.slotName.empty()) {
    DrawHostText(shown, 32, bottom + 8, "SLOT " + std::to_string(m.slot) + ": " + m.slotName, kText);
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int y = kTop + kRowHeight * static_cast<int>(i) + 2;
    const bool chosen = static_cast<int>(i) == m.row;
    if (chosen) DrawHostText(shown, kLeft - 16, y, ">", kChosen);
    DrawHostText(shown, kLeft, y, lines[i], chosen ? kChosen : kText);
  }
  return shown;
}
