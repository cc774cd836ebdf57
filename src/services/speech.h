// The narration stream (Host::Speak): what a player who cannot see the screen is told. The texts
// the game draws are gathered as they are drawn and said as one line when the game next shows its
// frame before a wait (a dialog page at its key wait, a screen's texts, a battle message); a
// menu's entry is told with its place as its cursor reaches it ("ITEMS, 1 of 4"). Only the host
// hears it: the game's screen, keys, clock, sound and files are the same whether it listens or
// not, and a host that does not listen costs the game a string kept per text drawn.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "host/host.h"

struct Services;

// The most letters one spoken line holds; texts drawn beyond it before a wait are not told.
constexpr std::size_t kSpokenLineLimit = 4000;

struct SpeechStream {
  std::string gathered;  // the texts drawn since the last line was said, joined by blanks
  std::string lastLine;  // the line said last
  // What the player is told on asking where the hero is: the scene that runs sets it (the map,
  // a battle, the title); empty: the last line again.
  std::function<std::string()> scene;
};

// A text drawn in the game's letters or faded in: gathered for the next line.
void TellText(Services& services, const std::string& text);
// A menu's entry as it is told: its words, blanks run together, then its place among `count`
// ("ITEMS, 1 of 4"); the port's menus tell theirs so too.
std::string SpokenEntry(const std::string& entry, int number, int count);
// A menu's entry under its cursor, told as SpokenEntry says it.
void TellEntry(Services& services, const std::string& entry, int number, int count);
// The text told last is a menu's entry: its place follows it ("1. COKE, 1 of 10").
void TellPlace(Services& services, int number, int count);
// The gathered texts as one line to the host, when there are any (the frame is about to be shown).
void SayGathered(Services& services);
// A sound without words (a refused step).
void TellCue(Services& services, SpeechCue cue);
// The description of where the hero is, as the scene that runs gives it.
std::string DescribeScene(Services& services);

// Sets the scene's description while it lives; the one before it comes back after.
class SceneWhileAlive {
 public:
  SceneWhileAlive(Services& services, std::function<std::string()> scene);
  ~SceneWhileAlive();
  SceneWhileAlive(const SceneWhileAlive&) = delete;
  SceneWhileAlive& operator=(const SceneWhileAlive&) = delete;

 private:
  Services& services_;
  std::function<std::string()> before_;
};
